// The options and the help text through CLI11, generated from the request
// table: a field's option, its metavariable, its help line with the
// accepted values and the default all come from its row. `emblem serve`
// is a second CLI11 app set up and read the same way from the service's
// own table, so both give the same help form and the same suggestions.
//
// CLI11 reports an unknown option as a list of leftovers; emblem takes the
// first and names the nearest known option instead, since a slip of the
// keyboard is the common cause.
//
// Setting up an option costs CLI11 far more than reading one, and a run
// gives few of the table's options, so a badge's run sets up only the
// options its words name; help, the version and a word that names no
// option (whose message suggests the nearest of them all) set up every one.
#include "options.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <deque>
#include <iostream>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "emblemwright/palette.hpp"
#include "request_fields.hpp"
#include "suggest.hpp"

namespace emblem {
namespace {

constexpr const char* kExamples =
    R"(Examples:
  emblem build passing --color brightgreen > build.svg
  emblem coverage 93% --color '#97ca00' -o coverage.svg
  emblem --label release --value v1.4.0 --style flat-square --icon logo.png -o release.svg
  emblem build passing --layout r2 -o exact.svg   # badge_cli's revision 2 drawing
  emblem --batch badges.jsonl                     # one JSON object per line, each with "output"
  emblem serve --listen 127.0.0.1:8080            # badges for README URLs; emblem serve --help

Exit status: 0 success, 1 a failure (reported on standard error), 2 a usage error.)";

constexpr const char* kServeFooter =
    R"(Routes: /badge/LABEL-VALUE-COLOR, /badge/VALUE-COLOR, /badge/LABEL/VALUE[/COLOR], each
with .svg, .png or nothing; /endpoint/NAME and /endpoint?url=URL when allowed; /healthz;
/metrics. docs/serve.md and man emblem describe the query.

Exit status: 0 after a drain, 1 when it cannot listen, 2 a usage error.)";

// CLI11's usage line knows nothing of the two plain texts or of serve.
class Formatter : public CLI::Formatter {
 public:
  explicit Formatter(std::string usage) : usage_(std::move(usage)) { column_width(30); }
  std::string make_usage(const CLI::App*, std::string) const override { return usage_; }

 private:
  std::string usage_;
};

// `text` in lines of at most `width` bytes, broken at blanks.
std::string wrapped(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t lineStart = 0;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > width) {
      out += '\n';
      lineStart = out.size();
    } else if (out.size() > lineStart) {
      out += ' ';
    }
    out += word;
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  }
  return out;
}

