// A badge as a person asks for it, on the command line, in a batch line or
// in a URL: every field a text, checked and turned into what the library
// draws. One front end for all three, so the same request gives the same
// bytes whichever way it arrives. The fields themselves are rows of one
// table (request_fields.hpp); this file holds what the rows fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/badge.hpp"
#include "emblemwright/revision.hpp"

namespace emblem {

struct Field;

// A request a person must correct. Command lines turn it into exit status
// 2, batches into a failed line, the service into 400. It is data, not a
// sentence: each front end words it for its own reader (`--label-color` on
// a command line, `labelColor` in a URL), and nobody reads a message back.
class UsageError : public std::exception {
 public:
  enum class Problem : std::uint8_t {
    badValue,       // field(), given() and accepted() say which, what and what instead
    nothingToDraw,  // the label and the value are both empty
    other,          // a front end's own problem, already worded: what()
  };

  // A value that `field` cannot take.
  UsageError(const Field& field, std::string given, std::string accepted);
  // Both texts empty.
  static UsageError nothingToDraw();
  // Anything else, in the words of the front end that found it.
  explicit UsageError(std::string message);

  Problem problem() const noexcept { return problem_; }
  // The field a badValue is about; null otherwise.
  const Field* field() const noexcept { return field_; }
  const std::string& given() const noexcept { return given_; }
  const std::string& accepted() const noexcept { return accepted_; }
  // A plain wording in the fields' own names ("invalid label_color 'x':
  // expected ..."), the batch's; other front ends word it themselves.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  UsageError(Problem problem, std::string message) : problem_(problem), message_(std::move(message)) {}

  Problem problem_;
  const Field* field_ = nullptr;
  std::string given_, accepted_, message_;
};

// Each field as given; an absent field takes emblem's default, which its
// row in the table holds. Flags and texts that may be left out are
// optional so that a later source (the command line over a document) can
// tell "not said" from "said".
struct BadgeRequest {
  std::string label{};
  std::string value{};
  std::optional<std::string> color{};  // value part
  std::optional<std::string> label_color{};
  std::optional<std::string> text_color{};  // value text
  std::optional<std::string> label_text_color{};
  std::optional<std::string> style{};
  std::optional<std::string> icon{};  // a file path; the caller decides it may be read
  std::optional<std::string> font{};
  std::optional<std::string> font_size{};  // decimal
  std::optional<std::string> width{};      // decimal
  std::optional<std::string> layout{};
  std::optional<bool> shadow{};
  std::optional<std::string> title{};
  std::optional<bool> aria{};
  std::optional<std::string> id_suffix{};
  std::vector<std::string> link{};              // none, one (the badge) or two (label, value)
  std::optional<std::string> logo{};            // a named icon or a data:image URI
  std::optional<std::string> logo_color{};      // a colour or "brand"
  std::optional<std::string> logo_width{};      // decimal
  std::optional<std::string> max_icon_bytes{};  // decimal
  std::optional<std::string> from_json{};       // an endpoint document to take the rest from
  std::optional<std::string> format{};          // svg or png; unset: by the output's name
  std::optional<std::string> png_scale{};       // decimal
  std::optional<std::string> output{};          // a file name; "-" standard output
  std::optional<bool> sync{};                   // the file and its folder flushed to the disk
  std::optional<std::string> cache_seconds{};   // decimal; the service's answer, not the drawing
};

// A request checked: what the library draws, and what the front end does
// with it.
struct ResolvedBadge {
  emblemwright::BadgeOptions options{};
  emblemwright::Revision layout = emblemwright::Revision::fitted;
  std::string output = "-";
  std::optional<std::int64_t> cacheSeconds{};
  std::optional<std::string> logo{};        // as asked; attachLogo (logo.hpp) reads it
  std::optional<std::string> logoColour{};  // a colour as a document writes it, or "brand"
  std::size_t maxIconBytes = 0;             // the most bytes a logo or icon may have
  bool sync = false;                        // flushed to the disk before and after the rename
  bool png = false;                         // drawn as PNG instead of SVG
  int pngScale = 2;                         // pixels per unit of a PNG
};

// Whether `request` asks for PNG: its format, or else an output named
// *.png (in any case). Known before anything is read or resolved.
bool drawsPng(const BadgeRequest& request);

// Checks every field and builds the options. Raises UsageError for a value
// a field cannot take (naming the field's row, the value and what the row
// accepts) and for a badge whose label and value are both empty.
ResolvedBadge resolve(const BadgeRequest& request);

}  // namespace emblem
