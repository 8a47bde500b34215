// The ways a badge can be drawn.
//
// Each program is built with one revision, fixed in its main body. What
// differs between them is kept in one internal table, which the renderer's
// single path asks; no other code tests the revision.
#pragma once

#include <cstdint>

namespace emblemwright {

// v1-v3 are the exact, specified geometries, where a text is as wide as
// its byte count. fitted measures the texts in the default font and sizes
// each part to its text, so badges stay readable at any text length; it
// has a document of its own, in the styles of styles.hpp.
enum class Revision : std::uint8_t { v1 = 1, v2 = 2, v3 = 3, fitted = 4 };

inline constexpr Revision kCurrentRevision = Revision::v3;

}  // namespace emblemwright
