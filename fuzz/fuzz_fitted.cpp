// Fuzz target: the fitted layout over badges of arbitrary bytes. Every
// text of the record (label, value, the four colours, the font, the icon
// colour) is random, and so are the style, the font size, the width and
// the height. The document must read back through the strict reader, hold
// only UTF-8 of XML 1.0 characters, and equal the tree-built reference;
// the label and value must come back as written when they were XML
// characters already. An overflow is the one failure allowed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render_reference.hpp"
#include "emblemwright/badge.hpp"
#include "emblemwright/failure/failure.hpp"
#include "emblemwright/render.hpp"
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

// The text run inside the n-th <text> element, as read back.
std::string textRun(const xmlread::Node& svg, std::size_t n) {
  std::size_t seen = 0;
  for (const xmlread::Node& group : svg.children) {
    for (const xmlread::Node& child : group.children) {
      if (child.isText || child.text != "text") continue;
      if (seen++ == n) return child.children.empty() ? std::string() : child.children[0].text;
    }
  }
  return "(missing)";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  emblemwright::BadgeOptions options;
  options.label = in.text(40);
  options.value = in.text(40);
  options.style = in.text(16);
  options.label_color = in.text(12);
  options.value_color = in.text(12);
  options.label_text_color = in.text(12);
  options.value_text_color = in.text(12);
  options.font = in.text(24);
  options.image_color = in.text(12);
  if (in.flag()) options.font_size = static_cast<std::int64_t>(in.below(80)) - 10;
  if (in.flag()) options.width = static_cast<std::int64_t>(in.below(600)) - 100;
  options.height = static_cast<std::int64_t>(in.below(60)) - 10;
  const emblemwright::Badge badge = emblemwright::makeBadge(options);

  std::string document;
  try {
    document = emblemwright::toSvg(badge, emblemwright::Revision::fitted);
  } catch (const failure::OverflowError&) {
    return 0;
  }
  if (document != emblemwright::internal::toSvgThroughTree(badge, emblemwright::Revision::fitted)) {
    broken("the template differs from the tree", document);
  }
  const xmlread::Result read = xmlread::read(document);
  if (!read.ok) broken(read.error.c_str(), document);
  if (!onlyXmlCharacters(document)) broken("a byte that is no XML 1.0 character", document);
  // A text of XML characters comes back as it was; any other as the
  // library's replacement of it.
  const auto comesBack = [&](const std::string& written, std::size_t n) {
    const std::string back = textRun(read.root, n);
    return onlyXmlCharacters(written) ? back == written
                                      : back == emblemwright::internal::wellFormedText(written);
  };
  if (!comesBack(options.label, 0)) broken("the label changed", document);
  if (!comesBack(options.value, 1)) broken("the value changed", document);
  return 0;
}
