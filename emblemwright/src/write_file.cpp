// write: render first, then store. Rendering before the file is touched
// means a failed rendering (an overflow, an unreadable icon) leaves an
// existing badge as it was and creates no file.
#include "emblemwright/render.hpp"
#include "file_io.hpp"

namespace emblemwright {

void write(const Badge& badge, std::string_view filename, Revision revision) {
  const std::string text = toSvg(badge, revision);
  internal::storeFile(filename, text);
}

}  // namespace emblemwright
