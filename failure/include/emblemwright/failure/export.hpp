// Which symbols the emblemwright libraries export.
//
// The libraries are compiled with hidden symbols, so a shared build exposes
// only the declarations marked here: FRAME_API for emblemwright::frame, and
// the markers of the other libraries, each made of these same pieces in its
// own export.hpp. On Windows a marker is dllexport while its library is
// being built as a DLL, dllimport for everyone else when the libraries are
// DLLs (EMBLEMWRIGHT_SHARED, set by the build and the package files), and
// nothing for static libraries. Elsewhere it is always default visibility.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#define FRAME_DLL_EXPORT __declspec(dllexport)
#define FRAME_DLL_IMPORT __declspec(dllimport)
// Classes defined wholly in headers are compiled into each user: never
// imported, and visible anyway.
#define FRAME_VISIBLE
#elif defined(__GNUC__)  // g++ and clang++
#define FRAME_DLL_EXPORT __attribute__((visibility("default")))
#define FRAME_DLL_IMPORT __attribute__((visibility("default")))
// Default visibility keeps one type identity for the failure classes, so
// that a failure raised inside a shared library is caught by its type.
#define FRAME_VISIBLE __attribute__((visibility("default")))
#else
#define FRAME_DLL_EXPORT
#define FRAME_DLL_IMPORT
#define FRAME_VISIBLE
#endif

#if !defined(EMBLEMWRIGHT_SHARED)
#define FRAME_API FRAME_VISIBLE
#elif defined(EMBLEMWRIGHT_BUILDING_FRAME)
#define FRAME_API FRAME_DLL_EXPORT
#else
#define FRAME_API FRAME_DLL_IMPORT
#endif
