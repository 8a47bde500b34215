// A small reader that turns a fuzzer's bytes into the values a target
// needs. It works the same under libFuzzer and under the replay main, so a
// saved crash input reproduces with either build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}

  bool empty() const noexcept { return size_ == 0; }

  // The next byte, or 0 once the input is used up.
  std::uint8_t byte() noexcept {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }

  bool flag() noexcept { return (byte() & 1) != 0; }

  // A value in [0, bound), from as many bytes as the bound needs.
  std::uint64_t below(std::uint64_t bound) noexcept {
    if (bound <= 1) return 0;
    std::uint64_t value = 0;
    for (std::uint64_t range = bound - 1; range != 0; range >>= 8) value = (value << 8) | byte();
    return value % bound;
  }

  // A string of at most `maxLength` bytes, its length read first.
  std::string text(std::size_t maxLength) {
    const std::size_t length = static_cast<std::size_t>(below(maxLength + 1));
    std::string out;
    while (out.size() < length && size_ > 0) out.push_back(static_cast<char>(byte()));
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A parameter list as the process would get it: the bytes split at NUL, so
// no parameter holds a NUL (an argument vector cannot). Empty input gives no
// parameters; "a\0" gives "a" and "".
inline std::vector<std::string> splitAtNul(std::string_view bytes) {
  std::vector<std::string> params;
  if (bytes.empty()) return params;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nul = bytes.find('\0', start);
    params.emplace_back(bytes.substr(start, nul == std::string_view::npos ? bytes.npos : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  return params;
}

}  // namespace fuzzing
