// Fuzz target: the serialiser over random trees. Half the inputs build a
// tree of any node kind with random bytes everywhere (null children, shared
// nodes, attribute tables past their first growth) and serialise it with
// small random indentation settings: nothing may crash. The other half
// build a tree of elements and text runs with safe tag and attribute names;
// its text must read back, through a strict reader of the forms the
// serialiser writes, to the same tags, attributes in slot order, texts and
// indentation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "emblemwright/svgtext/string_table.hpp"
#include "serialise_internal.hpp"
#include "xml_reader.hpp"

namespace {

using svgtext::XmlNode;
using svgtext::XmlNodeKind;

constexpr int kMaxDepth = 12;
constexpr std::size_t kMaxNodes = 400;
constexpr std::size_t kMaxAttributes = 70;  // past the table's growth at 43

class TreeMaker {
 public:
  TreeMaker(fuzzing::FuzzInput& in, bool safe) : in_(in), safe_(safe) {}

  // Any node; nodes shared by several parents count once per place, so the
  // written text stays small however the input shares them.
  XmlNode node(int depth) {
    if (placed_ >= kMaxNodes) return svgtext::newText("");
    if (!made_.empty() && in_.below(8) == 0) {
      const Made& shared = made_[in_.below(made_.size())];
      if (placed_ + shared.weight <= kMaxNodes) {
        placed_ += shared.weight;
        return shared.node;
      }
    }
    const unsigned choice = static_cast<unsigned>(in_.below(safe_ ? 2 : 6));
    if (choice == 5) return nullptr;
    if (choice == 0 && depth < kMaxDepth) return element(depth);
    static constexpr XmlNodeKind kOthers[] = {XmlNodeKind::xnText, XmlNodeKind::xnText, XmlNodeKind::xnCData,
                                              XmlNodeKind::xnEntity, XmlNodeKind::xnComment};
    const XmlNode made = svgtext::newXmlNode(kOthers[safe_ ? 0 : choice]);
    made->setText(in_.text(24));
    ++placed_;
    made_.push_back({made, 1});
    return made;
  }

  XmlNode element(int depth) {
    const std::size_t before = placed_++;
    svgtext::StringTable table;
    if (!safe_ || in_.flag()) table = svgtext::newStringTable(svgtext::TableMode::modeCaseSensitive);
    const std::size_t attributes = table ? in_.below(in_.flag() ? kMaxAttributes : 6) : 0;
    for (std::size_t i = 0; i < attributes; ++i) table->put(name(), in_.text(24));
    const XmlNode made = svgtext::newXmlTree(name(), {}, table);
    for (std::size_t children = in_.below(6); children > 0; --children)
      svgtext::addChild(made, node(depth + 1));
    // Only now may it be shared: a node never becomes its own descendant.
    made_.push_back({made, placed_ - before});
    return made;
  }

 private:
  // A name the reader accepts: a letter first, then letters, digits and -.:_
  std::string safeName() {
    static constexpr std::string_view kFirst = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:";
    static constexpr std::string_view kRest =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:0123456789-.";
    std::string name(1, kFirst[in_.below(kFirst.size())]);
    for (std::size_t extra = in_.below(8); extra > 0; --extra) name += kRest[in_.below(kRest.size())];
    return name;
  }

  std::string name() { return safe_ ? safeName() : in_.text(12); }

  struct Made {
    XmlNode node;
    std::size_t weight;  // nodes written for it, itself and everything below
  };

  fuzzing::FuzzInput& in_;
  bool safe_;
  std::vector<Made> made_;
  std::size_t placed_ = 0;
};

[[noreturn]] void mismatch(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "serialised text does not read back: %s\n--- text ---\n%s\n", what.c_str(),
               text.c_str());
  std::abort();
}

struct Layout {
  std::int64_t indent, step;
  bool lineBreaks;
};

std::string indentation(std::int64_t count, bool lineBreaks) {
  std::string out = lineBreaks ? "\n" : "";
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
  return out;
}

