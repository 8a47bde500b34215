// The endpoint document's fields as a request, shared by every front end
// that draws one: `emblem --from-json`, the batch's from_json and the
// service's /endpoint routes.
#include "document_request.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "emblemwright/svgtext/base64.hpp"
#include "request_fields.hpp"

namespace emblem {
namespace {

// The text a request holds for `field`, when it holds one.
std::optional<std::string> textOf(const Field& field, const BadgeRequest& q) {
  return std::visit(
      [&](auto member) -> std::optional<std::string> {
        const auto& slot = q.*member;
        using Kept = std::remove_cvref_t<decltype(slot)>;
        if constexpr (std::is_same_v<Kept, std::string>) {
          return slot;
        } else if constexpr (std::is_same_v<Kept, std::optional<std::string>>) {
          return slot;
        } else {
          return std::nullopt;
        }
      },
      field.slot);
}

}  // namespace

BadgeRequest requestOf(const EndpointDocument& d) {
  BadgeRequest q;
  q.label = d.label;
  q.value = d.message;
  q.color = d.color;
  // A document without a colour is grey, as the format's users know it;
  // an error is red.
  if (!q.color) q.color = d.isError ? "critical" : "lightgrey";
  q.label_color = d.labelColor;
  q.logo = d.namedLogo;
  if (d.logoSvg) q.logo = "data:image/svg+xml;base64," + svgtext::encode(*d.logoSvg, 0, "");
  q.logo_color = d.logoColor;
  if (d.logoWidth) q.logo_width = std::to_string(*d.logoWidth);
  q.style = d.style;
  if (d.cacheSeconds) q.cache_seconds = std::to_string(*d.cacheSeconds);
  return q;
}

std::optional<DocumentProblem> unusableValue(const DocumentReading& reading, const BadgeRequest& request,
                                             const std::vector<const Field*>& skipped) {
  for (const auto& [key, at] : reading.fields) {
    const Field* field = fieldForDocumentKey(key);
    if (field == nullptr || std::find(skipped.begin(), skipped.end(), field) != skipped.end()) continue;
    const std::optional<std::string> text = textOf(*field, request);
    if (!text) continue;
    try {
      checked(*field, *text);
    } catch (const UsageError& e) {
      return DocumentProblem{key, at, e.accepted()};
    }
  }
  return std::nullopt;
}

}  // namespace emblem
