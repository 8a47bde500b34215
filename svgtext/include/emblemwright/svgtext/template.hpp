// Serialise once with holes, fill many times.
//
// A document whose shape never changes, only its values, is serialised
// once from a tree whose values are placeholders. TemplateSink receives that
// text and keeps the fixed bytes apart from the holes: each placeholder it
// meets inside a value becomes a hole that records where it stands in the
// fixed text and the escape context the serialiser gave the value. Filling
// the holes with values escaped for those contexts gives the bytes of
// serialising the tree built with the values themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/svgtext/escape.hpp"
#include "emblemwright/svgtext/export.hpp"
#include "emblemwright/svgtext/sink.hpp"

namespace svgtext {

struct Hole {
  std::size_t offset;  // into the fixed text: the hole comes before that byte
  std::uint8_t slot;   // which value fills it, as the placeholder named it
  Escape context;      // how that value is escaped here
};

class SVGTEXT_API TemplateSink final : public Sink {
 public:
  // The placeholder for `slot`: two bytes that no value of a placeholder
  // tree holds otherwise. It may stand anywhere inside a value
  // ("fill:" + placeholder(3)); the serialiser passes it through unchanged.
  static std::string placeholder(std::uint8_t slot);

  // Raises ValueError when markup holds a placeholder: a hole there would
  // be filled without escaping.
  void put(std::string_view bytes) override;
  void putEscaped(std::string_view text, Escape context) override;

  // The text with every placeholder taken out.
  const std::string& fixed() const noexcept { return fixed_; }
  // The holes in the order met, which is the order of their offsets.
  const std::vector<Hole>& holes() const noexcept { return holes_; }

 private:
  static constexpr char kMark = '\x01';
  std::string fixed_;
  std::vector<Hole> holes_;
};

}  // namespace svgtext
