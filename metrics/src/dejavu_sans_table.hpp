// The generated DejaVu Sans table (dejavu_sans_table.cpp) and its format.
// metrics/tools/make_dejavu_table.py writes it; measure.cpp reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace metrics::internal {

// One digit per character: its index in kDigits. Digits from index 32 on
// say that more digits of the same number follow.
inline constexpr std::string_view kDigits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVabcdefghijklmnopqrstuvwxyz!#$%&(";

extern const std::string_view kDejaVuSansVersion;
extern const std::int64_t kDejaVuSansUnitsPerEm;
extern const std::size_t kDejaVuSansRunCount;
extern const std::size_t kDejaVuSansPairCount;
extern const std::string_view kDejaVuSansAdvances;
extern const std::string_view kDejaVuSansKerning;
extern const std::string_view kDejaVuSansArabicForms;
extern const std::string_view kDejaVuSansLamAlef;

}  // namespace metrics::internal
