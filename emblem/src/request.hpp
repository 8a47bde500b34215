// A badge as a person asks for it, on the command line, in a batch line or
// in a URL: every field a text, checked and turned into what the library
// draws. One front end for all three, so the same request gives the same
// bytes whichever way it arrives.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "emblemwright/badge.hpp"
#include "emblemwright/revision.hpp"

namespace emblem {

// A request a person must correct: the message says what is wrong and what
// is accepted. Command lines turn it into exit status 2, batches into a
// failed line, the service into 400.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // A message about one field, whose bare name ("label_color") it starts
  // with after "invalid ", so that a front end can name it its own way.
  UsageError(std::string field, const std::string& message)
      : std::runtime_error(message), field_(std::move(field)) {}

  // The field the message is about, or empty.
  const std::string& field() const noexcept { return field_; }

 private:
  std::string field_;
};

// Each field as given; an absent field takes emblem's default.
struct BadgeRequest {
  std::string label{};
  std::string value{};
  std::optional<std::string> color{};             // value part, default blue
  std::optional<std::string> label_color{};       // default grey #555
  std::optional<std::string> text_color{};        // value text, default #fff
  std::optional<std::string> label_text_color{};  // default #fff
  std::optional<std::string> style{};             // flat (default), flat-square, plastic
  std::optional<std::string> icon{};              // a file path; the caller decides it may be read
  std::optional<std::string> font{};
  std::optional<std::string> font_size{};  // decimal, 1-100
  std::optional<std::string> width{};      // decimal, 0-10000
  std::optional<std::string> layout{};     // fitted (default), r1, r2, r3
  bool shadow = false;
};

struct ResolvedBadge {
  emblemwright::BadgeOptions options{};
  emblemwright::Revision layout = emblemwright::Revision::fitted;
};

// Checks every field and builds the options. Raises UsageError naming the
// field ("--color" style names are the caller's: `field` is the bare name,
// e.g. "label_color") and what it accepts.
ResolvedBadge resolve(const BadgeRequest& request);

}  // namespace emblem