std::string helpLine(const Field& field) {
  std::string line(field.help);
  if (field.kind == Kind::style || field.kind == Kind::layout) line += ": " + acceptedValues(field);
  if (field.kind == Kind::number)
    line += ", " + std::to_string(field.least) + " to " + std::to_string(field.most);
  const std::string_view shown = field.defaultValue.empty() ? field.defaultShown : field.defaultValue;
  if (!shown.empty()) line += " (default " + std::string(shown) + ")";
  return line;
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

bool takesValue(const CLI::Option* option) {
  return option != nullptr && option->get_type_size_max() > 0 && option->get_expected_min() > 0;
}

// Parses `params` with `app`. The texts after a bare "--", which ends the
// options, come back whole in `afterOptions`. False when help or the
// version was printed.
bool parseWith(CLI::App& app, const std::vector<std::string>& params,
               std::vector<std::string>& afterOptions) {
  const auto optionsEnd = std::find(params.begin(), params.end(), "--");
  std::vector<std::string> adjusted;
  for (auto it = params.begin(); it != optionsEnd; ++it) {
    const std::string& given = *it;
    // CLI11 gives an option its value even when the next parameter is
    // another option: `--value --color red` would draw "--color". An empty
    // $VAR in a script does exactly that, so it is an error here.
    const auto next = it + 1;
    if (next != optionsEnd && given.starts_with("-") && given.find('=') == std::string::npos &&
        next->size() >= 2 && (*next)[0] == '-' && !((*next)[1] >= '0' && (*next)[1] <= '9') &&
        takesValue(app.get_option_no_throw(given))) {
      throw UsageError(given + " needs a value, not the option " + *next + " (write " + given + "=" + *next +
                       " if that is the value)");
    }
    // CLI11 reads `-o=x.svg` as the file "=x.svg"; it is meant as --output.
    if (given.starts_with("-o=")) {
      adjusted.push_back("--output=" + given.substr(3));
      continue;
    }
    // ... and `--value=` as `--value`, taking the next parameter as its
    // value, the very trap an empty $VAR sets: the empty value is passed
    // as a parameter of its own.
    if (given.starts_with("--") && given.size() > 3 && given.ends_with('=') &&
        takesValue(app.get_option_no_throw(given.substr(0, given.size() - 1)))) {
      adjusted.push_back(given.substr(0, given.size() - 1));
      adjusted.emplace_back();
      continue;
    }
    adjusted.push_back(given);
  }
  // CLI11 takes its parameters last first.
  std::vector<std::string> reversed(adjusted.rbegin(), adjusted.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    app.exit(e, std::cout, std::cerr);
    return false;
  } catch (const CLI::CallForAllHelp& e) {
    app.exit(e, std::cout, std::cerr);
    return false;
  } catch (const CLI::CallForVersion& e) {
    app.exit(e, std::cout, std::cerr);
    return false;
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  if (const auto extra = app.remaining(); !extra.empty()) throw UsageError(unknownOption(extra.front(), app));
  if (optionsEnd != params.end()) afterOptions.assign(optionsEnd + 1, params.end());
  return true;
}

void setUpHelp(CLI::App& app, std::string usage, std::string footer) {
  app.footer(std::move(footer));
  app.allow_extras();
  app.formatter(std::make_shared<Formatter>(std::move(usage)));
  app.set_help_flag("-h,--help", "Print this help and exit");
}

std::optional<Invocation> parseServe(const std::vector<std::string>& params) {
  CLI::App app("emblem serve: badges for README URLs, over HTTP.", "emblem serve");
  setUpHelp(app, "Usage: emblem serve [options]\n", kServeFooter);
  serve::ServeCommand command(app);
  std::vector<std::string> rest;
  if (!parseWith(app, params, rest)) return std::nullopt;
  if (!rest.empty()) throw UsageError("unexpected argument '" + rest.front() + "'");
  Invocation run;
  run.mode = Invocation::Mode::serve;
  run.serve = command.options();
  return run;
}

// The program's options that are not request fields.
constexpr std::string_view kBatchOption = "--batch";
constexpr std::string_view kVerboseOption = "--verbose";

// Which options a badge's run sets up: those its words name, or all of them.
class NamedOptions {
 public:
  // The option words of `params` before a bare "--": `--name` and
  // `--name=value` by their name, `-x`, `-xVALUE` and `-x=VALUE` by their
  // letter. "-" alone is a text.
  explicit NamedOptions(const std::vector<std::string>& params) {
    for (const std::string& word : params) {
      if (word == "--") break;
      if (word.size() < 2 || word[0] != '-') continue;
      if (word[1] == '-') {
        const std::string_view bare = std::string_view(word).substr(0, word.find('='));
        if (bare == "--help" || bare == "--version" || !isKnown(bare, 0)) {
          all_ = true;
          return;
        }
        longNames_.push_back(bare);
      } else {
        if (word[1] == 'h' || !isKnown({}, word[1])) {
          all_ = true;
          return;
        }
        shortNames_ += word[1];
      }
    }
  }

  bool all() const noexcept { return all_; }

  // Whether the option spelt `spelling`, or `-shortName`, is to be set up.
  bool names(std::string_view spelling, char shortName = 0) const noexcept {
    if (all_) return true;
    if (shortName != 0 && shortNames_.find(shortName) != std::string::npos) return true;
    return std::find(longNames_.begin(), longNames_.end(), spelling) != longNames_.end();
  }

 private:
  static bool isKnown(std::string_view spelling, char shortName) {
    if (shortName == 0 && (spelling == kBatchOption || spelling == kVerboseOption)) return true;
    for (const Field& field : requestFields()) {
      if ((field.frontEnds & kCommandLine) == 0) continue;
      if (shortName != 0 ? field.shortName == shortName : optionSpelling(field) == spelling) return true;
    }
    return false;
  }

  bool all_ = false;
  std::vector<std::string_view> longNames_;  // into the words, which outlive the parse
  std::string shortNames_;
};

// Where a field's option leaves what it was given.
struct Given {
  const Field* field;
  CLI::Option* option = nullptr;
  std::string text{};
  std::vector<std::string> list{};
};

}  // namespace

std::string commandLineMessage(const UsageError& error) {
  switch (error.problem()) {
    case UsageError::Problem::badValue:
      return "invalid " + optionSpelling(*error.field()) + " '" + error.given() + "': expected " +
             error.accepted();
    case UsageError::Problem::nothingToDraw:
      return "the label and the value are both empty: a badge needs at least one";
    case UsageError::Problem::other: break;
  }
  return error.what();
}

namespace {

std::optional<Invocation> parseBadge(const std::vector<std::string>& params, const NamedOptions& named) {
  CLI::App app("emblem: status badges as SVG documents.", "emblem");
  if (named.all()) {
    setUpHelp(app,
              "Usage: emblem LABEL VALUE [options]\n"
              "       emblem --from-json FILE|- [options]\n"
              "       emblem --batch FILE|-\n"
              "       emblem serve [options]\n",
              wrapped("Colours: " + std::string(emblemwright::kColorHelp) + ".", 80) + "\n\n" + kExamples);
    app.set_version_flag("--version", "emblem " EMBLEM_VERSION, "Print the version and exit");
  } else {
    app.allow_extras();
  }

  Invocation run;
  std::vector<std::string> texts;
  app.add_option("TEXTS", texts, "LABEL and VALUE: the left and right texts");
  // A deque: CLI11 keeps the addresses of the texts it fills.
  std::deque<Given> given;
  for (const Field& field : requestFields()) {
    if ((field.frontEnds & kCommandLine) == 0) continue;
    std::string names = optionSpelling(field);
    if (!named.names(names, field.shortName)) continue;
    Given& g = given.emplace_back(Given{&field});
    if (field.shortName != 0) names = std::string{'-', field.shortName} + "," + names;
    const std::string help = helpLine(field);
    if (field.kind == Kind::flag) {
      g.option = app.add_flag(names, help);
    } else if (field.kind == Kind::link) {
      g.option = app.add_option(names, g.list, help)
                     ->expected(1)
                     ->allow_extra_args(false)
                     ->take_all()
                     ->type_name(std::string(metavarOf(field)));
    } else {
      g.option = app.add_option(names, g.text, help)->type_name(std::string(metavarOf(field)));
    }
  }
  std::string batch;
  CLI::Option* batchOpt = nullptr;
  if (named.names(kBatchOption)) {
    batchOpt = app.add_option(std::string(kBatchOption), batch,
                              "Render every badge of a JSON Lines FILE ('-': standard input)")
                   ->type_name("FILE");
  }
  if (named.names(kVerboseOption)) {
    app.add_flag(std::string(kVerboseOption), run.verbose,
                 "Report a failure with the place that raised it, in two lines");
  }

  std::vector<std::string> afterOptions;
  if (!parseWith(app, params, afterOptions)) return std::nullopt;
  texts.insert(texts.end(), afterOptions.begin(), afterOptions.end());

  if (batchOpt != nullptr && batchOpt->count() > 0) {
    if (!texts.empty()) {
      throw UsageError("--batch takes every badge from its file; LABEL and VALUE cannot be given with it");
    }
    for (const Given& g : given) {
      if (g.option->count() > 0) {
        throw UsageError("--batch takes every badge from its file; " + g.option->get_name() +
                         " cannot be given with it");
      }
    }
    if (batch.empty()) throw UsageError("--batch needs a file name, or '-' for standard input");
    run.mode = Invocation::Mode::batch;
    run.batch = batch;
    return run;
  }

  BadgeRequest& q = run.request;
  bool hasLabel = false, hasValue = false;
  for (const Given& g : given) {
    if (g.option->count() == 0) continue;
    std::visit(
        [&](auto member) {
          auto& slot = q.*member;
          using Kept = std::remove_cvref_t<decltype(slot)>;
          if constexpr (std::is_same_v<Kept, std::optional<bool>>) {
            slot = true;
          } else if constexpr (std::is_same_v<Kept, std::vector<std::string>>) {
            slot = g.list;
          } else {
            slot = g.text;
          }
        },
        g.field->slot);
    if (g.field->slot == Slot(&BadgeRequest::label)) hasLabel = true;
    if (g.field->slot == Slot(&BadgeRequest::value)) hasValue = true;
    run.given.push_back(g.field);
  }
  // Plain arguments fill, in order, whichever of label and value no option gave.
  auto next = texts.begin();
  if (!hasLabel && next != texts.end()) {
    q.label = *next++;
    hasLabel = true;
    run.given.push_back(fieldNamed("label"));
  }
  if (!hasValue && next != texts.end()) {
    q.value = *next++;
    hasValue = true;
    run.given.push_back(fieldNamed("value"));
  }
  if (next != texts.end()) throw UsageError("unexpected argument '" + *next + "'");
  // A document gives the texts the command line leaves out.
  if ((!hasLabel || !hasValue) && !q.from_json)
    throw UsageError("a badge needs a LABEL and a VALUE (or --label and --value, or --from-json)");
  return run;
}

}  // namespace

std::optional<Invocation> parseArguments(const std::vector<std::string>& params) {
  if (!params.empty() && params.front() == "serve")
    return parseServe(std::vector<std::string>(params.begin() + 1, params.end()));
  return parseBadge(params, NamedOptions(params));
}

}  // namespace emblem
