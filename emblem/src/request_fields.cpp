// The rows, and the checks each kind of value makes. A row's apply step is
// its whole use: adding a field of a kind that exists is one row here and
// its member in BadgeRequest.
#include "request_fields.hpp"

#include <iterator>
#include <charconv>
#include <vector>

#include "emblemwright/badge.hpp"
#include "emblemwright/palette.hpp"
#include "emblemwright/styles.hpp"

namespace emblem {
namespace {

// Keeps one constant table of request fields, with the lookups, spellings and checks that work
// from it. A key is first turned into a row by name, URL key or document key. The text given for
// it then goes through checked, or checkedList for links, which gives a Value or raises a
// UsageError worded by acceptedValues. The row's apply moves that Value into a ResolvedBadge,
// while copyField works on the unchecked request through the row's slot. Rows are handed out as
// pointers into the table, which lasts as long as the program.
constexpr std::uint8_t kEverywhere = kCommandLine | kBatch | kUrl | kDocument;
// Leaves out the endpoint document, so rows with this set give no documentKey.
constexpr std::uint8_t kDrawing = kCommandLine | kBatch | kUrl;

// The most links a badge draws: one for the whole badge, or one per part.
constexpr std::size_t kMostLinks = 2;

// An apply relies on its Value having passed checked for the same kind: the layout row
// dereferences layoutNamed's result untested, which holds only because checked refuses unknown
// names. Each apply must also read the member that its kind fills, such as number for
// Kind::number. Designated initializers have to follow the order of Field's members, so metavar
// and shortName come after apply.
constexpr Field kFields[] = {
    {.name = "label",
     .kind = Kind::text,
     .frontEnds = kEverywhere,
     .help = "Left text, instead of LABEL; empty: a badge of the value alone",
     .documentKey = "label",
     .slot = &BadgeRequest::label,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.label = std::move(v.text); }},
    {.name = "value",
     .kind = Kind::text,
     .frontEnds = kEverywhere,
     .help = "Right text, instead of VALUE",
     .documentKey = "message",
     .slot = &BadgeRequest::value,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.value = std::move(v.text); }},
    {.name = "color",
     .kind = Kind::colour,
     .frontEnds = kEverywhere,
     .help = "Value background",
     .defaultValue = "blue",
     .documentKey = "color",
     .slot = &BadgeRequest::color,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.value_color = std::move(v.text); }},
    {.name = "label_color",
     .kind = Kind::colour,
     .frontEnds = kEverywhere,
     .help = "Label background",
     .defaultValue = "grey",
     .documentKey = "labelColor",
     .slot = &BadgeRequest::label_color,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.label_color = std::move(v.text); }},
    {.name = "text_color",
     .kind = Kind::colour,
     .frontEnds = kDrawing,
     .help = "Value text colour",
     .defaultShown = "#fff or #333, whichever reads better on the value's background",
     .slot = &BadgeRequest::text_color,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.value_text_color = std::move(v.text); }},
    {.name = "label_text_color",
     .kind = Kind::colour,
     .frontEnds = kDrawing,
     .help = "Label text colour",
     .defaultShown = "#fff or #333, whichever reads better on the label's background",
     .slot = &BadgeRequest::label_text_color,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.label_text_color = std::move(v.text); }},
    {.name = "style",
     .kind = Kind::style,
     .frontEnds = kEverywhere,
     .help = "Style",
     .defaultValue = emblemwright::kStyleNames[0].name,
     .documentKey = "style",
     .slot = &BadgeRequest::style,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.style = std::move(v.text); }},
    {.name = "icon",
     .kind = Kind::path,
     .frontEnds = kDrawing,
     .help = "PNG file embedded at the left of the label",
     .slot = &BadgeRequest::icon,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.image_path = std::move(v.text); }},
    {.name = "font",
     .kind = Kind::text,
     .frontEnds = kDrawing,
     .help = "Font family list",
     .slot = &BadgeRequest::font,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.font = std::move(v.text); },
     .metavar = "FONTS"},
    {.name = "font_size",
     .kind = Kind::number,
     .frontEnds = kDrawing,
     .help = "Font size",
     .defaultShown = "the layout's own",
     .least = 1,
     .most = 100,
     .slot = &BadgeRequest::font_size,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.font_size = v.number; }},
    {.name = "width",
     .kind = Kind::number,
     .frontEnds = kDrawing,
     .help = "Width (the fitted layout's least)",
     .defaultShown = "fitted to the texts",
     .least = 0,
     .most = 10000,
     .slot = &BadgeRequest::width,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.width = v.number; }},
    {.name = "layout",
     .kind = Kind::layout,
     .frontEnds = kDrawing,
     .help = "Way of drawing (r1 to r3: those revisions' exact bytes)",
     .defaultValue = emblemwright::kLayoutNames[0].name,
     .slot = &BadgeRequest::layout,
     .apply = [](Value&& v, ResolvedBadge& r) { r.layout = *emblemwright::layoutNamed(v.text); }},
    {.name = "shadow",
     .kind = Kind::flag,
     .frontEnds = kDrawing,
     .help = "Drop shadows behind both texts",
     .slot = &BadgeRequest::shadow,
     .apply =
         [](Value&& v, ResolvedBadge& r) {
           // One flag sets both shadows and their offset: true gives dx = dy = 1, false puts both
           // back to 0.
           emblemwright::BadgeOptions& o = r.options;
           o.label_shadow = o.value_shadow = v.flag;
           o.dx = o.dy = v.flag ? 1 : 0;
         }},
    {.name = "title",
     .kind = Kind::text,
     .frontEnds = kDrawing,
     .help = "Accessible name, shown as a tooltip",
     .defaultShown = "\"LABEL: VALUE\"",
     .slot = &BadgeRequest::title,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.title = std::move(v.text); }},
    {.name = "aria",
     .kind = Kind::flag,
     .frontEnds = kDrawing,
     .help = "Add role=\"img\" and aria-label (leaves strict SVG 1.1)",
     .slot = &BadgeRequest::aria,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.aria = v.flag; }},
    {.name = "id_suffix",
     .kind = Kind::idSuffix,
     .frontEnds = kDrawing,
     .help = "What makes the document's ids unique",
     .defaultShown = "a hash of the badge",
     .slot = &BadgeRequest::id_suffix,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.id_suffix = std::move(v.text); }},
    {.name = "link",
     .kind = Kind::link,
     .frontEnds = kDrawing,
     .help = "Link the badge; given twice, the label and the value",
     .slot = &BadgeRequest::link,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.links = std::move(v.list); }},
    {.name = "logo",
     .kind = Kind::logo,
     .frontEnds = kEverywhere,
     .help = "Logo at the left of the label: a brand icon's name (github, C++) or a data:image URI",
     .documentKey = "namedLogo",
     .slot = &BadgeRequest::logo,
     .apply = [](Value&& v, ResolvedBadge& r) { r.logo = std::move(v.text); },
     .metavar = "NAME"},
    {.name = "logo_color",
     .kind = Kind::logoColour,
     .frontEnds = kEverywhere,
     .help = "The logo's colour, or brand: a named icon's own",
     .defaultShown = "a named icon in the label's text colour",
     .documentKey = "logoColor",
     .slot = &BadgeRequest::logo_color,
     .apply = [](Value&& v, ResolvedBadge& r) { r.logoColour = std::move(v.text); }},
    {.name = "logo_width",
     .kind = Kind::number,
     .frontEnds = kEverywhere,
     .help = "The logo's width; its height stays",
     .defaultShown = "the logo's own shape",
     .least = 1,
     .most = 1000,
     .documentKey = "logoWidth",
     .slot = &BadgeRequest::logo_width,
     .apply = [](Value&& v, ResolvedBadge& r) { r.options.image_width = v.number; }},
    {.name = "max_icon_bytes",
     .kind = Kind::number,
     .frontEnds = kCommandLine | kBatch,
     .help = "The most bytes a logo or icon may have",
     .defaultValue = "1048576",
     .least = 1,
     .most = 1073741824,
     .slot = &BadgeRequest::max_icon_bytes,
     .apply = [](Value&& v, ResolvedBadge& r) { r.maxIconBytes = static_cast<std::size_t>(v.number); }},
    {.name = "from_json",
     .kind = Kind::path,
     .frontEnds = kCommandLine | kBatch,
     .help = "Take the badge from an endpoint JSON document ('-': standard input); what else is given "
             "overrides its fields",
     .slot = &BadgeRequest::from_json,
     // Read before resolve(), by withDocument (document_request.hpp).
     .apply = [](Value&&, ResolvedBadge&) {},
     .metavar = "FILE"},
    {.name = "format",
     .kind = Kind::format,
     .frontEnds = kCommandLine | kBatch,
     .help = "What to draw the badge as",
     .defaultShown = "png for an output named *.png, svg otherwise",
     .slot = &BadgeRequest::format,
     .apply = [](Value&& v, ResolvedBadge& r) { r.png = v.text == "png"; }},
    {.name = "png_scale",
     .kind = Kind::number,
     .frontEnds = kDrawing,
     .help = "Pixels per unit of a PNG, for sharp pictures on dense screens",
     .defaultValue = "2",
     .least = 1,
     .most = 8,
     .slot = &BadgeRequest::png_scale,
     .apply = [](Value&& v, ResolvedBadge& r) { r.pngScale = static_cast<int>(v.number); }},
    {.name = "output",
     .kind = Kind::path,
     .frontEnds = kCommandLine | kBatch,
     .help = "Write to FILE (replaced as a whole); '-': standard output",
     .defaultValue = "-",
     .slot = &BadgeRequest::output,
     .apply = [](Value&& v, ResolvedBadge& r) { r.output = std::move(v.text); },
     .metavar = "FILE",
     .shortName = 'o'},
    {.name = "sync",
     .kind = Kind::flag,
     .frontEnds = kCommandLine | kBatch,
     .help = "Flush the badge to the disk before it replaces the old one, and its folder after",
     .slot = &BadgeRequest::sync,
     .apply = [](Value&& v, ResolvedBadge& r) { r.sync = v.flag; }},
    {.name = "cache_seconds",
     .kind = Kind::number,
     .frontEnds = kUrl | kDocument,
     .help = "How long a client may keep the badge (at least the service's --max-age, at most a day)",
     .least = 0,
     .most = 2147483647,
     .documentKey = "cacheSeconds",
     .slot = &BadgeRequest::cache_seconds,
     .apply = [](Value&& v, ResolvedBadge& r) { r.cacheSeconds = v.number; }},
};

