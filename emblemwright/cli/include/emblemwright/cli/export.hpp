// EMBLEMWRIGHT_CLI_API marks what emblemwright::cli exports;
// emblemwright/failure/export.hpp says how the markers work.
#pragma once

#include "emblemwright/failure/export.hpp"

#if !defined(EMBLEMWRIGHT_SHARED)
#define EMBLEMWRIGHT_CLI_API FRAME_VISIBLE
#elif defined(EMBLEMWRIGHT_BUILDING_CLI)
#define EMBLEMWRIGHT_CLI_API FRAME_DLL_EXPORT
#else
#define EMBLEMWRIGHT_CLI_API FRAME_DLL_IMPORT
#endif
