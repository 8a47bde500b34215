// Reading a record the fitted layout's way: texts collapsed and cased as
// the style draws them and measured in its faces, text colours chosen where
// none is given, links and the id suffix checked, the logo read and
// described. A typical badge (plain texts, no logo) allocates nothing here.
#include "fitted_badge.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/metrics/measure.hpp"
#include "emblemwright/metrics/upper_case.hpp"
#include "emblemwright/metrics/utf8.hpp"
#include "emblemwright/svgtext/escape.hpp"
#include "icon.hpp"
#include "image.hpp"
#include "palette_internal.hpp"

namespace emblemwright {
namespace internal {
namespace {

bool isSvgSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `text` as a renderer lays it out: its white space collapsed, so line ends
// and tabs become spaces (SVG 1.1 renderers drop line ends instead, which is
// narrower still), runs of them one space, and none at either end. Most
// texts have none of that and are returned as they are.
std::string_view collapsed(std::string_view text, std::optional<std::string>& made) {
  // One comparison a byte finds the few bytes worth a closer look.
  bool plain = true;
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) > ' ') continue;
    plain = text[i] == ' ' && i != 0 && i + 1 != text.size() && text[i - 1] != ' ';
  }
  if (plain) return text;
  std::string& owned = made.emplace();
  bool space = false;
  for (char c : text) {
    if (isSvgSpace(c)) {
      space = !owned.empty();
      continue;
    }
    if (space) owned += ' ';
    space = false;
    owned += c;
  }
  return owned;
}

// `text` cased as `casing` asks, in `made` where it differs: a text that
// is not bare, or one too long for the badge's own buffer. A bare text is
// ASCII, whose capitals are the simple mapping's: it is cased eight letters
// at a time, or at its first byte.
[[gnu::noinline]] std::string_view casedInString(std::string_view text, bool bare, Casing casing,
                                                 std::optional<std::string>& made) {
  switch (casing) {
    case Casing::asGiven: return text;
    case Casing::capitals:
      if (!bare) return made.emplace(metrics::upperCase(text));
      asciiUpperCase(made.emplace(text));
      return *made;
    case Casing::firstCapital:
      if (!bare) return made.emplace(metrics::upperCaseFirst(text));
      if (text.empty() || text[0] < 'a' || text[0] > 'z') return text;
      made.emplace(text)[0] = static_cast<char>(text[0] - 'a' + 'A');
      return *made;
  }
  return text;
}

// `text` cased as `casing` asks (not as given): a short bare text (most
// are) in `shortMade`, any other through casedInString.
[[gnu::noinline]] std::string_view casedText(std::string_view text, bool bare, Casing casing,
                                             std::optional<std::string>& made,
                                             std::array<char, kShortCased>& shortMade) {
  if (!bare || text.size() > shortMade.size()) return casedInString(text, bare, casing, made);
  svgtext::internal::copyInWords(shortMade.data(), text);
  if (casing == Casing::capitals) {
    asciiUpperCase(shortMade.data(), text.size());
  } else if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    shortMade[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  return {shortMade.data(), text.size()};
}

// One part's text as drawn, measured (its characters counted only when
// they are spaced).
FittedText measuredText(std::string_view drawn, bool bare, Face face, bool spaced) {
  FittedText out;
  out.drawn = drawn;
  out.advance = metrics::textAdvance(drawn, face);
  // A bare text is ASCII: a character a byte.
  if (!spaced || bare) {
    out.characters = spaced ? static_cast<std::int64_t>(drawn.size()) : !drawn.empty();
  } else {
    out.characters = metrics::drawnCharacters(drawn, face);
  }
  return out;
}

[[noreturn]] void raiseValueError(std::string message) {
  throw failure::ValueError(std::move(message), FAILURE_SITE("toSvg"));
}

// @pre the record has a logo
void loadLogo(const BadgeRecord& record, std::optional<FittedLogo>& logo) {
  FittedLogo& l = logo.emplace();
  if (!record.image_path.empty()) {
    l.file = readIcon(record.image_path);
    l.bytes = l.file.view();
  } else {
    l.bytes = record.image_data;
  }
  const std::optional<ImageInfo> info = describeImage(l.bytes);
  if (!info) {
    raiseValueError((record.image_path.empty() ? std::string("the logo's bytes are")
                                               : "logo `" + shownInMessage(record.image_path) + "` is") +
                    " not an image (found " + whatIsFound(l.bytes) + ")");
  }
  l.mediaType = info->mediaType;
  l.naturalWidth = info->width;
  l.naturalHeight = info->height;
  // Every SVG logo goes through recolouredSvg, with or without a colour:
  // it also declares the SVG namespace where the logo lacks it.
  if (info->kind == ImageKind::svg) {
    l.recoloured = recolouredSvg(l.bytes, record.image_color);
    l.bytes = l.recoloured;
  }
}

// Above any length a text of 8 bytes or more can have.
constexpr std::uint64_t kDefaultFontWord = 0xffffffffffffff00u;

}  // namespace

