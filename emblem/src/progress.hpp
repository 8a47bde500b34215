// A progress bar on standard error for long batches.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace emblem {

// Draws "[=====     ]  512/1000" on one terminal line, redrawn in place.
// Nothing is drawn when disabled (standard error is not a terminal), nor
// during the first second: a short batch never flickers a bar.
class Progress {
 public:
  Progress(std::size_t total, bool enabled);
  // `done` of the total are finished.
  void update(std::size_t done);
  // Prints a line of its own, above the bar when one is shown.
  void say(const std::string& line);
  // Removes the bar.
  void finish();

 private:
  void draw();
  void erase();

  std::size_t total_;
  std::size_t done_ = 0;
  bool enabled_;
  bool shown_ = false;
  std::size_t drawnWidth_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace emblem
