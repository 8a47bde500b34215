// Requests to options: every row of the table, checked by its kind and
// applied, the given value or else the row's default. Defaults follow what
// people expect of a badge today (grey label, blue value, white text,
// flat), not badge_cli's, which stays as it is for its own users.
#include "request.hpp"

#include <type_traits>

#include "request_fields.hpp"

namespace emblem {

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
              field.apply(checked(field, field.defaultValue), out);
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
  return out;
}

}  // namespace emblem
