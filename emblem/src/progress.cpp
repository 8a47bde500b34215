#include "progress.hpp"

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

Progress::Progress(std::size_t total, bool enabled)
    : total_(total), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

void Progress::update(std::size_t done) {
  done_ = done;
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < kQuietTime || now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  draw();
}

void Progress::draw() {
  const std::size_t filled = total_ == 0 ? kBarWidth : done_ * kBarWidth / total_;
  std::string bar = "\r[";
  bar.append(filled, '=');
  bar.append(kBarWidth - filled, ' ');
  bar += "] " + std::to_string(done_) + "/" + std::to_string(total_);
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
  const bool wasShown = shown_;
  erase();
  put(line);
  if (wasShown) draw();
}

void Progress::finish() { erase(); }

}  // namespace emblem
