// TemplateSink: the serialiser's output split into fixed text and holes.
#include "emblemwright/svgtext/template.hpp"

#include "emblemwright/failure/failure.hpp"

namespace svgtext {

// Text given to putEscaped may carry two-byte marks, kMark then a slot byte; each becomes a hole
// at its offset in fixed_, while put refuses any text holding kMark.
std::string TemplateSink::placeholder(std::uint8_t slot) { return {kMark, static_cast<char>(slot)}; }

void TemplateSink::put(std::string_view bytes) {
  if (bytes.find(kMark) != std::string_view::npos) {
    throw failure::ValueError("placeholder in markup", FAILURE_SITE("TemplateSink.put"));
  }
  fixed_.append(bytes);
}

void TemplateSink::putEscaped(std::string_view text, Escape context) {
  for (;;) {
    const std::size_t mark = text.find(kMark);
    appendEscaped(fixed_, text.substr(0, mark), context);
    if (mark == std::string_view::npos) return;
    if (mark + 1 == text.size()) {
      throw failure::ValueError("placeholder cut short", FAILURE_SITE("TemplateSink.putEscaped"));
    }
    // The text before the mark is already appended, so the size is the hole's offset: "ab", a mark
    // and "c" on an empty sink give "abc" with a hole at 2.
    holes_.push_back({fixed_.size(), static_cast<std::uint8_t>(text[mark + 1]), context});
    text.remove_prefix(mark + 2);
  }
}

}  // namespace svgtext
