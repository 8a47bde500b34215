// Where the serialiser's bytes go. The serialiser does not care whether
// they end in a string, a file, a socket or a template that remembers where
// the holes are: it hands every piece to a Sink, fixed markup through put()
// and every value through putEscaped() with the context it is written in,
// so escaping happens in one place and nobody keeps a list of which value
// is an attribute and which a text run.
#pragma once

#include <string>
#include <string_view>

#include "emblemwright/svgtext/escape.hpp"
#include "emblemwright/svgtext/export.hpp"

namespace svgtext {

class SVGTEXT_API Sink {
 public:
  // Markup written as it is: tags, attribute names, indentation.
  virtual void put(std::string_view bytes) = 0;
  // A value, to be escaped for `context` on its way out.
  virtual void putEscaped(std::string_view text, Escape context) = 0;

 protected:
  Sink() = default;
  Sink(const Sink&) = default;
  Sink& operator=(const Sink&) = default;
  ~Sink() = default;
};

// Appends everything to a string it does not own.
class SVGTEXT_API StringSink final : public Sink {
 public:
  explicit StringSink(std::string& out) noexcept : out_(out) {}
  void put(std::string_view bytes) override { out_.append(bytes); }
  void putEscaped(std::string_view text, Escape context) override { appendEscaped(out_, text, context); }

 private:
  std::string& out_;
};

}  // namespace svgtext
