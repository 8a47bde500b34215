// The generated tables of the DejaVu Sans faces (dejavu_sans_table.cpp,
// dejavu_sans_bold_table.cpp) and their format.
// metrics/tools/make_dejavu_table.py writes them; measure.cpp reads each
// once, on the first use of its face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace metrics::internal {

// One digit per character: its index in kDigits. Digits from index 32 on
// say that more digits of the same number follow.
inline constexpr std::string_view kDigits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVabcdefghijklmnopqrstuvwxyz!#$%&(";

// One face's numbers, as the generator writes them.
struct FaceTable {
  std::string_view version;
  std::int64_t unitsPerEm;
  std::int64_t replacementAdvance;  // of U+FFFD
  std::size_t runCount;
  std::size_t pairCount;
  std::string_view advances;
  std::string_view kerning;
  std::string_view arabicForms;
  std::string_view lamAlef;
};

extern const FaceTable kDejaVuSans;
extern const FaceTable kDejaVuSansBold;

}  // namespace metrics::internal
