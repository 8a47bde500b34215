// The AVX2 base64 loop: 24 input bytes become 32 characters per step, with
// no table lookups. Only this file's functions are compiled for AVX2 (by
// attribute, not by a global flag), so the library still runs on any
// x86-64 processor; base64.cpp calls them only after asking the processor.
//
// Each step: one 32-byte load, a dword permute that puts 12 bytes in each
// 128-bit lane, a byte shuffle that gives every 3-byte group its own 32-bit
// word, two multiplies that move the four 6-bit values to the four bytes of
// that word, and a 16-entry shuffle that adds the offset of each value's
// alphabet range ('A', 'a', '0', '+', '/').
#include "base64_core.hpp"

#ifdef SVGTEXT_BASE64_AVX2

#include <cpuid.h>
#include <immintrin.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base64_scalar.hpp"

namespace svgtext::internal {
namespace {

__attribute__((target("avx2"))) inline __m256i encodeBlock(const char* in) noexcept {
  const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  // Bytes 0..11 to the low lane, 12..23 to the high lane; the fourth dword
  // of each lane is not used.
  const __m256i lanes = _mm256_permutevar8x32_epi32(raw, _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
  // Group (s0, s1, s2) becomes the bytes s1 s0 s2 s1 of one dword, so that
  // each 16-bit half holds the bits of two output characters.
  const __m256i groups = _mm256_shuffle_epi8(
      lanes, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                              1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
  // Characters 0 and 2 of the group: shifted right by 10 and 6 within
  // their 16-bit halves, through the high half of a multiply.
  const __m256i even = _mm256_mulhi_epu16(_mm256_and_si256(groups, _mm256_set1_epi32(0x0fc0fc00)),
                                          _mm256_set1_epi32(0x04000040));
  // Characters 1 and 3: shifted left by 8 and 4, through the low half.
  const __m256i odd = _mm256_mullo_epi16(_mm256_and_si256(groups, _mm256_set1_epi32(0x003f03f0)),
                                         _mm256_set1_epi32(0x01000010));
  const __m256i values = _mm256_or_si256(even, odd);  // one 6-bit value per byte

  // 0..25 -> 13 ('A'), 26..51 -> 0 ('a' - 26), 52..61 -> 1..10 ('0' - 52),
  // 62 -> 11 ('+' - 62), 63 -> 12 ('/' - 63).
  __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
  range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
  const __m256i offsets = _mm256_setr_epi8(
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,  //
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
}

}  // namespace

namespace {

// Asked with cpuid directly rather than __builtin_cpu_supports: that builtin
// links in a constructor which probes the processor when any program starts,
// a cost every short run pays though most badges never reach the vector path.
bool askCpuForAvx2() noexcept {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  constexpr unsigned kOsxsave = 1u << 27, kAvx = 1u << 28;
  if ((ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  // The system must save the vector registers: XMM and YMM state in XCR0.
  unsigned xcr0Low = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  if ((xcr0Low & 0x6u) != 0x6u) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  constexpr unsigned kAvx2 = 1u << 5;
  return (ebx & kAvx2) != 0;
}

}  // namespace

bool cpuHasAvx2() noexcept {
  // 0 until asked, then 1 (no) or 2 (yes). Racing threads both ask and agree.
  static std::atomic<std::uint8_t> known{0};
  std::uint8_t answer = known.load(std::memory_order_relaxed);
  if (answer == 0) {
    answer = askCpuForAvx2() ? 2 : 1;
    known.store(answer, std::memory_order_relaxed);
  }
  return answer == 2;
}

__attribute__((target("avx2"))) char* encodeAvx2(std::string_view bytes, char* out) noexcept {
  const char* in = bytes.data();
  const char* const end = in + bytes.size();
  // A step reads 32 bytes and consumes 24; the last up to 31 bytes go to
  // the scalar core, which also writes the padding.
  constexpr std::ptrdiff_t kLoad = 32;
  constexpr std::ptrdiff_t kStep = 24;
  while (end - in >= kLoad + kStep) {
    const __m256i first = encodeBlock(in);
    const __m256i second = encodeBlock(in + kStep);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), second);
    in += 2 * kStep;
    out += 64;
  }
  while (end - in >= kLoad) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), encodeBlock(in));
    in += kStep;
    out += 32;
  }
  return encodeScalar(std::string_view(in, static_cast<std::size_t>(end - in)), out);
}

}  // namespace svgtext::internal

#endif  // SVGTEXT_BASE64_AVX2
