// The options and the help text through CLI11. CLI11 reports an unknown
// option as a list of leftovers; emblem takes the first and names the
// nearest known option instead, since a slip of the keyboard is the common
// cause.
#include "options.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>

#include "suggest.hpp"

namespace emblem {
namespace {

constexpr const char* kFooter =
    R"(Colours: a palette name (brightgreen, green, yellowgreen, yellow, orange, red,
blue, grey, lightgrey; success, important, critical, informational, inactive),
a hex colour of 3, 4, 6 or 8 digits with or without '#', or a CSS colour name.

Examples:
  emblem build passing --color brightgreen > build.svg
  emblem coverage 93% --color '#97ca00' -o coverage.svg
  emblem --label release --value v1.4.0 --style flat-square --icon logo.png -o release.svg
  emblem build passing --layout r2 -o exact.svg   # badge_cli's revision 2 drawing
  emblem --batch badges.jsonl                     # one JSON object per line, each with "output"

Exit status: 0 success, 1 a failure (reported on standard error), 2 a usage error.)";

// "label_color" -> "--label-color".
std::string optionName(std::string_view field) {
  std::string name = "--";
  for (char c : field) name += c == '_' ? '-' : c;
  return name;
}

std::string unknownOption(const std::string& given, const CLI::App& app) {
  const std::string bare = given.substr(0, given.find('='));
  if (!bare.starts_with("-")) return "unexpected argument '" + given + "'";
  std::string message = "unknown option " + bare;
  if (!bare.starts_with("--")) return message;
  std::vector<std::string> known;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) known.push_back(name);
  }
  if (const auto near = closestName(bare.substr(2), known)) message += "; did you mean --" + *near + "?";
  return message;
}

// CLI11 reads `--value=` as `--value` and takes the next parameter as its
// value, the very trap an empty $VAR sets. The empty value is carried
// through the parse as this text instead.
constexpr std::string_view kEmpty = "\x01empty\x01";

// CLI11's usage line knows nothing of the two plain texts or of serve.
class Formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return "Usage: emblem LABEL VALUE [options]\n"
           "       emblem --batch FILE|-\n"
           "       emblem serve [options]\n";
  }
};

}  // namespace

std::string optionMessage(const UsageError& error) {
  std::string message = error.what();
  const std::string field = "invalid " + error.field();
  if (!error.field().empty() && message.starts_with(field + " ")) {
    message.replace(0, field.size(), "invalid " + optionName(error.field()));
  }
  return message;
}

