// The man page and the README name every field of the request table, in
// each front end's spelling, and the README every fuzz target the build
// makes, so neither can be added without its docs.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "request_fields.hpp"

namespace {

std::string sourceFile(const std::string& relative) {
  std::ifstream in(std::string(EMBLEMWRIGHT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A man page writes a dash as "\-".
std::string inGroff(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(Docs, TheManPageAndTheReadmeNameEveryField) {
  const std::string man = sourceFile("docs/emblem.1");
  const std::string readme = sourceFile("README.md");
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(readme.empty());
  for (const emblem::Field& field : emblem::requestFields()) {
    SCOPED_TRACE(field.name);
    if ((field.frontEnds & emblem::kCommandLine) != 0) {
      const std::string option = emblem::optionSpelling(field);
      EXPECT_NE(man.find(inGroff(option)), std::string::npos) << option;
      EXPECT_NE(readme.find("`" + option), std::string::npos) << option;
    }
    if ((field.frontEnds & emblem::kBatch) != 0) {
      EXPECT_NE(man.find(std::string(field.name)), std::string::npos);
      EXPECT_NE(readme.find("`" + std::string(field.name) + "`"), std::string::npos);
    }
    if ((field.frontEnds & emblem::kUrl) != 0) {
      const std::string key = emblem::camelSpelling(field);
      EXPECT_NE(man.find(key), std::string::npos) << key;
      EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << key;
    }
  }
}

TEST(Docs, TheReadmeNamesEveryFuzzTarget) {
  const std::string fuzzBuild = sourceFile("fuzz/CMakeLists.txt");
  const std::string readme = sourceFile("README.md");
  const std::regex target(R"(emblemwright_add_fuzzer\((fuzz_[a-z_]+))");
  int targets = 0;
  for (std::sregex_iterator i(fuzzBuild.begin(), fuzzBuild.end(), target), end; i != end; ++i) {
    ++targets;
    const std::string name = (*i)[1];
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name;
  }
  EXPECT_GT(targets, 0) << "no emblemwright_add_fuzzer( in fuzz/CMakeLists.txt";
}

}  // namespace
