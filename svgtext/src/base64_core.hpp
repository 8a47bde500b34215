// The base64 core behind the public functions: an AVX2 loop on processors
// that have it (chosen at run time, so the library is built for the plain
// x86-64 baseline), the scalar core everywhere else. Both write exactly the
// same bytes, which the tests check over random inputs.
#pragma once

#include <string_view>

namespace svgtext::internal {

// Same contract as encodeScalar: writes the unbroken, padded text of
// `bytes` to `out` and returns `out + encodedSize(bytes.size())`.
char* encodeRun(std::string_view bytes, char* out) noexcept;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SVGTEXT_BASE64_AVX2 1
// True when the processor and the operating system support AVX2.
bool cpuHasAvx2() noexcept;
// The AVX2 loop over 24-byte blocks, finished by the scalar core.
// @pre cpuHasAvx2()
char* encodeAvx2(std::string_view bytes, char* out) noexcept;
#endif

}  // namespace svgtext::internal
