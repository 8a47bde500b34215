// The icon step of a rendering: the bytes of the file named by image_path,
// which the renderer embeds as base64 text (the `image` element is part of
// the tree, build_tree.cpp).
#pragma once

#include <string_view>

#include "file_io.hpp"

namespace emblemwright::internal {

// The icon file's bytes, read anew at every rendering and never inspected:
// whatever it holds is labelled PNG.
// Raises IOError (raiseEIO) when the file cannot be opened or read.
FileBytes readIcon(std::string_view path);

}  // namespace emblemwright::internal