// Joins names as they read in a sentence: three names give "a, b or c", two give "a or b", and one
// stands alone. Works on any container with size() and indexing whose elements have a name.
template <class Names>
std::string listOf(const Names& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i].name;
  }
  return out;
}

// Copies the given text, since the exception may outlive the view. As it never returns, the checks
// below can go on to use their result without an else branch.
[[noreturn]] void refuse(const Field& field, std::string_view given) {
  throw UsageError(field, std::string(given), acceptedValues(field));
}

// Reads the whole text as a decimal integer and holds it to the row's least and most, both
// included.
std::int64_t wholeNumber(const Field& field, std::string_view text) {
  std::int64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail through ec, as does a
  // number too large for 64 bits. It stops quietly at the first character that is no digit, so ptr
  // != end is what refuses "12px". For font_size, "100" passes and "101" is refused.
  if (text.empty() || ec != std::errc() || ptr != end || n < field.least || n > field.most)
    refuse(field, text);
  return n;
}

}  // namespace

// The message is built from given_ and accepted_ because the parameters have been moved from by
// then; those two members must therefore be declared before message_ in the class. Only the
// field's address is kept, so the Field must outlive the error, as the table's rows do. A
// font_size of 0 reads "invalid font_size '0': expected a whole number from 1 to 100".
UsageError::UsageError(const Field& field, std::string given, std::string accepted)
    : problem_(Problem::badValue),
      field_(&field),
      given_(std::move(given)),
      accepted_(std::move(accepted)),
      message_("invalid " + std::string(field.name) + " '" + given_ + "': expected " + accepted_) {}

