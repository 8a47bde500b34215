// SVGTEXT_API marks what emblemwright::svgtext exports; emblemwright/failure/export.hpp
// says how the markers work.
#pragma once

#include "emblemwright/failure/export.hpp"

#if !defined(EMBLEMWRIGHT_SHARED)
#define SVGTEXT_API FRAME_VISIBLE
#elif defined(EMBLEMWRIGHT_BUILDING_SVGTEXT)
#define SVGTEXT_API FRAME_DLL_EXPORT
#else
#define SVGTEXT_API FRAME_DLL_IMPORT
#endif