namespace {

// The part's text as the style draws it, cased and measured.
FittedText partText(std::string_view plain, bool bare, Casing casing, Face face, bool spaced,
                    std::optional<std::string>& made, std::array<char, kShortCased>& shortMade) {
  return measuredText(casing == Casing::asGiven ? plain : casedText(plain, bare, casing, made, shortMade),
                      bare, face, spaced);
}

// The text's colour: the record's, or the readable one on `part`.
Fill textFillOn(const std::string& given, const Fill& part, bool plain) {
  return given.empty() ? Fill{readableTextOnDrawn(part.text), true} : Fill{given, plain};
}

// The link `which` of `links` (none when the record has another number of
// them), checked: one covers the whole badge, two the label and the value.
// Out of line, as few badges have links.
[[gnu::noinline]] std::string_view linkOf(const BadgeRecord& r, std::size_t links, std::size_t which) {
  if (r.links.size() > 2) {
    raiseValueError("a badge takes at most two links, not " + std::to_string(r.links.size()));
  }
  if (r.links.size() != links) return {};
  const std::string& link = r.links[which];
  if (!isAcceptedLink(link)) raiseValueError("link `" + link + "` is not an http, https or relative URL");
  return link;
}

}  // namespace

std::string_view FittedBadge::firstTitlePiece() {
  if (record.title) [[unlikely]]
    return givenTitle();
  return plainLabel_.empty() ? plainValue_ : plainLabel_;
}

std::string_view FittedBadge::givenTitle() {
  if (isWellFormedText(*record.title)) return *record.title;
  return wellFormedTitle_.emplace(wellFormedText(*record.title));
}

std::string_view FittedBadge::checkedIdSuffix() const {
  if (!isAcceptedIdSuffix(record.id_suffix)) {
    raiseValueError("id suffix `" + record.id_suffix +
                    "` is not up to 64 ASCII letters, digits, '-', '_' and '.'");
  }
  return record.id_suffix;
}

std::string_view FittedBadge::hashedSuffix(std::uint32_t hash) noexcept {
  hashSuffix_ = hexSuffix(hash);
  return {hashSuffix_.data(), hashSuffix_.size()};
}

// Every member is made in the list, once: a member made empty and then
// given its value costs a store for each of its words.
FittedBadge::FittedBadge(const BadgeRecord& r, const RecordScan& scan)
    : record(r),
      style(*scan.style),
      // A bare text (most are) has no white space to collapse.
      plainLabel_(scan.labelBare ? std::string_view(r.label) : collapsed(r.label, collapsedLabel_)),
      plainValue_(scan.valueBare ? std::string_view(r.value) : collapsed(r.value, collapsedValue_)),
      label(partText(plainLabel_, scan.labelBare, style.labelCasing, style.labelFace,
                     style.letterSpacing != 0, casedLabel_, shortCasedLabel_)),
      value(partText(plainValue_, scan.valueBare, style.valueCasing, style.valueFace,
                     style.letterSpacing != 0, casedValue_, shortCasedValue_)),
      titleFirst(firstTitlePiece()),
      titleSecond(r.title || plainLabel_.empty() ? std::string_view() : plainValue_),
      labelFill(style.ownColours ? Fill{kOwnLabelFill, true} : Fill{r.label_color, scan.plainTexts}),
      valueFill(style.ownColours ? Fill{kOwnValueFill, true} : Fill{r.value_color, scan.plainTexts}),
      labelTextFill(style.ownColours ? Fill{kOwnTextFill, true}
                                     : textFillOn(r.label_text_color, labelFill, scan.plainTexts)),
      valueTextFill(style.ownColours ? Fill{kOwnTextFill, true}
                                     : textFillOn(r.value_text_color, valueFill, scan.plainTexts)),
      // The bubble shape draws no text shadows.
      labelShadow(!style.ownColours && r.label_shadow),
      valueShadow(!style.ownColours && r.value_shadow),
      wholeLink(r.links.empty() ? std::string_view() : linkOf(r, 1, 0)),
      labelLink(r.links.empty() ? std::string_view() : linkOf(r, 2, 0)),
      valueLink(r.links.empty() ? std::string_view() : linkOf(r, 2, 1)),
      idSuffix(!r.id_suffix.empty() ? checkedIdSuffix()
               : scan.hashedIds     ? hashedSuffix(scan.hash)
                                    : std::string_view()),
      defaultFont(scan.defaultFont),
      plainTexts(scan.plainTexts),
      plainTitle(scan.plainTexts && !r.title) {
  if (!r.image_path.empty() || !r.image_data.empty()) loadLogo(r, logo);
}

namespace {

// Whether `font` is kDefaultFont, the font of nearly every badge: its 37
// bytes compared as five words (the last overlapping the fourth), where a
// comparison of strings would call out to compare them.
bool isDefaultFont(std::string_view font) noexcept {
  static_assert(kDefaultFont.size() > 32 && kDefaultFont.size() <= 40);
  if (font.size() != kDefaultFont.size()) return false;
  const auto word = [](std::string_view text, std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + at, sizeof w);
    return w;
  };
  const std::size_t last = kDefaultFont.size() - 8;
  return ((word(font, 0) ^ word(kDefaultFont, 0)) | (word(font, 8) ^ word(kDefaultFont, 8)) |
          (word(font, 16) ^ word(kDefaultFont, 16)) | (word(font, 24) ^ word(kDefaultFont, 24)) |
          (word(font, last) ^ word(kDefaultFont, last))) == 0;
}

