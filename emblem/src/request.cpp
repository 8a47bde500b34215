// Requests to options: every row of the table, checked by its kind and
// applied, the given value or else the row's default. Defaults follow what
// people expect of a badge today (grey label, blue value, white text,
// flat), not badge_cli's, which stays as it is for its own users.
#include "request.hpp"

#include <array>
#include <type_traits>
#include <vector>

#include "emblemwright/palette.hpp"
#include "request_fields.hpp"

namespace emblem {
namespace {

// Every row's default, checked once: a default is the same value for every
// request, and a service resolves many.
const Value& defaultOf(const Field& field) {
  static const std::vector<Value> kDefaults = [] {
    std::vector<Value> values;
    for (const Field& f : requestFields())
      values.push_back(f.defaultValue.empty() ? Value{} : checked(f, f.defaultValue));
    return values;
  }();
  return kDefaults[static_cast<std::size_t>(&field - requestFields().data())];
}

// The library's readableTextOn, remembered for the last backgrounds asked
// about: a service resolves the same few colours again and again.
std::string_view readableOn(const std::string& background) {
  struct Known {
    std::string background;
    std::string_view text;  // the library's own text, which lives as long as it
  };
  thread_local std::array<Known, 4> known{};
  thread_local std::size_t next = 0;
  for (const Known& k : known) {
    if (!k.text.empty() && k.background == background) return k.text;
  }
  Known& slot = known[next++ % known.size()];
  slot.background = background;
  slot.text = emblemwright::readableTextOn(background);
  return slot.text;
}

}  // namespace

bool drawsPng(const BadgeRequest& request) {
  if (request.format) return *request.format == "png";
  // A format left unset follows the output's name.
  const std::string name = request.output.value_or("-");
  if (name.size() <= 4) return false;
  std::string ending(name.substr(name.size() - 4));
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ending == ".png";
}

ResolvedBadge resolve(const BadgeRequest& request) {
  ResolvedBadge out;
  for (const Field& field : requestFields()) {
    std::visit(
        [&](auto member) {
          const auto& given = request.*member;
          using Given = std::remove_cvref_t<decltype(given)>;
          if constexpr (std::is_same_v<Given, std::string>) {
            field.apply(checked(field, given), out);
          } else if constexpr (std::is_same_v<Given, std::optional<std::string>>) {
            if (given) {
              field.apply(checked(field, *given), out);
            } else if (!field.defaultValue.empty()) {
              field.apply(Value(defaultOf(field)), out);
            }
          } else if constexpr (std::is_same_v<Given, std::optional<bool>>) {
            if (given) field.apply(Value{.flag = *given}, out);
          } else {
            if (!given.empty()) field.apply(checkedList(field, given), out);
          }
        },
        field.slot);
  }
  if (out.options.label.empty() && out.options.value.empty()) throw UsageError::nothingToDraw();
  out.png = drawsPng(request);
  // A text colour left unset is the one that reads on its background.
  emblemwright::BadgeOptions& o = out.options;
  if (!request.text_color) o.value_text_color = readableOn(o.value_color);
  if (!request.label_text_color) o.label_text_color = readableOn(o.label_color);
  return out;
}

}  // namespace emblem