std::optional<Invocation> parseArguments(const std::vector<std::string>& params) {
  CLI::App app("emblem: status badges as SVG documents.", "emblem");
  app.footer(kFooter);
  app.allow_extras();
  auto formatter = std::make_shared<Formatter>();
  formatter->column_width(28);
  app.formatter(formatter);
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.set_version_flag("--version", "emblem " EMBLEM_VERSION, "Print the version and exit");

  Invocation run;
  BadgeRequest& q = run.request;
  std::vector<std::string> texts;
  std::string label, value, batch;
  app.add_option("TEXTS", texts, "LABEL and VALUE: the left and right texts");
  CLI::Option* labelOpt = app.add_option("--label", label, "Left text, instead of LABEL");
  CLI::Option* valueOpt = app.add_option("--value", value, "Right text, instead of VALUE");
  CLI::Option* outputOpt = app.add_option("-o,--output", run.output,
                                          "Write to FILE (replaced as a whole); '-' or none: standard output")
                               ->type_name("FILE");
  // Each badge option, the field it fills, and the text it is read into.
  struct Field {
    const char* name;
    const char* type;
    const char* help;
    std::optional<std::string>* field;
    CLI::Option* option = nullptr;
    std::string text{};
  };
  Field fields[] = {
      {"--color", "COLOR", "Value background (default blue)", &q.color},
      {"--label-color", "COLOR", "Label background (default grey, #555)", &q.label_color},
      {"--text-color", "COLOR", "Value text colour (default #fff)", &q.text_color},
      {"--label-text-color", "COLOR", "Label text colour (default #fff)", &q.label_text_color},
      {"--style", "STYLE", "flat (default), flat-square or plastic", &q.style},
      {"--icon", "FILE", "PNG file embedded at the left of the label", &q.icon},
      {"--font", "FONTS", "Font family list", &q.font},
      {"--font-size", "N", "Font size, 1-100 (default: the layout's)", &q.font_size},
      {"--width", "N", "Width, 0-10000 (fitted: the least width; default: fitted to the texts)", &q.width},
      {"--layout", "LAYOUT", "fitted (default), or r1, r2, r3 for those revisions' exact bytes", &q.layout},
  };
  for (Field& f : fields) f.option = app.add_option(f.name, f.text, f.help)->type_name(f.type);
  CLI::Option* shadowOpt = app.add_flag("--shadow", q.shadow, "Drop shadows behind both texts");
  CLI::Option* batchOpt = app.add_option("--batch", batch,
                                         "Render every badge of a JSON Lines FILE ('-': standard input)")
                              ->type_name("FILE");

  // CLI11 gives an option its value even when the next parameter is
  // another option: `--value --color red` would draw "--color". An empty
  // $VAR in a script does exactly that, so it is an error here.
  // A bare "--" ends the options; what follows is texts, taken as given.
  const std::size_t optionsEnd = static_cast<std::size_t>(std::find(params.begin(), params.end(), "--") -
                                                          params.begin());
  for (std::size_t i = 0; i + 1 < optionsEnd; ++i) {
    const std::string& given = params[i];
    const std::string& next = params[i + 1];
    if (!given.starts_with("-") || given.find('=') != std::string::npos || next.size() < 2 ||
        next[0] != '-' || (next[1] >= '0' && next[1] <= '9')) {
      continue;
    }
    const CLI::Option* option = app.get_option_no_throw(given);
    if (option != nullptr && option->get_type_size_max() > 0 && option->get_expected_min() > 0) {
      throw UsageError(given + " needs a value, not the option " + next + " (write " + given + "=" + next +
                       " if that is the value)");
    }
  }

  // The texts after "--" are kept from CLI11, which would count them as
  // unknown once extras are allowed.
  std::vector<std::string> adjusted(params.begin(), params.begin() + static_cast<std::ptrdiff_t>(optionsEnd));
  for (std::size_t i = 0; i < optionsEnd; ++i) {
    std::string& param = adjusted[i];
    // CLI11 reads `-o=x.svg` as the file "=x.svg"; it is meant as --output.
    if (param.starts_with("-o=")) param = "--output=" + param.substr(3);
    if (param.starts_with("--") && param.size() > 3 && param.ends_with('=')) param += kEmpty;
  }
  // CLI11 takes its parameters last first.
  std::vector<std::string> reversed(adjusted.rbegin(), adjusted.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    app.exit(e, std::cout, std::cerr);
    return std::nullopt;
  } catch (const CLI::CallForAllHelp& e) {
    app.exit(e, std::cout, std::cerr);
    return std::nullopt;
  } catch (const CLI::CallForVersion& e) {
    app.exit(e, std::cout, std::cerr);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  if (const auto extra = app.remaining(); !extra.empty()) throw UsageError(unknownOption(extra.front(), app));
  if (optionsEnd < params.size()) {
    texts.insert(texts.end(), params.begin() + static_cast<std::ptrdiff_t>(optionsEnd) + 1, params.end());
  }

  if (batchOpt->count() > 0) {
    if (!texts.empty()) {
      throw UsageError("--batch takes every badge from its file; LABEL and VALUE cannot be given with it");
    }
    std::vector<CLI::Option*> badgeOptions = {labelOpt, valueOpt, outputOpt, shadowOpt};
    for (const Field& f : fields) badgeOptions.push_back(f.option);
    for (CLI::Option* option : badgeOptions) {
      if (option->count() > 0) {
        throw UsageError("--batch takes every badge from its file; " + option->get_name() +
                         " cannot be given with it");
      }
    }
    if (batch == kEmpty || batch.empty())
      throw UsageError("--batch needs a file name, or '-' for standard input");
    run.batch = batch;
    return run;
  }

  for (std::string* given : {&label, &value, &run.output}) {
    if (*given == kEmpty) given->clear();
  }
  for (Field& f : fields) {
    if (f.text == kEmpty) f.text.clear();
  }

  // Plain arguments fill, in order, whichever of label and value no option gave.
  auto next = texts.begin();
  std::optional<std::string> givenLabel, givenValue;
  if (labelOpt->count() > 0)
    givenLabel = label;
  else if (next != texts.end())
    givenLabel = *next++;
  if (valueOpt->count() > 0)
    givenValue = value;
  else if (next != texts.end())
    givenValue = *next++;
  if (next != texts.end()) throw UsageError("unexpected argument '" + *next + "'");
  if (!givenLabel || !givenValue)
    throw UsageError("a badge needs a LABEL and a VALUE (or --label and --value)");
  q.label = *givenLabel;
  q.value = *givenValue;
  for (const Field& f : fields) {
    if (f.option->count() > 0) *f.field = f.text;
  }
  if (run.output.empty()) throw UsageError("-o needs a file name, or '-' for standard output");
  return run;
}

}  // namespace emblem