template <bool kHash>
RecordScan scan(const BadgeRecord& r, const FittedStyle& style) noexcept {
  IdHash h;
  // The document texts in their order, each field by name so that every
  // one is read inline.
  static_assert(kDocumentTexts == std::array{&BadgeRecord::label, &BadgeRecord::value,
                                             &BadgeRecord::label_text_color, &BadgeRecord::value_text_color,
                                             &BadgeRecord::label_color, &BadgeRecord::value_color,
                                             &BadgeRecord::font, &BadgeRecord::image_color});
  // Each text gives a word for one look at them all; the logo's colour,
  // last, is not written into the document and may hold bytes to escape.
  std::array<std::uint64_t, 8> looks;
  looks[0] = h.addText<kHash>(r.label);
  looks[1] = h.addText<kHash>(r.value);
  looks[2] = h.addText<kHash>(r.label_text_color);
  looks[3] = h.addText<kHash>(r.value_text_color);
  looks[4] = h.addText<kHash>(r.label_color);
  looks[5] = h.addText<kHash>(r.value_color);
  // Nearly every badge has the default font: it is fed as one word that no
  // text's length can be (a text of under 8 bytes has its length in the top
  // byte of its only word).
  const bool defaultFont = isDefaultFont(r.font);
  if (!defaultFont) {
    looks[6] = h.addText<kHash>(r.font);
  } else {
    looks[6] = IdHash::kPlainWord;
    if constexpr (kHash) h.add(kDefaultFontWord);
  }
  looks[7] = h.addText<kHash>(r.image_color);
  if constexpr (kHash) {
    h.add(r.style);
    h.add(r.image_path);
    h.add(r.image_data);
    h.add(static_cast<std::uint64_t>(r.font_size_set ? r.font_size : -1));
    h.add(static_cast<std::uint64_t>(r.width_set ? r.width : -1));
    h.add(static_cast<std::uint64_t>(r.height));
    // The offsets and the logo's width reach the document only with a
    // shadow or a logo.
    if (r.label_shadow || r.value_shadow) {
      h.add(static_cast<std::uint64_t>(r.dx));
      h.add(static_cast<std::uint64_t>(r.dy));
    }
    if (r.image_width) h.add(static_cast<std::uint64_t>(*r.image_width));
    h.add(std::uint64_t{r.label_shadow} | std::uint64_t{r.value_shadow} << 1 | std::uint64_t{r.aria} << 2 |
          std::uint64_t{r.title.has_value()} << 3);
    if (r.title) h.add(*r.title);
    h.add(static_cast<std::uint64_t>(r.links.size()));
    for (const std::string& link : r.links) h.add(link);
  }
  const TextLooks seen = lookAt<7>(looks);
  return {&style,     kHash,      kHash ? h.value() : 0, seen.printable, seen.firstBare, seen.secondBare,
          seen.plain, defaultFont};
}

}  // namespace

RecordScan scanRecord(const BadgeRecord& r) noexcept {
  const FittedStyle& style = fittedStyleOf(r.style);
  // The bubble shape draws no text shadows.
  const bool hashedIds = r.id_suffix.empty() && (style.overlay != Overlay::none ||
                                                 (style.shape == Shape::joined && style.radius > 0) ||
                                                 (!style.ownColours && (r.label_shadow || r.value_shadow)));
  return hashedIds ? scan<true>(r, style) : scan<false>(r, style);
}

}  // namespace internal

bool isAcceptedLink(std::string_view url) noexcept {
  // Browsers drop tabs and line ends from a URL before reading its scheme,
  // so no control byte, space or invalid sequence is taken at all.
  for (std::size_t at = 0; at < url.size();) {
    const auto byte = static_cast<unsigned char>(url[at]);
    if (byte <= ' ' || byte == 0x7F) return false;
    if (byte < 0x80) {
      ++at;
      continue;
    }
    const metrics::Utf8Step step = metrics::decodeUtf8(url, at);
    if (!step.valid || step.codePoint == 0xFFFE || step.codePoint == 0xFFFF) return false;
    at += step.length;
  }
  // A scheme is what comes before a ':' that stands ahead of any '/', '?'
  // or '#'; without one the URL is relative.
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.find_first_of("/?#") < colon) return true;
  const auto isScheme = [&](std::string_view scheme) {
    if (colon != scheme.size()) return false;
    for (std::size_t i = 0; i < colon; ++i) {
      if ((url[i] | 0x20) != scheme[i]) return false;
    }
    return true;
  };
  return isScheme("http") || isScheme("https");
}

bool isAcceptedIdSuffix(std::string_view suffix) noexcept {
  if (suffix.size() > kMaxIdSuffix) return false;
  for (char c : suffix) {
    const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

}  // namespace emblemwright