// What the reader should see as the children of `element`: its own
// children with the layout's indentation between them, adjacent text
// joined into one run and empty runs gone.
std::vector<xmlread::Node> expectedChildren(const XmlNode& element, std::int64_t indent, std::int64_t step,
                                            bool lineBreaks) {
  struct Piece {
    const XmlNode* element = nullptr;
    std::string text;
  };
  std::vector<Piece> pieces;
  const std::vector<XmlNode>& children = element->s();
  bool mixed = false;
  for (const XmlNode& child : children) mixed = mixed || child->kind() == XmlNodeKind::xnText;
  const bool indented = children.size() >= 2 && !mixed;
  for (const XmlNode& child : children) {
    if (indented) pieces.push_back({nullptr, indentation(indent + step, lineBreaks)});
    if (child->kind() == XmlNodeKind::xnText) {
      pieces.push_back({nullptr, child->fText()});
    } else {
      pieces.push_back({&child, {}});
    }
  }
  if (indented) pieces.push_back({nullptr, indentation(indent, lineBreaks)});

  std::vector<xmlread::Node> out;
  for (Piece& piece : pieces) {
    if (piece.element != nullptr) {
      xmlread::Node placeholder;
      placeholder.text = (*piece.element)->fTag();
      out.push_back(std::move(placeholder));
    } else if (!piece.text.empty()) {
      if (!out.empty() && out.back().isText) {
        out.back().text += piece.text;
      } else {
        xmlread::Node run;
        run.isText = true;
        run.text = std::move(piece.text);
        out.push_back(std::move(run));
      }
    }
  }
  return out;
}

void compare(const XmlNode& original, const xmlread::Node& read, std::int64_t indent, const Layout& layout,
             const std::string& text) {
  if (read.isText || read.text != original->fTag()) mismatch("tag " + original->fTag(), text);
  std::vector<std::pair<std::string, std::string>> attributes;
  if (const svgtext::StringTable& table = original->fAttr()) {
    for (std::size_t i = 0; i < table->slotCount(); ++i)
      if (const auto* entry = table->slot(i)) attributes.emplace_back(entry->name, entry->value);
  }
  if (read.attributes != attributes) mismatch("attributes of " + original->fTag(), text);
  if (read.selfClosing != original->s().empty()) mismatch("empty-element form of " + original->fTag(), text);

  const std::vector<xmlread::Node> expected = expectedChildren(original, indent, layout.step,
                                                               layout.lineBreaks);
  if (expected.size() != read.children.size()) mismatch("child count of " + original->fTag(), text);
  // The element children of `original`, in order, to descend into.
  std::vector<const XmlNode*> elements;
  for (const XmlNode& child : original->s())
    if (child->kind() == XmlNodeKind::xnElement) elements.push_back(&child);
  std::size_t nextElement = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].isText != read.children[i].isText) mismatch("child kinds of " + original->fTag(), text);
    if (expected[i].isText) {
      if (expected[i].text != read.children[i].text) mismatch("text in " + original->fTag(), text);
    } else {
      compare(*elements[nextElement++], read.children[i], indent + layout.step, layout, text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const bool safe = in.flag();
  TreeMaker maker(in, safe);
  const Layout layout = {static_cast<std::int64_t>(in.below(17)) - 8,
                         static_cast<std::int64_t>(in.below(17)) - 8, in.flag()};
  if (!safe) {
    const XmlNode root = maker.node(0);
    (void)svgtext::toText(root);
    std::string out;
    svgtext::internal::add(out, root, layout.indent, layout.step, layout.lineBreaks);
    return 0;
  }

  // The root is always an element here, as in a badge.
  const XmlNode root = maker.element(0);
  const std::string text = svgtext::toText(root);
  const xmlread::Result standard = xmlread::read(text);
  if (!standard.ok) mismatch(standard.error, text);
  compare(root, standard.root, 0, {0, 2, true}, text);

  std::string other;
  svgtext::internal::add(other, root, layout.indent, layout.step, layout.lineBreaks);
  const xmlread::Result laidOut = xmlread::read(other);
  if (!laidOut.ok) mismatch(laidOut.error, other);
  compare(root, laidOut.root, layout.indent, layout, other);
  return 0;
}
