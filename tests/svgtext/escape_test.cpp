// The two escape contexts as the serialiser and the template filler apply
// them. The fast paths read texts eight or four bytes at a time, so every
// byte value is tried at every position of texts of every length up to
// three words, against a byte-by-byte model.
#include "emblemwright/svgtext/escape.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace svgtext {
namespace {

std::string model(std::string_view in, Escape context) {
  std::string out;
  for (char c : in) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += context == Escape::text ? "&apos;" : "'"; break;
      default: out += c;
    }
  }
  return out;
}

TEST(Escape, EveryByteAtEveryPlaceOfShortTexts) {
  for (const Escape context : {Escape::attribute, Escape::text}) {
    for (std::size_t length = 1; length <= 24; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string in(length, 'a');
          // Neighbours that differ from a special byte in one bit only.
          for (std::size_t i = 0; i < length; ++i) in[i] = static_cast<char>("#%(;=?\xa2\xbc"[i % 8]);
          in[at] = static_cast<char>(byte);
          const std::string expected = model(in, context);
          ASSERT_EQ(escapedSize(in, context), expected.size()) << length << " " << at << " " << byte;
          std::string written(expected.size() + 8, '#');
          char* const end = writeEscaped(written.data(), in, context);
          ASSERT_EQ(std::string(written.data(), end), expected) << length << " " << at << " " << byte;
          ASSERT_EQ(std::string_view(end, 8), "########");
          ASSERT_EQ(needsEscape(static_cast<char>(byte), context),
                    model(std::string(1, static_cast<char>(byte)), context).size() != 1);
        }
      }
    }
  }
}

// The escaper copies runs between special bytes; walking a special byte (and
// a pair of them) across every offset of short strings checks each run edge
// against a byte-by-byte model.
TEST(Escape, AppendingCopiesRunsBetweenSpecialBytesAtEveryOffset) {
  for (char special : std::string_view("<>&\"'")) {
    for (std::size_t length = 1; length <= 24; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string in(length, 'a');
        in[at] = special;
        in[length - 1 - at] = special;
        SCOPED_TRACE(in);
        std::string text = "prefix";
        appendEscaped(text, in, Escape::text);
        EXPECT_EQ(escapedSize(in, Escape::text), model(in, Escape::text).size());
        EXPECT_EQ(text, "prefix" + model(in, Escape::text));
        std::string attr = "prefix";
        appendEscaped(attr, in, Escape::attribute);
        EXPECT_EQ(escapedSize(in, Escape::attribute), model(in, Escape::attribute).size());
        EXPECT_EQ(attr, "prefix" + model(in, Escape::attribute));
      }
    }
  }
}

TEST(Escape, EmptyTextIsEmpty) {
  char out = '#';
  EXPECT_EQ(escapedSize("", Escape::text), 0u);
  EXPECT_EQ(writeEscaped(&out, "", Escape::attribute), &out);
  EXPECT_EQ(out, '#');
}

}  // namespace
}  // namespace svgtext
