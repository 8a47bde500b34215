// The endpoint document's fields as a request, shared by every front end
// that draws one: `emblem --from-json`, the batch's from_json and the
// service's /endpoint routes.
#include "document_request.hpp"

#include "emblemwright/svgtext/base64.hpp"

namespace emblem {

BadgeRequest requestOf(const EndpointDocument& d) {
  BadgeRequest q;
  q.label = d.label;
  q.value = d.message;
  q.color = d.color;
  if (!q.color && d.isError) q.color = "critical";
  q.label_color = d.labelColor;
  q.logo = d.namedLogo;
  if (d.logoSvg) q.logo = "data:image/svg+xml;base64," + svgtext::encode(*d.logoSvg, 0, "");
  q.logo_color = d.logoColor;
  if (d.logoWidth) q.logo_width = std::to_string(*d.logoWidth);
  q.style = d.style;
  if (d.cacheSeconds) q.cache_seconds = std::to_string(*d.cacheSeconds);
  return q;
}
}  // namespace emblem
