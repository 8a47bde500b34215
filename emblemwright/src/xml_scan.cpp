// The safe-SVG scanner: one pass over the document, no recursion (depth is
// a stack of open elements), no copies except of attribute values and
// texts that hold references or line breaks and must be expanded before
// they are judged.
#include "xml_scan.hpp"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ascii.hpp"
#include "emblemwright/metrics/utf8.hpp"
#include "well_formed.hpp"

namespace emblemwright::internal {
namespace {

// The scan uses these three names to judge prefixes and elements: the first may be bound only to
// the prefix xml, the second may not be declared at all, and an element in the third is refused as
// HTML.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";
constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

enum class Encoding : std::uint8_t { utf8, ascii, latin1 };

// A colon counts as a name character here, so readName takes a qualified name such as "xlink:href"
// in one piece. Whether the colon is well placed is settled later, by splitName or by the caller.
constexpr bool isNameStart(char32_t c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

constexpr bool isNameChar(char32_t c) noexcept {
  return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Leaves out the control characters other than tab, line feed and carriage return, the surrogates
// 0xD800 to 0xDFFF, 0xFFFE and 0xFFFF, and anything above 0x10FFFF. It judges both the document's
// own characters and those written as numeric references.
constexpr bool isXmlChar(std::uint32_t c) noexcept {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Tab and the double quote are not in the set, though space, line breaks and the apostrophe are.
constexpr bool isPubidChar(char c) noexcept {
  return c == ' ' || c == '\r' || c == '\n' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || std::string_view("-'()+,./:=?;!*#@$_%").find(c) != std::string_view::npos;
}

// Does not check `c` itself: expand passes it only code points that isXmlChar has accepted, so no
// surrogate or oversized value gets here. For example 0xE9 gives C3 A9, since 0xE9 >> 6 is 3 and
// 0xE9 & 0x3F is 0x29, and 0x20AC gives E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The first `url(` in `text` whose target is neither a #fragment nor a
// data: URI; empty when there is none. CSS allows quotes and spaces inside.
std::string_view outsideUrl(std::string_view text) noexcept {
  // Most values (a logo's path data above all) hold no parenthesis: one
  // memchr rules them out before the byte-by-byte case-blind search.
  if (text.find('(') == std::string_view::npos) return {};
  for (std::size_t at = findNoCase(text, "url("); at != std::string_view::npos;
       at = findNoCase(text, "url(", at + 4)) {
    std::string_view target = text.substr(at + 4);
    while (!target.empty() && isXmlSpace(target.front())) target.remove_prefix(1);
    if (!target.empty() && (target.front() == '"' || target.front() == '\'')) target.remove_prefix(1);
    if (target.starts_with('#') || startsNoCase(target, "data:")) continue;
    return target.substr(0, target.find(')'));
  }
  return {};
}

// Whether an attribute value holds what its expansion changes: a
// reference, or white space other than a space. One pass over the value:
// find_first_of would look each byte up in the set with a call of its own,
// which a logo's long path data pays for thousands of times.
constexpr bool needsExpansion(std::string_view raw) noexcept {
  for (const char c : raw) {
    if (c == '&' || c == '\t' || c == '\n' || c == '\r') return true;
  }
  return false;
}
static_assert(needsExpansion("a&amp;b") && needsExpansion("a\tb") && !needsExpansion("M0 0h24v24H0z"));

// Whether an href may stay: a local fragment, a data: URI, or nothing.
bool isLocalReference(std::string_view value) noexcept {
  // White space around the value is dropped before it is judged, so " #icon " counts as a fragment
  // and a value of spaces alone counts as empty.
  value = trimmed(value);
  return value.empty() || value.starts_with('#') || startsNoCase(value, "data:");
}

// One entry of the stack that stands in for recursion. `name` must match the end tag byte for
// byte, and `start` is the offset of the '<', reported when the element is never closed.
struct OpenElement {
  std::string_view name;
  std::size_t start;
  std::size_t declarations;  // namespace declarations it made
  bool style;                // a style element: its text is CSS
};

// Declarations of all open elements lie in one flat stack, outermost first. Each OpenElement
// remembers how many of them are its own, so that closing it can drop exactly those.
struct Declaration {
  std::string_view prefix;  // empty: the default namespace
  std::string_view uri;
};

// Walks the document with a single cursor, pos_. scanDocument settles the encoding, checks the
// characters, reads the prolog, hands the root to elements and then allows only comments and
// instructions. elements keeps open_ and declarations_ in step through startTag and closeElement.
// Each step returns false on a fault, which is already in verdict_ by then, and its caller stops
// at once without unwinding the stacks. The vectors and strings are members so that their storage
// is used again from tag to tag.
class Scanner {
 public:
  Scanner(std::string_view document, XmlVisitor* visitor) : doc_(document), visitor_(visitor) {}

  // Meant for one call per Scanner: the cursor, the stacks and the verdict are not reset. A
  // verdict that no step has touched keeps XmlFault::none, which is how success is reported.
  XmlVerdict run() {
    scanDocument();
    return verdict_;
  }

 private:
  // Records the first fault; every scanning step returns false after it.
  bool fail(XmlFault fault, std::string_view what, std::size_t offset, std::string_view detail = {}) {
    verdict_.fault = fault;
    // Both texts are stored as views and outlive the scanner. So `what` has to be a string
    // literal, and `detail` a piece of the document or of a literal, never of expanded_ or
    // textExpanded_, which go away with the scanner.
    verdict_.what = what;
    verdict_.offset = offset;
    verdict_.detail = detail;
    return false;
  }
  bool malformed(std::string_view what, std::size_t offset, std::string_view detail = {}) {
    return fail(XmlFault::malformed, what, offset, detail);
  }
  bool unsafe(std::string_view what, std::size_t offset, std::string_view detail = {}) {
    return fail(XmlFault::unsafe, what, offset, detail);
  }

  bool atEnd() const noexcept { return pos_ >= doc_.size(); }
  // Needs pos_ to be no greater than the document's size, because substr throws beyond that and
  // this function is noexcept. The cursor therefore moves only past text that was matched or
  // found; at the very end substr gives an empty view and the answer is false.
  bool ahead(std::string_view text) const noexcept { return doc_.substr(pos_).starts_with(text); }
  // Returns whether any white space was there, for the places where the grammar demands some, such
  // as between two attributes.
  bool skipSpace() noexcept {
    const std::size_t from = pos_;
    while (!atEnd() && isXmlSpace(doc_[pos_])) ++pos_;
    return pos_ != from;
  }

  metrics::Utf8Step stepAt(std::size_t at) const noexcept {
    if (encoding_ == Encoding::utf8) return metrics::decodeUtf8(doc_, at);
    // In the two single-byte encodings a byte is its own code point. The cast to unsigned char
    // keeps bytes from 0x80 up from turning negative where char is signed.
    return {static_cast<unsigned char>(doc_[at]), 1, true};
  }

  // Returns an empty view and leaves the cursor in place when no name starts here. It does not
  // look at the `valid` flag of a step, so it relies on characters() having checked the document
  // first.
  std::string_view readName() noexcept {
    const std::size_t from = pos_;
    if (atEnd() || !isNameStart(stepAt(pos_).codePoint)) return {};
    while (!atEnd()) {
      const metrics::Utf8Step step = stepAt(pos_);
      if (!isNameChar(step.codePoint)) break;
      pos_ += step.length;
    }
    return doc_.substr(from, pos_ - from);
  }

  // A qualified name's prefix and local part; false for a misplaced colon.
  static bool splitName(std::string_view name, std::string_view& prefix, std::string_view& local) noexcept {
    // "xlink:href" splits into "xlink" and "href", and "href" into an empty prefix and "href".
    // ":href", "xlink:" and "a:b:c" are refused.
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
      prefix = {};
      local = name;
      return true;
    }
    prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
    return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos;
  }

  void scanDocument() {
    // The UTF-8 byte order mark is skipped, not removed, so that offsets still count from the
    // first byte of the document.
    if (doc_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    if (doc_.starts_with("\xFE\xFF") || doc_.starts_with("\xFF\xFE")) {
      malformed("UTF-16 text", 0);
      return;
    }
    // The white space after "<?xml" tells the declaration from an instruction whose target only
    // begins that way, such as "<?xml-stylesheet". It has to come before characters(), since it
    // may change the encoding that the characters are judged in.
    if (ahead("<?xml") && pos_ + 5 < doc_.size() && isXmlSpace(doc_[pos_ + 5]) && !declaration()) return;
    if (!characters()) return;
    bool doctype = false;
    for (;;) {
      skipSpace();
      if (atEnd()) {
        malformed("no root element", pos_);
        return;
      }
      if (ahead("<!--")) {
        if (!comment()) return;
      } else if (ahead("<?")) {
        if (!instruction()) return;
      } else if (ahead("<!DOCTYPE")) {
        if (doctype) {
          malformed("a second DOCTYPE", pos_);
          return;
        }
        doctype = true;
        if (!doctypeDeclaration()) return;
      } else if (ahead("<")) {
        // A '<' that is not a comment, an instruction or a DOCTYPE is left for startTag, which
        // refuses it if no name follows. The longer openings must therefore be tried first.
        break;
      } else {
        malformed("text before the root element", pos_);
        return;
      }
    }
    if (!elements()) return;
    for (;;) {
      skipSpace();
      // The end of the document is a success only here, after the root has closed. Another element
      // or a DOCTYPE at this point is refused as content after the root.
      if (atEnd()) return;
      if (ahead("<!--")) {
        if (!comment()) return;
      } else if (ahead("<?")) {
        if (!instruction()) return;
      } else {
        malformed("content after the root element", pos_);
        return;
      }
    }
  }

  // Every character must be one XML allows, in the declared encoding.
  bool characters() {
    const std::string_view rest = doc_.substr(pos_);
    if (encoding_ == Encoding::utf8) {
      // The quick check answers for a document that passes. When it does not pass, the loop
      // decodes step by step to find the offset and to tell broken UTF-8 from a forbidden
      // character.
      if (isWellFormedText(rest)) return true;
      for (std::size_t at = 0; at < rest.size();) {
        const metrics::Utf8Step step = metrics::decodeUtf8(rest, at);
        if (!step.valid) return malformed("invalid UTF-8", pos_ + at);
        if (!isXmlChar(step.codePoint)) return malformed("a character XML forbids", pos_ + at);
        at += step.length;
      }
      return true;
    }
    for (std::size_t at = 0; at < rest.size(); ++at) {
      const auto byte = static_cast<unsigned char>(rest[at]);
      if (!isXmlChar(byte)) return malformed("a character XML forbids", pos_ + at);
      // isXmlChar accepts bytes from 0x80 up, because as code points they are allowed, so US-ASCII
      // needs this test of its own. ISO-8859-1 gives every byte a meaning and needs none.
      if (encoding_ == Encoding::ascii && byte >= 0x80) return malformed("a byte US-ASCII lacks", pos_ + at);
    }
    return true;
  }

  // Either quote mark may open the value, and only the same mark closes it, so the other one may
  // stand inside. On false neither the cursor nor `value` has changed, and the caller chooses the
  // message.
  bool quoted(std::string_view& value) {
    if (atEnd() || (doc_[pos_] != '"' && doc_[pos_] != '\'')) return false;
    const std::size_t close = doc_.find(doc_[pos_], pos_ + 1);
    if (close == std::string_view::npos) return false;
    value = doc_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    return true;
  }

  // S? '=' S?
  bool equalsSign() noexcept {
    skipSpace();
    if (atEnd() || doc_[pos_] != '=') return false;
    ++pos_;
    skipSpace();
    return true;
  }

  // <?xml version="1.x" encoding="..." standalone="..."?>
  bool declaration() {
    const std::size_t start = pos_;
    pos_ += 5;
    constexpr std::string_view kBad = "a broken XML declaration";
    std::string_view value;
    skipSpace();
    if (!ahead("version")) return malformed(kBad, start);
    pos_ += 7;
    // Accepts "1." followed by one or more digits: "1.0" and "1.10" pass, "1." is too short and
    // "1.x" has a character that is not a digit.
    if (!equalsSign() || !quoted(value) || !value.starts_with("1.") || value.size() < 3 ||
        value.substr(2).find_first_not_of("0123456789") != std::string_view::npos) {
      return malformed(kBad, start);
    }
    // `spaced` carries over whether white space was seen before the next part, so
    // version="1.0"encoding="utf-8" is refused: the encoding is not read and "?>" is not found.
    // The fixed order of the parts follows from the order of these tests.
    bool spaced = skipSpace();
    if (spaced && ahead("encoding")) {
      pos_ += 8;
      if (!equalsSign() || !quoted(value) || value.empty()) return malformed(kBad, start);
      if (equalsNoCase(value, "utf-8") || equalsNoCase(value, "utf8")) {
        encoding_ = Encoding::utf8;
      } else if (equalsNoCase(value, "us-ascii") || equalsNoCase(value, "ascii")) {
        encoding_ = Encoding::ascii;
      } else if (equalsNoCase(value, "iso-8859-1") || equalsNoCase(value, "latin1")) {
        encoding_ = Encoding::latin1;
      } else {
        return malformed("an encoding other than UTF-8, US-ASCII or ISO-8859-1", start, value);
      }
      spaced = skipSpace();
    }
    if (spaced && ahead("standalone")) {
      pos_ += 10;
      if (!equalsSign() || !quoted(value) || (value != "yes" && value != "no")) return malformed(kBad, start);
      skipSpace();
    }
    if (!ahead("?>")) return malformed(kBad, start);
    pos_ += 2;
    return true;
  }

  bool comment() {
    const std::size_t start = pos_;
    // The search starts after the four characters of "<!--", so the opening's own dashes cannot
    // serve as the end. XML forbids "--" within a comment, so the first one found must belong to
    // "-->".
    const std::size_t dashes = doc_.find("--", pos_ + 4);
    if (dashes == std::string_view::npos) return malformed("an unclosed comment", start);
    if (dashes + 2 >= doc_.size() || doc_[dashes + 2] != '>') {
      return malformed("'--' inside a comment", dashes);
    }
    pos_ = dashes + 3;
    return true;
  }

  bool instruction() {
    const std::size_t start = pos_;
    pos_ += 2;
    const std::string_view target = readName();
    if (target.empty()) return malformed("a broken processing instruction", start);
    // The one legal declaration is read by declaration() before the first call of this method, so
    // the target xml, in any case, is a fault here.
    if (equalsNoCase(target, "xml")) return malformed("an XML declaration that is not at the start", start);
    if (target.find(':') != std::string_view::npos) return malformed("a misplaced colon", start, target);
    // A style sheet named here is fetched by browsers.
    if (equalsNoCase(target, "xml-stylesheet")) return unsafe("a style sheet reference", start);
    // The target must be followed by white space or by the end at once. Otherwise a character that
    // ended the name, as in "<?a+b?>", would pass as part of the content.
    if (!ahead("?>") && !skipSpace()) return malformed("a broken processing instruction", start);
    const std::size_t close = doc_.find("?>", pos_);
    if (close == std::string_view::npos) return malformed("an unclosed processing instruction", start);
    pos_ = close + 2;
    return true;
  }

  // <!DOCTYPE name (SYSTEM "..." | PUBLIC "..." "...")? >, with nothing
  // declared: declarations could define entities, and an internal subset
  // is where an expansion bomb or an outside entity would live. The
  // external identifier is never fetched.
  bool doctypeDeclaration() {
    const std::size_t start = pos_;
    constexpr std::string_view kBad = "a broken DOCTYPE";
    pos_ += 9;
    if (!skipSpace()) return malformed(kBad, start);
    verdict_.doctypeName = readName();
    if (verdict_.doctypeName.empty()) return malformed(kBad, start);
    const bool spaced = skipSpace();
    std::string_view literal;
    if (spaced && (ahead("SYSTEM") || ahead("PUBLIC"))) {
      const bool pub = ahead("PUBLIC");
      pos_ += 6;
      if (!skipSpace() || !quoted(literal)) return malformed(kBad, start);
      if (pub) {
        // Checks the public identifier before `literal` is used again for the system identifier,
        // which must follow it and may hold any character but its own quote mark.
        if (!std::all_of(literal.begin(), literal.end(), isPubidChar)) return malformed(kBad, start);
        if (!skipSpace() || !quoted(literal)) return malformed(kBad, start);
      }
      skipSpace();
    }
    // This test comes before the one for '>' so that an internal subset is reported as unsafe and
    // not merely as a broken DOCTYPE. Nothing inside the brackets is read.
    if (ahead("[")) return unsafe("a DOCTYPE with declarations", start);
    if (!ahead(">")) return malformed(kBad, start);
    ++pos_;
    return true;
  }

  // Expands the references in `raw` into `out`; in an attribute value,
  // each literal white-space character also becomes a space. Fails on a
  // reference that is not one of the five predefined entities or a
  // character XML allows.
  bool expand(std::string_view raw, std::size_t rawOffset, bool attribute, std::string& out) {
    out.clear();
    // One reservation is enough, since no reference is shorter than the UTF-8 it stands for:
    // "&#9;" takes four bytes and gives one, "&#x10000;" takes nine and gives four.
    out.reserve(raw.size());
    for (std::size_t at = 0; at < raw.size(); ++at) {
      const char c = raw[at];
      if (c != '&') {
        // Only white space written literally becomes a space. A tab written as "&#9;" goes through
        // the branch for references and stays a tab.
        out += attribute && isXmlSpace(c) ? ' ' : c;
        continue;
      }
      const std::size_t semicolon = raw.find(';', at);
      if (semicolon == std::string_view::npos) return malformed("a broken reference", rawOffset + at);
      const std::string_view body = raw.substr(at + 1, semicolon - at - 1);
      const std::string_view whole = raw.substr(at, semicolon - at + 1);
      if (body.starts_with('#')) {
        // Only a small x marks a hexadecimal reference. "&#x41;" gives 4 * 16 + 1 = 65, the letter
        // A, while "&#X41;" is read as decimal and fails on the X.
        const bool hex = body.starts_with("#x");
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return malformed("a broken reference", rawOffset + at, whole);
        std::uint32_t code = 0;
        for (const char d : digits) {
          std::uint32_t digit;
          if (d >= '0' && d <= '9') {
            digit = static_cast<std::uint32_t>(d - '0');
          } else if (hex && lowerAscii(d) >= 'a' && lowerAscii(d) <= 'f') {
            digit = static_cast<std::uint32_t>(lowerAscii(d) - 'a' + 10);
          } else {
            return malformed("a broken reference", rawOffset + at, whole);
          }
          code = code * (hex ? 16 : 10) + digit;
          // Stopping here keeps a long run of digits from wrapping around to a permitted value.
          // Before each step the code is at most 0x10FFFF, so 16 times that plus 15 still fits in
          // 32 bits, and the value that caused the stop is refused by isXmlChar below.
          if (code > 0x10FFFF) break;
        }
        if (!isXmlChar(code)) {
          return malformed("a reference to a character XML forbids", rawOffset + at, whole);
        }
        appendUtf8(out, code);
      } else if (body == "lt") {
        out += '<';
      } else if (body == "gt") {
        out += '>';
      } else if (body == "amp") {
        out += '&';
      } else if (body == "apos") {
        out += '\'';
      } else if (body == "quot") {
        out += '"';
      } else {
        return malformed("an undefined entity", rawOffset + at, whole);
      }
      // Goes on after the semicolon without reading the output again, so "&amp;lt;" becomes the
      // text "&lt;" and not '<'.
      at = semicolon;
    }
    return true;
  }

  // The namespace `prefix` stands for where it is used; found is false for
  // a prefix nobody declared.
  std::string_view lookUp(std::string_view prefix, bool& found) const noexcept {
    found = true;
    if (prefix == "xml") return kXmlNamespace;
    // Searched from the newest declaration back, so an inner element's declaration hides an outer
    // one for the same prefix.
    for (auto it = declarations_.rbegin(); it != declarations_.rend(); ++it) {
      if (it->prefix == prefix) return it->uri;
    }
    // An undeclared default namespace is not a fault: the name is then in no namespace. A prefix
    // must have been declared.
    found = prefix.empty();
    return {};
  }

  // CSS text (a style attribute or a style element): no @import, no
  // outside url(), and no escapes, which could spell either.
  bool checkCss(std::string_view css, std::size_t offset) {
    // Both faults point at the start of the CSS, not at the spot within it. The url() targets are
    // judged separately by both callers, through outsideUrl.
    if (findNoCase(css, "@import") != std::string_view::npos) return unsafe("a CSS @import", offset);
    if (css.find('\\') != std::string_view::npos) return unsafe("a CSS escape", offset);
    return true;
  }

  bool checkValue(const XmlAttribute& a, std::string_view elementLocal) {
    // The value of a namespace declaration is a name, not a link to follow, so the usual outside
    // address in xmlns is let through.
    if (a.name == "xmlns" || a.prefix == "xmlns") return true;
    // Details name the value as written: the expansion is gone by the time
    // the verdict is read.
    if (startsNoCase(a.local, "on")) return unsafe("an event handler attribute", a.rawOffset, a.name);
    // Compares the local part, so "href" and "xlink:href" are both covered, whatever prefix the
    // document chose.
    if (a.local == "href" && !isLocalReference(a.value)) {
      return unsafe("an outside reference", a.rawOffset, trimmed(a.raw));
    }
    if (!outsideUrl(a.value).empty()) {
      // The expanded value decides, but the detail is sought in the raw text. If a reference hides
      // the url( there, as in "&#117;rl(...)", nothing is found and the whole raw value is given.
      const std::string_view url = outsideUrl(a.raw);
      return unsafe("an outside reference", a.rawOffset, url.empty() ? a.raw : url);
    }
    if (a.local == "style" && a.prefix.empty() && !checkCss(a.value, a.rawOffset)) return false;
    // An animation may set a link or a handler that no attribute shows.
    if ((elementLocal == "set" || elementLocal.starts_with("animate")) && a.local == "attributeName") {
      std::string_view target = trimmed(a.value);
      // Drops a prefix from the target name, so attributeName="xlink:href" is judged as "href".
      if (const std::size_t colon = target.find(':'); colon != std::string_view::npos) {
        target.remove_prefix(colon + 1);
      }
      if (target == "href" || startsNoCase(target, "on")) return unsafe("an animated reference", a.rawOffset);
    }
    return true;
  }

  bool startTag(bool& empty) {
    const std::size_t start = pos_;
    ++pos_;
    const std::string_view name = readName();
    if (name.empty()) return malformed("a '<' that opens no tag", start);
    const std::size_t nameEnd = pos_;
    // open_ does not hold the new element yet, so 256 open elements leave no room for another and
    // the deepest has depth 255.
    if (open_.size() >= kMaxXmlDepth) return malformed("elements nested more than 256 deep", start);
    attributes_.clear();
    for (;;) {
      // White space is required only before another attribute, so "<g>" and "<g/>" pass without
      // any, while a="1"b="2" is refused.
      const bool spaced = skipSpace();
      if (atEnd()) return malformed("an unclosed start tag", start, name);
      if (ahead(">") || ahead("/>")) break;
      if (!spaced) return malformed("attributes without white space between them", pos_);
      const std::size_t at = pos_;
      XmlAttribute a{};
      a.name = readName();
      if (a.name.empty()) return malformed("a broken start tag", start, name);
      if (!equalsSign()) return malformed("an attribute without a value", at, a.name);
      if (atEnd() || (doc_[pos_] != '"' && doc_[pos_] != '\'')) {
        return malformed("an attribute value without quotes", at, a.name);
      }
      a.rawOffset = pos_ + 1;
      if (!quoted(a.raw)) return malformed("an unclosed attribute value", at, a.name);
      if (a.raw.find('<') != std::string_view::npos) {
        return malformed("a '<' in an attribute value", at, a.name);
      }
      if (!splitName(a.name, a.prefix, a.local)) return malformed("a misplaced colon", at, a.name);
      attributes_.push_back(a);
    }
    empty = ahead("/>");
    pos_ += empty ? 2 : 1;

    // Values are expanded only after every attribute is read, so that the
    // views into the expansions stay put.
    expanded_.resize(std::max(expanded_.size(), attributes_.size()));
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
      XmlAttribute& a = attributes_[i];
      if (!needsExpansion(a.raw)) {
        a.value = a.raw;
      } else {
        if (!expand(a.raw, a.rawOffset, true, expanded_[i])) return false;
        a.value = expanded_[i];
      }
    }
    if (!uniqueNames(start)) return false;

    std::size_t declared = 0;
    for (const XmlAttribute& a : attributes_) {
      // The declarations are recorded before any name is resolved, because they apply to the very
      // element that carries them, and to all its attributes in whatever order they were written.
      if (a.name != "xmlns" && a.prefix != "xmlns") continue;
      const std::string_view prefix = a.name == "xmlns" ? std::string_view() : a.local;
      // Refuses a declaration of the prefix xmlns, the prefix xml with a foreign URI and the xml
      // URI under another prefix. An empty URI is allowed for the default namespace only: xmlns=""
      // takes it back, while xmlns:p="" is a fault.
      if (prefix == "xmlns" || (prefix == "xml") != (a.value == kXmlNamespace) ||
          a.value == kXmlnsNamespace || (!prefix.empty() && a.value.empty())) {
        return malformed("a namespace declaration XML forbids", a.rawOffset, a.name);
      }
      // An expanded value lives only until the next start tag.
      const std::string_view uri = a.value == a.raw ? a.raw
                                                    : std::string_view(ownedUris_.emplace_back(a.value));
      declarations_.push_back({prefix, uri});
      ++declared;
    }
    open_.push_back({name, start, declared, false});

    XmlElement element{};
    element.name = name;
    element.nameEnd = nameEnd;
    element.depth = open_.size() - 1;
    if (!splitName(name, element.prefix, element.local)) return malformed("a misplaced colon", start, name);
    if (element.prefix == "xmlns") {
      return malformed("an element named as a namespace declaration", start, name);
    }
    bool found = false;
    element.namespaceUri = lookUp(element.prefix, found);
    if (!found) return malformed("an undeclared namespace prefix", start, element.prefix);
    for (XmlAttribute& a : attributes_) {
      if (a.name == "xmlns" || a.prefix == "xmlns") {
        // Both forms of declaration get this namespace by rule, without a lookup. Attributes with
        // no prefix keep an empty namespace, for the default namespace applies to elements and not
        // to attributes.
        a.namespaceUri = kXmlnsNamespace;
      } else if (!a.prefix.empty()) {
        a.namespaceUri = lookUp(a.prefix, found);
        if (!found) return malformed("an undeclared namespace prefix", a.rawOffset, a.prefix);
      }
    }
    if (!uniqueExpandedNames(start)) return false;

    if (element.depth == 0) {
      verdict_.rootName = name;
      const bool inSvg = element.namespaceUri == kSvgNamespace;
      // A prefixed root such as "s:svg" passes if its prefix stands for the SVG namespace. A bare
      // "svg" with no namespace passes too, and rootDeclaresNamespace tells the two cases apart.
      if (element.local != "svg" || !(inSvg || (element.namespaceUri.empty() && element.prefix.empty()))) {
        return fail(XmlFault::notSvg, "a root element that is not svg", start, name);
      }
      verdict_.rootDeclaresNamespace = inSvg;
      for (const XmlAttribute& a : attributes_) {
        if (!a.prefix.empty()) continue;
        // The verdict outlives the expanded strings, so it can only point into the document. A
        // width, height or viewBox that expansion changed is left empty.
        if (a.local == "width") verdict_.width = a.value == a.raw ? a.raw : std::string_view();
        if (a.local == "height") verdict_.height = a.value == a.raw ? a.raw : std::string_view();
        if (a.local == "viewBox") verdict_.viewBox = a.value == a.raw ? a.raw : std::string_view();
      }
    }
    // Compared by local name without regard to case, and in any namespace, so neither a prefix nor
    // capitals make a difference.
    if (equalsNoCase(element.local, "script")) return unsafe("a <script> element", start);
    if (equalsNoCase(element.local, "foreignObject")) return unsafe("a <foreignObject> element", start);
    if (element.namespaceUri == kXhtmlNamespace) return unsafe("an HTML element", start, name);
    for (const XmlAttribute& a : attributes_) {
      if (!checkValue(a, element.local)) return false;
    }
    open_.back().style = element.local == "style";
    element.attributes = attributes_;
    // The visitor hears of an element only once all its checks have passed. A later fault does not
    // take the call back, so what a visitor has gathered counts only if the final verdict has no
    // fault.
    if (visitor_ != nullptr) visitor_->startElement(element);
    return true;
  }

  // No attribute may be written twice on one element.
  bool uniqueNames(std::size_t start) {
    names_.clear();
    for (const XmlAttribute& a : attributes_) names_.push_back(a.name);
    // Sorts a separate list of names, which puts equal ones side by side and leaves attributes_ in
    // document order for the visitor.
    std::sort(names_.begin(), names_.end());
    const auto twice = std::adjacent_find(names_.begin(), names_.end());
    if (twice != names_.end()) return malformed("an attribute given twice", start, *twice);
    return true;
  }

  // Nor twice under two prefixes of the same namespace.
  bool uniqueExpandedNames(std::size_t start) {
    expandedNames_.clear();
    for (const XmlAttribute& a : attributes_) {
      // Relies on startTag having filled in every namespaceUri. With a and b bound to the same
      // URI, a:x and b:x give equal pairs. Names without a prefix were already compared in
      // uniqueNames.
      if (!a.prefix.empty()) expandedNames_.emplace_back(a.namespaceUri, a.local);
    }
    std::sort(expandedNames_.begin(), expandedNames_.end());
    const auto twice = std::adjacent_find(expandedNames_.begin(), expandedNames_.end());
    if (twice != expandedNames_.end()) return malformed("an attribute given twice", start, twice->second);
    return true;
  }

  void closeElement() {
    // Drops the element's declarations first, since their count is read from the entry that is
    // about to be popped. After the pop, the size of the stack equals the depth of the closed
    // element: 0 for the root.
    declarations_.resize(declarations_.size() - open_.back().declarations);
    open_.pop_back();
    if (visitor_ != nullptr) visitor_->endElement(open_.size());
  }

  // Text inside the element on top: no "]]>", references that expand, and
  // CSS rules for a style element.
  bool text(std::string_view raw, std::size_t offset, bool cdata) {
    if (!cdata) {
      if (const std::size_t bad = raw.find("]]>"); bad != std::string_view::npos) {
        return malformed("']]>' in text", offset + bad);
      }
      // References are expanded in every element, not just in style, because this is also what
      // finds broken or undefined ones. The visitor still gets the raw text.
      if (raw.find('&') != std::string_view::npos && !expand(raw, offset, false, textExpanded_)) return false;
    }
    if (open_.back().style) {
      // textExpanded_ is fresh only when this piece held a reference and is not CDATA. Otherwise
      // it may still hold an earlier text, so the raw piece is used.
      const std::string_view css = cdata || raw.find('&') == std::string_view::npos
                                       ? raw
                                       : std::string_view(textExpanded_);
      if (!checkCss(css, offset)) return false;
      if (!outsideUrl(css).empty()) {
        const std::string_view url = outsideUrl(raw);
        return unsafe("an outside reference", offset, url.empty() ? raw.substr(0, 60) : url);
      }
    }
    if (visitor_ != nullptr) visitor_->text(raw, offset, open_.size() - 1);
    return true;
  }

  // The root element and everything in it.
  bool elements() {
    // The root is read before the loop, since an empty open_ is what ends the loop. An empty root
    // is closed at once and nothing more is read here.
    bool empty = false;
    if (!startTag(empty)) return false;
    if (empty) {
      closeElement();
      return true;
    }
    while (!open_.empty()) {
      const std::size_t next = doc_.find('<', pos_);
      if (next == std::string_view::npos) {
        return malformed("an element that is not closed", open_.back().start, open_.back().name);
      }
      // Everything up to the next '<' is text of the innermost open element. An empty stretch
      // between two tags is not reported to the visitor.
      if (next > pos_ && !text(doc_.substr(pos_, next - pos_), pos_, false)) return false;
      pos_ = next;
      if (ahead("</")) {
        const std::size_t start = pos_;
        pos_ += 2;
        const std::string_view name = readName();
        skipSpace();
        if (!ahead(">")) return malformed("a broken end tag", start);
        ++pos_;
        // Names are compared as written, prefix included, so two prefixes for the same namespace
        // do not match. A missing name, as in "</>", fails here as well.
        if (name != open_.back().name) return malformed("an end tag that does not match", start, name);
        closeElement();
      } else if (ahead("<!--")) {
        if (!comment()) return false;
      } else if (ahead("<![CDATA[")) {
        const std::size_t close = doc_.find("]]>", pos_ + 9);
        if (close == std::string_view::npos) return malformed("an unclosed CDATA section", pos_);
        if (!text(doc_.substr(pos_ + 9, close - pos_ - 9), pos_ + 9, true)) return false;
        pos_ = close + 3;
      } else if (ahead("<?")) {
        if (!instruction()) return false;
      } else if (ahead("<!")) {
        // Comments and CDATA have been tried above, so what is left of "<!" is a DOCTYPE or
        // another declaration, which has no place inside an element.
        return malformed("a declaration inside an element", pos_);
      } else {
        if (!startTag(empty)) return false;
        if (empty) closeElement();
      }
    }
    return true;
  }

  std::string_view doc_;
  XmlVisitor* visitor_;
  std::size_t pos_ = 0;
  Encoding encoding_ = Encoding::utf8;
  XmlVerdict verdict_{};
  std::vector<OpenElement> open_;
  std::vector<Declaration> declarations_;
  std::vector<XmlAttribute> attributes_;
  std::vector<std::string> expanded_;
  std::deque<std::string> ownedUris_;
  std::string textExpanded_;
  std::vector<std::string_view> names_;
  std::vector<std::pair<std::string_view, std::string_view>> expandedNames_;
};

}  // namespace

// The views in the returned verdict point into `document` and string literals, so the caller must
// keep the document's bytes alive as long as it reads them.
XmlVerdict scanSvg(std::string_view document, XmlVisitor* visitor) {
  return Scanner(document, visitor).run();
}

std::size_t lineOf(std::string_view document, std::size_t offset) noexcept {
  const std::string_view before = document.substr(0, std::min(offset, document.size()));
  return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

}  // namespace emblemwright::internal
