// A progress bar on standard error for long batches.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace emblem {

// Draws "[=====     ] 512 badges" on one terminal line, redrawn in place,
// the bar filled by the share of the input read; "[ 512 badges ]" when the
// input's size is not known (a pipe). Nothing is drawn when disabled
// (standard error is not a terminal), nor during the first second: a short
// batch never flickers a bar.
class Progress {
 public:
  Progress(std::optional<std::uint64_t> inputSize, bool enabled);
  // `badges` lines are finished, `bytesRead` of the input consumed.
  void update(std::size_t badges, std::uint64_t bytesRead);
  // Prints a line of its own, above the bar when one is shown.
  void say(const std::string& line);
  // Removes the bar.
  void finish();

 private:
  void draw();
  void erase();

  std::optional<std::uint64_t> inputSize_;
  std::size_t badges_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool enabled_;
  bool shown_ = false;
  std::size_t drawnWidth_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace emblem
