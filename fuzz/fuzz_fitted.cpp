// Fuzz target: the fitted layout over badges of arbitrary bytes. Every
// text of the record (label, value, the four colours, the font, the icon
// colour, the title, the id suffix, the links, the logo's bytes) is random,
// and so are the style, the sizes, the shadows and aria. The one-pass
// document must equal the tree-built reference, read back through the
// strict reader, hold only UTF-8 of XML 1.0 characters, and give back the
// drawn texts as written when they were XML characters already. The
// failures allowed are an overflow and a ValueError for a link, an id
// suffix or a logo the layout refuses, and then the reference must fail
// the same way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/failure/failure.hpp"
#include "emblemwright/render.hpp"
#include "emblemwright/styles.hpp"
#include "fitted_reference.hpp"
#include "fuzz_input.hpp"
#include "well_formed.hpp"
#include "xml_reader.hpp"

namespace {

[[noreturn]] void broken(const char* what, const std::string& document) {
  std::fprintf(stderr, "fitted layout: %s\n%s\n", what, document.c_str());
  std::abort();
}

// An XML 1.0 Char in UTF-8, checked here on its own terms rather than
// through the library's decoder: the shortest form only, no surrogates,
// nothing past U+10FFFF, no C0 control but tab, LF and CR, no U+FFFE/FFFF.
bool onlyXmlCharacters(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    };
    const std::uint32_t lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return false;
    if (at + length > text.size()) return false;
    std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(at + i) & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 && cp != 0x9 && cp != 0xA && cp != 0xD) return false;
    if (cp == 0xFFFE || cp == 0xFFFF) return false;
    at += length;
  }
  return true;
}

// The text runs of the text group, the last element group of the document.
std::vector<std::string> textRuns(const xmlread::Node& svg) {
  std::vector<std::string> runs;
  for (const xmlread::Node& group : svg.children) {
    if (group.isText || group.text != "g") continue;
    runs.clear();
    for (const xmlread::Node& child : group.children) {
      if (child.isText || child.text != "text") continue;
      runs.push_back(child.children.empty() ? std::string() : child.children[0].text);
    }
  }
  return runs;
}

std::string outcome(const emblemwright::Badge& badge, bool reference) {
  try {
    return reference ? emblemwright::internal::fittedDocumentThroughTree(*badge)
                     : emblemwright::toSvg(badge, emblemwright::Revision::fitted);
  } catch (const failure::OverflowError& e) {
    return std::string("OverflowError: ") + e.what();
  } catch (const failure::ValueError& e) {
    return std::string("ValueError: ") + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  emblemwright::BadgeOptions options;
  options.label = in.text(40);
  options.value = in.text(40);
  options.style = in.flag() ? std::string(emblemwright::kStyleNames[in.below(5)].name) : in.text(16);
  options.label_color = in.text(12);
  options.value_color = in.text(12);
  options.label_text_color = in.text(12);
  options.value_text_color = in.text(12);
  options.font = in.text(24);
  options.image_color = in.text(12);
  if (in.flag()) options.font_size = static_cast<std::int64_t>(in.below(80)) - 10;
  if (in.flag()) options.width = static_cast<std::int64_t>(in.below(600)) - 100;
  options.height = static_cast<std::int64_t>(in.below(60)) - 10;
  options.label_shadow = in.flag();
  options.value_shadow = in.flag();
  options.dx = static_cast<std::int64_t>(in.below(7)) - 3;
  options.dy = static_cast<std::int64_t>(in.below(7)) - 3;
  if (in.flag()) options.title = in.text(24);
  options.aria = in.flag();
  if (in.flag()) options.id_suffix = in.text(8);
  for (std::uint64_t n = in.below(4); n > 0; --n) options.links.push_back(in.text(24));
  if (in.flag()) options.image_data = in.text(64);
  if (in.flag()) options.image_width = static_cast<std::int64_t>(in.below(60)) - 10;
  const emblemwright::Badge badge = emblemwright::makeBadge(options);

  const std::string document = outcome(badge, false);
  if (document != outcome(badge, true)) broken("the one-pass writer differs from the tree", document);
  if (!document.starts_with("<svg")) return 0;
  const xmlread::Result read = xmlread::read(document, "/>");
  if (!read.ok) broken(read.error.c_str(), document);
  if (!onlyXmlCharacters(document)) broken("a byte that is no XML 1.0 character", document);
  // A drawn text of XML characters comes back as it was written; any other
  // as the library's replacement of it. The styles that change case or
  // collapse white space write their own forms, so only plain texts in the
  // styles that write them as given are compared.
  const auto plain = [](const std::string& text) {
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string::npos;
  };
  const std::string style = options.style;
  if (style != "flat" && style != "flat-square" && style != "plastic") return 0;
  if (!plain(options.label) || !plain(options.value)) return 0;
  const std::vector<std::string> runs = textRuns(read.root);
  const auto comesBack = [&](const std::string& written, const std::string& back) {
    return onlyXmlCharacters(written) ? back == written
                                      : back == emblemwright::internal::wellFormedText(written);
  };
  if (runs.size() != 2) broken("not two text runs", document);
  if (!comesBack(options.label, runs[0])) broken("the label changed", document);
  if (!comesBack(options.value, runs[1])) broken("the value changed", document);
  return 0;
}
