// The icon the three icon samples show. It is passed to the library as
// written; on POSIX it is a path relative to the working directory.
#pragma once

#include <string_view>

namespace samples {

inline constexpr std::string_view kIconPath = "C://Users/Admin/Desktop/lumen.png";

}  // namespace samples
