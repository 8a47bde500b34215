// METRICS_API marks what emblemwright::metrics exports; emblemwright/failure/export.hpp
// says how the markers work.
#pragma once

#include "emblemwright/failure/export.hpp"

#if !defined(EMBLEMWRIGHT_SHARED)
#define METRICS_API FRAME_VISIBLE
#elif defined(EMBLEMWRIGHT_BUILDING_METRICS)
#define METRICS_API FRAME_DLL_EXPORT
#else
#define METRICS_API FRAME_DLL_IMPORT
#endif
