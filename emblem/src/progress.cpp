/*
 * Keeps one line on standard error current by returning to its start and writing over it. Each
 * update stores the counts even when it draws nothing, so a redraw after say shows the latest
 * ones. Drawing records the line's width, which erasing needs to blank it.
 */
#include "progress.hpp"

#include <algorithm>
#include <cstdio>

namespace emblem {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 30;

void put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

Progress::Progress(std::optional<std::uint64_t> inputSize, bool enabled)
    : inputSize_(inputSize), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

void Progress::update(std::size_t badges, std::uint64_t bytesRead) {
  badges_ = badges;
  bytesRead_ = bytesRead;
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < kQuietTime || now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  draw();
}

void Progress::draw() {
  std::string bar = "\r[";
  if (inputSize_) {
    const std::uint64_t size = *inputSize_;
    // An empty input counts as full, which avoids dividing by zero. The min keeps filled within
    // kBarWidth, so the subtraction below cannot wrap; 512 of 2048 bytes give 7.
    const std::size_t filled = size == 0
                                   ? kBarWidth
                                   : static_cast<std::size_t>(std::min(bytesRead_, size) * kBarWidth / size);
    bar.append(filled, '=');
    bar.append(kBarWidth - filled, ' ');
    bar += "] " + std::to_string(badges_) + " badges";
  } else {
    bar += " " + std::to_string(badges_) + " badges ]";
  }
  // The leading carriage return takes no column.
  drawnWidth_ = bar.size() - 1;
  put(bar);
  shown_ = true;
}

void Progress::erase() {
  if (!shown_) return;
  // Blanks over the bar rather than an escape sequence, which not every
  // Windows console understands.
  put("\r" + std::string(drawnWidth_, ' ') + "\r");
  shown_ = false;
}

void Progress::say(const std::string& line) {
  // Read before erase, which clears shown_.
  const bool wasShown = shown_;
  erase();
  put(line);
  if (wasShown) draw();
}

void Progress::finish() { erase(); }

}  // namespace emblem
