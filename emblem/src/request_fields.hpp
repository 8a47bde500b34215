// The one table of request fields. Every front end walks it: the command
// line builds its options from it, the batch reader and the endpoint
// document look their keys up in it, the URL router its parameters, and
// resolve() checks and applies each row, so no front end can know a field
// the others do not, or word its default or its accepted values apart.
//
// A row says which front ends take the field and how the endpoint document
// spells it; the other spellings follow from its name (label_color is
// --label-color on the command line, label_color in a batch, labelColor or
// label_color in a URL). It also gives the kind of value (which decides the
// check, the accepted values shown in help and errors, and the
// metavariable), the default, the help line, where a BadgeRequest keeps a
// given value and how a checked one lands in a ResolvedBadge.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "request.hpp"

namespace emblem {

enum class Kind : std::uint8_t {
  text,        // any text
  colour,      // what the palette resolves
  style,       // a name of the library's styles
  layout,      // a name of the library's layouts
  number,      // a whole number in [least, most]
  path,        // a file name, not empty; from a URL only a name the service maps
  flag,        // on or off
  link,        // an http, https or relative URL, at most two
  logo,        // a name of the brand icons or a data:image URI, looked up after resolve()
  logoColour,  // a colour, or "brand": the named icon's own
  idSuffix,    // what the library takes to end a document's ids
  format,      // svg or png
};

// The front ends a field is taken from, as bits.
enum FrontEnd : std::uint8_t {
  kCommandLine = 1,
  kBatch = 2,
  kUrl = 4,
  kDocument = 8,  // the endpoint JSON document
};

// A field's value once its kind has checked it.
struct Value {
  std::string text{};  // texts, names, paths, and colours as a document writes them
  std::int64_t number = 0;
  bool flag = false;
  std::vector<std::string> list{};
};

// Where a BadgeRequest keeps a field as given.
using Slot = std::variant<std::string BadgeRequest::*, std::optional<std::string> BadgeRequest::*,
                          std::optional<bool> BadgeRequest::*, std::vector<std::string> BadgeRequest::*>;

struct Field {
  std::string_view name;  // the batch key; "label_color" is --label-color
  Kind kind;
  std::uint8_t frontEnds;              // FrontEnd bits
  std::string_view help;               // one line; the default and the accepted values are added
  std::string_view defaultValue = {};  // checked like a given value; empty: none (the library's own)
  std::string_view defaultShown = {};  // what help says when there is no default value
  std::int64_t least = 0, most = 0;    // numbers
  std::string_view documentKey = {};   // the endpoint document's key; empty: not in it
  Slot slot;
  void (*apply)(Value&&, ResolvedBadge&);
  std::string_view metavar = {};  // empty: the kind's
  char shortName = 0;             // a one-letter command-line option
};

// Every field, in the order help lists them.
std::span<const Field> requestFields() noexcept;

// The row named `name` (its batch key), or null.
const Field* fieldNamed(std::string_view name) noexcept;

// The row a URL query key stands for (the name, its camelCase spelling as
// README URLs write it, or the endpoint document's key: message is the
// value), or null.
const Field* fieldForUrlKey(std::string_view key) noexcept;

// The row an endpoint document key stands for, or null.
const Field* fieldForDocumentKey(std::string_view key) noexcept;

// "labelColor" for label_color: how README URLs spell a field.
std::string camelSpelling(const Field& field);

// "--label-color" for label_color.
std::string optionSpelling(const Field& field);

// What the field's kind accepts, for help and errors: "a whole number from
// 1 to 100", "flat, flat-square, plastic, for-the-badge or social", ...
std::string acceptedValues(const Field& field);

// The metavariable shown in help: COLOR, STYLE, N, FILE, ...
std::string_view metavarOf(const Field& field) noexcept;

// Checks `given` as the field's kind requires and gives the checked value;
// a flag takes "true" or "false". Raises UsageError(field, given,
// acceptedValues(field)).
Value checked(const Field& field, std::string_view given);

// Sets `to`'s field as `from` holds it, given or not.
void copyField(const Field& field, const BadgeRequest& from, BadgeRequest& to);

// The same for every element of a list (links), which also may not be
// longer than the kind allows.
Value checkedList(const Field& field, const std::vector<std::string>& given);

}  // namespace emblem
