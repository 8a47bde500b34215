// The icon step of a rendering: the bytes of the file named by image_path,
// which the renderer embeds as base64 text (the `image` element is part of
// the tree, build_tree.cpp).
#pragma once

#include <span>
#include <string_view>

#include "file_io.hpp"

namespace emblemwright::internal {

// The icon file's bytes, read anew at every rendering and never inspected:
// whatever it holds is labelled PNG.
// Raises IOError (raiseEIO) "cannot open icon `PATH`: errno: N `text`" when
// the file cannot be opened (a directory gives EISDIR), and "errno: N
// `text`" when an opened one cannot be read.
FileBytes readIcon(std::string_view path);
// The same bytes handed to `sink` through `buffer`, piece by piece (see
// platform::readInPieces); raises what readIcon raises, before any piece
// when the file cannot be opened.
void readIconInPieces(std::string_view path, std::span<char> buffer, DocumentSink& sink);
// The icon file opened for reading; raises the "cannot open icon" IOError.
platform::Handle openIcon(std::string_view path);

}  // namespace emblemwright::internal
