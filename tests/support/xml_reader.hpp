// A strict reader for the few forms the serialiser writes: elements with
// double-quoted attributes, `<tag ... />` for an element without children
// (`<tag .../>` in the fitted layout's documents, when asked for),
// text runs, and the five entities of the escape tables. Anything else (a
// raw `<` or `>` in text, an unknown entity, a raw `"` or `'` in text, a
// comment, a declaration, bytes after the root) is rejected, so a document
// that passes is well-formed and was escaped by the rules.
//
// Used by the serialiser fuzz target to read a tree back, by the soak test
// to check every document badge_cli writes, and by the fitted layout's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmlread {

struct Node {
  bool isText = false;
  std::string text;                                             // the unescaped text, or the element's tag
  std::vector<std::pair<std::string, std::string>> attributes;  // in written order
  std::vector<Node> children;                                   // adjacent text is one run; no empty runs
  bool selfClosing = false;                                     // written as `<tag ... />`
};

struct Result {
  bool ok = false;
  Node root;
  std::string error;  // with the byte offset, when !ok
};

namespace detail {

constexpr bool nameStart(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
constexpr bool nameByte(char c) noexcept {
  return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

class Reader {
 public:
  Reader(std::string_view doc, std::string_view emptyTagEnd) : doc_(doc), emptyTagEnd_(emptyTagEnd) {}

  Result document() {
    Result result;
    if (!element(result.root, 0)) return fail(result);
    if (at_ != doc_.size()) {
      error_ = "bytes after the root element";
      return fail(result);
    }
    result.ok = true;
    return result;
  }

 private:
  static constexpr int kMaxDepth = 256;

  Result fail(Result& result) const {
    result.ok = false;
    result.error = error_ + " at byte " + std::to_string(at_);
    return result;
  }

  bool failWith(std::string what) {
    error_ = std::move(what);
    return false;
  }

  bool take(char c) {
    if (at_ < doc_.size() && doc_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool takeText(std::string_view s) {
    if (doc_.substr(at_, s.size()) != s) return false;
    at_ += s.size();
    return true;
  }

  bool name(std::string& out) {
    if (at_ >= doc_.size() || !nameStart(doc_[at_])) return failWith("expected a name");
    const std::size_t start = at_;
    while (at_ < doc_.size() && nameByte(doc_[at_])) ++at_;
    out.assign(doc_.substr(start, at_ - start));
    return true;
  }

  // After `&`: one of the five entities the escape tables write.
  bool entity(std::string& out) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    for (const auto& [spelling, byte] : kEntities) {
      if (takeText(spelling)) {
        out.push_back(byte);
        return true;
      }
    }
    return failWith("unknown entity");
  }

  bool attributeValue(std::string& out) {
    if (!take('"')) return failWith("expected '\"'");
    while (at_ < doc_.size() && doc_[at_] != '"') {
      const char c = doc_[at_++];
      if (c == '<' || c == '>') return failWith("raw '<' or '>' in an attribute value");
      if (c == '&') {
        if (!entity(out)) return false;
      } else {
        out.push_back(c);
      }
    }
    if (!take('"')) return failWith("unterminated attribute value");
    return true;
  }

  bool textRun(std::string& out) {
    while (at_ < doc_.size() && doc_[at_] != '<') {
      const char c = doc_[at_++];
      if (c == '>' || c == '"' || c == '\'') return failWith("unescaped byte in text");
      if (c == '&') {
        if (!entity(out)) return false;
      } else {
        out.push_back(c);
      }
    }
    return true;
  }

  bool element(Node& node, int depth) {
    if (depth > kMaxDepth) return failWith("nesting too deep");
    if (!take('<')) return failWith("expected '<'");
    if (!name(node.text)) return false;
    for (;;) {
      if (takeText(emptyTagEnd_)) {
        node.selfClosing = true;
        return true;
      }
      if (take('>')) break;
      if (!take(' '))
        return failWith("expected ' ', '" + std::string(emptyTagEnd_) + "' or '>' in a start tag");
      std::pair<std::string, std::string> attribute;
      if (!name(attribute.first)) return false;
      if (!take('=')) return failWith("expected '='");
      if (!attributeValue(attribute.second)) return false;
      node.attributes.push_back(std::move(attribute));
    }
    for (;;) {
      if (at_ >= doc_.size()) return failWith("missing end tag");
      if (takeText("</")) {
        std::string end;
        if (!name(end)) return false;
        if (end != node.text) return failWith("end tag does not match");
        if (!take('>')) return failWith("expected '>' after the end tag's name");
        return true;
      }
      if (doc_[at_] == '<') {
        Node child;
        if (!element(child, depth + 1)) return false;
        node.children.push_back(std::move(child));
        continue;
      }
      // A run goes up to the next '<', so two runs are never adjacent.
      Node text;
      text.isText = true;
      if (!textRun(text.text)) return false;
      node.children.push_back(std::move(text));
    }
  }

  std::string_view doc_;
  std::string_view emptyTagEnd_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace detail

// Reads `doc`, which must be exactly one element and nothing around it.
// `emptyTagEnd` ends the start tag of an element without children.
inline Result read(std::string_view doc, std::string_view emptyTagEnd = " />") {
  return detail::Reader(doc, emptyTagEnd).document();
}

}  // namespace xmlread