UsageError::UsageError(std::string message) : problem_(Problem::other), message_(std::move(message)) {}

// Returns the error for the caller to throw. Its own Problem value lets a handler tell this case
// apart without reading the message.
UsageError UsageError::nothingToDraw() {
  return UsageError(Problem::nothingToDraw, "the label and the value are both empty: nothing to draw");
}

std::span<const Field> requestFields() noexcept { return kFields; }

// Ignores the row's frontEnds: cache_seconds is found here although its row lacks kBatch, so a
// caller that takes only some fields must test the bits itself.
const Field* fieldNamed(std::string_view name) noexcept {
  for (const Field& f : kFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The index is built on the first call, which the language makes safe for threads arriving
// together, and is only read afterwards. The key "message" looks in the list for length 7 and
// finds the value row.
const Field* fieldForUrlKey(std::string_view key) noexcept {
  // Every spelling a URL may use, by its length: a service looks up each
  // parameter of each request it draws, and a key then meets one or two
  // spellings of its own length.
  struct Spellings {
    // Must not change once the views are taken: short strings may keep their characters inside the
    // string object, so moving the strings would leave views dangling.
    std::vector<std::string> camel;  // the camelCase texts the views point into
    std::vector<std::vector<std::pair<std::string_view, const Field*>>> byLength;
  };
  static const Spellings kSpellings = [] {
    Spellings all;
    all.camel.reserve(std::size(kFields));
    // Rows without kUrl get a spelling too, so that camel[i] belongs to kFields[i] in the next
    // loop.
    for (const Field& f : kFields) all.camel.push_back(camelSpelling(f));
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      const Field& f = kFields[i];
      // A key such as output is thus unknown in a URL, though fieldNamed finds it.
      if ((f.frontEnds & kUrl) == 0) continue;
      // Spellings may coincide: label enters "label" three times. The repeats all point to the
      // same row, so the lookup's result is unaffected.
      for (const std::string_view spelling : {f.name, std::string_view(all.camel[i]), f.documentKey}) {
        // An empty documentKey means the row has none. Skipping it also keeps the list for length
        // 0 empty, so an empty key finds nothing.
        if (spelling.empty()) continue;
        // Makes the length itself a valid index: the first spelling, "label", grows the table to
        // six lists, 0 to 5.
        if (all.byLength.size() <= spelling.size()) all.byLength.resize(spelling.size() + 1);
        all.byLength[spelling.size()].emplace_back(spelling, &f);
      }
    }
    // Returning at most moves the vectors, which keeps their elements in place and the views
    // valid. A copy would leave the views pointing into the source's strings.
    return all;
  }();
  // Guards the index below. The longest spelling, label_text_color, has 16 characters, so a key of
  // 17 or more ends here.
  if (key.size() >= kSpellings.byLength.size()) return nullptr;
  for (const auto& [spelling, field] : kSpellings.byLength[key.size()]) {
    if (spelling == key) return field;
  }
  return nullptr;
}

// Only the document's own spelling counts: "message" gives the value row, "value" gives null.
// Testing the kDocument bit keeps an empty key from matching rows that have no documentKey.
const Field* fieldForDocumentKey(std::string_view key) noexcept {
  for (const Field& f : kFields) {
    if ((f.frontEnds & kDocument) != 0 && f.documentKey == key) return &f;
  }
  return nullptr;
}

std::string camelSpelling(const Field& field) {
  std::string camel;
  const std::string_view name = field.name;
  // The inner ++i consumes the letter after an underscore: in logo_width, i goes from 4 to 5 and
  // 'w' is added as 'W'. The arithmetic holds only for a lower-case ASCII letter there, as in the
  // table's names. An underscore at the very end is copied as it is.
  for (std::size_t i = 0; i < name.size(); ++i)
    camel += name[i] == '_' && i + 1 < name.size() ? static_cast<char>(name[++i] - 'a' + 'A') : name[i];
  return camel;
}

std::string optionSpelling(const Field& field) {
  std::string spelling = "--";
  for (const char c : field.name) spelling += c == '_' ? '-' : c;
  return spelling;
}

// The phrases follow "expected " in UsageError's message, so each must read well there. They
// describe the tests in checked and have to change with them. With no default label, a compiler
// can warn about a Kind that has no case.
std::string acceptedValues(const Field& field) {
  switch (field.kind) {
    case Kind::text: return "any text";
    case Kind::colour: return std::string(emblemwright::kColorHelp);
    case Kind::style: return listOf(emblemwright::kStyleNames);
    case Kind::layout: return listOf(emblemwright::kLayoutNames);
    case Kind::number:
      return "a whole number from " + std::to_string(field.least) + " to " + std::to_string(field.most);
    case Kind::path: return "a file name";
    case Kind::flag: return "true or false";
    case Kind::link: return "an http or https URL, or a relative one; at most " + std::to_string(kMostLinks);
    case Kind::logo: return "a named icon or a data:image/ URI";
    case Kind::format: return "svg or png";
    case Kind::idSuffix:
      return "at most " + std::to_string(emblemwright::kMaxIdSuffix) +
             " ASCII letters, digits, '-', '_' and '.'";
    case Kind::logoColour: return "brand, or " + std::string(emblemwright::kColorHelp);
  }
  return {};
}

std::string_view metavarOf(const Field& field) noexcept {
  // The row's own word wins: font shows FONTS where its kind would give TEXT.
  if (!field.metavar.empty()) return field.metavar;
  switch (field.kind) {
    case Kind::text: return "TEXT";
    case Kind::colour: return "COLOR";
    case Kind::style: return "STYLE";
    case Kind::layout: return "LAYOUT";
    case Kind::number: return "N";
    case Kind::path: return "FILE";
    case Kind::flag: return "";
    case Kind::link: return "URL";
    case Kind::logo: return "NAME";
    case Kind::idSuffix: return "TEXT";
    case Kind::format: return "FORMAT";
    case Kind::logoColour: return "COLOR";
  }
  return {};
}

// Fills only the member that belongs to the kind and leaves the others at their defaults. Colours
// are stored as resolveColor gives them, the other texts as given.
Value checked(const Field& field, std::string_view given) {
  Value v;
  switch (field.kind) {
    case Kind::text: v.text = given; break;
    case Kind::colour: {
      std::optional<std::string> colour = emblemwright::resolveColor(given);
      if (!colour) refuse(field, given);
      v.text = std::move(*colour);
      break;
    }
    case Kind::style:
      if (!emblemwright::styleNamed(given)) refuse(field, given);
      v.text = given;
      break;
    case Kind::layout:
      if (!emblemwright::layoutNamed(given)) refuse(field, given);
      v.text = given;
      break;
    case Kind::number: v.number = wholeNumber(field, given); break;
    // Refuses only an empty name; whether the file exists is not looked at, and "-" passes like
    // any other name.
    case Kind::path:
      if (given.empty()) refuse(field, given);
      v.text = given;
      break;
    case Kind::flag:
      // Only these exact words count, so "1", "yes" and "True" are refused.
      if (given != "true" && given != "false") refuse(field, given);
      v.flag = given == "true";
      break;
    case Kind::link:
      if (!emblemwright::isAcceptedLink(given)) refuse(field, given);
      // Puts exactly one element in the list, which checkedList relies on when it takes front().
      v.list.emplace_back(given);
      break;
    case Kind::logo:
      if (given.empty()) refuse(field, given);
      v.text = given;
      break;
    case Kind::idSuffix:
      if (!emblemwright::isAcceptedIdSuffix(given)) refuse(field, given);
      v.text = given;
      break;
    case Kind::format:
      if (given != "svg" && given != "png") refuse(field, given);
      v.text = given;
      break;
    case Kind::logoColour: {
      // Tested before the palette, so the word itself is kept. logoColour in the ResolvedBadge
      // therefore holds either "brand" or a resolved colour.
      if (given == "brand") {
        v.text = given;
        break;
      }
      std::optional<std::string> colour = emblemwright::resolveColor(given);
      if (!colour) refuse(field, given);
      v.text = std::move(*colour);
      break;
    }
  }
  return v;
}

void copyField(const Field& field, const BadgeRequest& from, BadgeRequest& to) {
  // The slot's variant holds one of four member pointer types, and the generic lambda is compiled
  // for each. An optional that is empty in from also clears the one in to.
  std::visit([&](auto member) { to.*member = from.*member; }, field.slot);
}

Value checkedList(const Field& field, const std::vector<std::string>& given) {
  Value v;
  // Works only for a kind whose check fills list, which is Kind::link; for another kind front()
  // would be called on an empty list.
  for (const std::string& one : given) v.list.push_back(std::move(checked(field, one).list.front()));
  // Each element adds one entry, so given[kMostLinks] exists here and is the first link too many:
  // of three, the third is named. A malformed link is reported before an excess one, as the loop
  // runs first.
  if (v.list.size() > kMostLinks) refuse(field, given[kMostLinks]);
  return v;
}

}  // namespace emblem
