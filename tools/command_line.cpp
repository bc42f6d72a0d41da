/*
 * Turns the words of a command line into an invocation: an action, a command, its filled options
 * and any help text. parse_invocation first scans for --from or --to, because a span changes which
 * positionals series has, then builds a command_line, whose constructor binds CLI11 options to its
 * own members. prepare rewrites the few arguments that CLI11 would misread, CLI11 checks and
 * stores the values, and the finish_ methods read the times last, once the time scale is known.
 * CLI11's errors end in refuse, which rethrows them as input_error in the tool's own words.
 * CLI11's callbacks hold the address of the command_line and of its members, so the object must
 * stay where it was built.
 */
#include "command_line.hpp"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "common.hpp"
#include "errors.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

// The engine's domain and scales as the help states them.
const orvadel_limits& domain() {
  // Filled by one call of the engine at first use and kept for the life of the process, so the
  // reference returned stays valid and the help, the messages and the checks quote the same
  // limits.
  static const orvadel_limits limits = [] {
    orvadel_limits l{};
    orvadel_limits_get(&l);
    return l;
  }();
  return limits;
}

// Fifteen significant digits drop trailing zeros and the noise of binary fractions: 0.9 prints as
// 0.9, not 0.90000000000000002. The longest result (sign, 15 digits, point, exponent) is 22
// characters, so 32 hold it with its final null.
std::string shortest(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// Both ends are printed with square brackets, as included in the range, and come from the engine's
// limits rather than from numbers written here.
std::string height_range() {
  return "[" + shortest(domain().min_height) + ", " + shortest(domain().max_height) + "]";
}

// Asks the engine for its scales by index, so a scale added there appears in the help without a
// change here. The result, names joined with |, serves as the type name of --scale.
std::string scale_choices() {
  std::string names;
  for (int k = 0; k < orvadel_scale_count(); ++k) {
    std::string name = orvadel_scale_name(k);
    // std::tolower is undefined for a negative char, hence the step through unsigned char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names += (k > 0 ? "|" : "") + name;
  }
  return names;
}

std::string time_text() {
  return "Times: YYYY-MM-DD[THH:MM[:SS[.fff]]] (a space may stand for the T; a bare date is "
         "its 0h) on the --scale, from " +
         std::to_string(domain().first_year) + " through " + std::to_string(domain().last_year) +
         "; 23:59:60 is a second of UTC days that end with a leap second.  UTC times may carry "
         "a zone (2026-11-17T13:50:23Z, +01:00) or be Unix seconds (@1735689600); GPS times "
         "may be a GPS week and its seconds (2347:345600, the week from 1980-01-06).  Without "
         "--scale, such times name the run's scale (default gps), and all must name the same.";
}

// ---- the help's layout ---------------------------------------------------------------------

constexpr std::size_t help_width = 88;
// Given to CLI11 as the width of the column of names and taken off help_width for the text beside
// it: 88 - 30 leaves 58 characters for a description.
constexpr std::size_t name_column = 30;

// text with each of its lines broken between words to at most `width` characters (a
// word longer than that stands alone); the spaces that indent a line are kept.
std::string wrap(const std::string& text, std::size_t width) {
  // Fills each line greedily, word by word. A final newline in the text is lost, since getline
  // does not report an empty last line; callers that need one add it themselves. Runs of blanks
  // between words shrink to one.
  std::string out;
  std::istringstream lines(text);
  std::string line;
  for (bool first = true; std::getline(lines, line); first = false) {
    if (!first) out += '\n';
    const std::size_t indent = line.find_first_not_of(' ');
    // A line that is empty or all blanks adds nothing of its own, but its newline is already
    // written, so a blank line in the text stays a blank line.
    if (indent == std::string::npos) continue;
    std::istringstream words(line.substr(indent));
    std::string word, current(indent, ' ');
    bool empty = true;
    while (words >> word) {
      // The 1 is the space before the word. At width 58, a line of 50 characters still takes a
      // word of 7 (50 + 1 + 7 = 58), while a word of 8 starts a new line. Testing empty first lets
      // an overlong word stand alone instead of leaving a blank line before it.
      if (!empty && current.size() + 1 + word.size() > width) {
        out += current + '\n';
        // The indent goes with the cleared text: only the first piece of a broken line keeps it,
        // and the pieces after it start at the left margin.
        current.clear();
        empty = true;
      }
      current += (empty ? "" : " ") + word;
      empty = false;
    }
    // The last piece is written without a newline; the next pass of the outer loop adds one if
    // another line follows.
    out += current;
  }
  return out;
}

// CLI11's formatter, with descriptions broken to the width of a terminal, the values of
// an option named as it takes them ("--bbox SOUTH WEST NORTH EAST", "--at TIME ..."),
// and what an option needs and excludes said after its description.
class help_formatter : public CLI::Formatter {
 public:
  // Usage lines say COMMAND where CLI11 would say SUBCOMMAND, the word the tool's own messages
  // use.
  help_formatter() {
    column_width(name_column);
    label("Usage", "Usage");
    label("SUBCOMMAND", "COMMAND");
  }

  // The line of a command in the program's help.
  void summary(const CLI::App* command, std::string text) { summaries_[command] = std::move(text); }

  // A command with a registered summary shows that short line in the program's list and keeps its
  // long description for its own help. One without a summary, such as help, shows its description
  // in both places.
  std::string make_subcommand(const CLI::App* sub) const override {
    std::stringstream out;
    const auto it = summaries_.find(sub);
    CLI::detail::format_help(out, sub->get_name(),
                             it == summaries_.end() ? sub->get_description() : it->second,
                             get_column_width());
    return out.str();
  }

  std::string make_option_opts(const CLI::Option* opt) const override {
    // A flag takes no value and a positional is already shown by its name, so neither gets
    // anything after it.
    if (opt->get_items_expected_max() == 0 || opt->get_positional()) return {};
    std::string s = " " + opt->get_type_name();
    // TakeAll marks the options made by values(), which may be repeated; the dots tell the reader
    // so.
    if (opt->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll) s += " ...";
    return s;
  }

  // Builds the rules from what was declared to CLI11, so the help follows the needs and excludes
  // calls by itself. For --from of points the text ends in "(needs --to; not with --at)".
  std::string make_option_desc(const CLI::Option* opt) const override {
    std::string desc = opt->get_description();
    const auto names = [](const std::set<CLI::Option*>& set) {
      std::string s;
      for (const CLI::Option* o : set) s += (s.empty() ? "" : ", ") + o->get_name();
      return s;
    };
    std::string rules;
    const auto add = [&rules](const std::string& rule) {
      rules += (rules.empty() ? "" : "; ") + rule;
    };
    // Positionals are left out here because CLI11's usage line already sets the required ones
    // apart from the optional ones, which it puts in brackets.
    if (opt->get_required() && opt->nonpositional()) add("required");
    if (!opt->get_needs().empty()) add("needs " + names(opt->get_needs()));
    if (!opt->get_excludes().empty()) add("not with " + names(opt->get_excludes()));
    if (!rules.empty()) desc += " (" + rules + ")";
    return wrap(desc, help_width - name_column);
  }

  std::string make_description(const CLI::App* app) const override {
    const std::string d = app->get_description();
    // wrap gives no final newline, so one is added here. An empty description must give an empty
    // string, or the help would gain a blank line for nothing.
    return d.empty() ? std::string() : wrap(d, help_width) + "\n";
  }

  std::string make_footer(const CLI::App* app) const override {
    const std::string f = app->get_footer();
    return f.empty() ? std::string() : wrap(f, help_width) + "\n";
  }

  // The usage line first, then the description.
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    // Sub is the mode in which CLI11 prints a command inside the help of its parent; that form
    // keeps CLI11's own layout.
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    std::string text = make_usage(app, name) + "\n" + make_description(app) +
                       make_positionals(app) + make_groups(app, mode) +
                       make_subcommands(app, mode) + "\n" + make_footer(app);
    // One blank line between the sections.
    for (std::size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  }

 private:
  // Keys are the addresses of commands owned by the application and serve only for lookup.
  std::map<const CLI::App*, std::string> summaries_;
};

// ---- the arguments as CLI11 is given them --------------------------------------------------

bool looks_numeric(const std::string& text) {
  // Looks only at the start: "-5", "-.5" and "-1e3" pass, "-", "-." and "-x" do not. "-5abc"
  // passes too and is left for the reader of that value to judge. Text without a minus gives
  // false, since only an argument that begins with one could be mistaken for an option.
  if (text.size() < 2 || text[0] != '-') return false;
  const unsigned char c = static_cast<unsigned char>(text[1]);
  return std::isdigit(c) ||
         (c == '.' && text.size() > 2 && std::isdigit(static_cast<unsigned char>(text[2])));
}

// A lone "-" is not an option, so it can stand for standard input, and negative numbers are
// values. "--" does count as one, which is why extras() takes it out before its result is tested
// with this function.
bool option_like(const std::string& text) {
  return text.size() > 1 && text[0] == '-' && !looks_numeric(text);
}

// "--step=5" names --step.
std::string option_name_of(const std::string& token) {
  // Without an = sign, find gives npos and substr returns the whole token. Short options come back
  // unchanged, as the cut at = belongs to the long form only.
  return token.rfind("--", 0) == 0 ? token.substr(0, token.find('=')) : token;
}

// The arguments as CLI11 (2.1) is given them.  CLI11 reads "-0.5" and "-1e3" as values,
// since it has no option "-0" or "-1", but takes "-.5" for the unknown short option
// "-.": such a number is given as a stand-in that CLI11 reads as a value (a minus, a
// digit, then a mark found in no argument), which every option turns back into its own
// text before it reads it.  And CLI11 reads "--name=" (an empty value) as "--name"
// followed by the next argument as its value: it is given as "--name" and "" so that
// the empty value is refused.  After "--" every argument is a value, as CLI11 has it.
struct prepared_args {
  // In the order of the command line; parse() reverses them when it hands them to CLI11.
  std::vector<std::string> args;
  std::map<std::string, std::string> restore;  // the stand-in back to "-.5"
};

// takes_value tells whether a name such as "--step" is an option with a value in some command. It
// has to be asked across the commands because this runs before CLI11 has found which command is
// meant.
prepared_args prepare(const std::vector<std::string>& args,
                      const std::function<bool(const std::string&)>& takes_value) {
  prepared_args p;
  std::set<std::string> given(args.begin(), args.end());
  bool values_only = false;
  for (const std::string& a : args) {
    // Behind "--" nothing is rewritten: CLI11 no longer looks for options there, so "-.5" needs no
    // replacement and "--name=" is plain text.
    if (values_only) {
      p.args.push_back(a);
      continue;
    }
    // The "--" itself falls through the tests below and is passed on, since CLI11 must see it too.
    if (a == "--") values_only = true;
    if (a.size() > 2 && a[0] == '-' && a[1] == '.' && looks_numeric(a)) {
      // The map's size numbers the replacements: in "series 2009-04-13 -.5 -.5" the two values end
      // in 0 and 1, so each keeps its own entry. The loop lengthens the text until it equals none
      // of the arguments given, or restoring would change a value the user typed.
      std::string stand_in = "-0\x1f" + std::to_string(p.restore.size());
      while (given.count(stand_in)) stand_in += '\x1f';
      // The map copies the text as its key before the next line moves it into the list; the other
      // way round, the key would be taken from a moved-from string.
      p.restore[stand_in] = a;
      p.args.push_back(std::move(stand_in));
      continue;
    }
    // Matches only when the single = is the last character and at least one letter of a name
    // precedes it. "--step=" is split; "--co=NAME=" is not, because its first = is not its last,
    // and there the value is "NAME=".
    if (a.size() > 3 && a.rfind("--", 0) == 0 && a.back() == '=' && a.find('=') == a.size() - 1) {
      const std::string name = a.substr(0, a.size() - 1);
      // A flag or an unknown name is passed on as typed, since adding an empty value to it would
      // create an argument the user never gave.
      if (takes_value(name)) {
        p.args.push_back(name);
        p.args.emplace_back();
        continue;
      }
    }
    p.args.push_back(a);
  }
  return p;
}

// ---- options bound to typed values ---------------------------------------------------------

// A reader turns the text of a value into its value, or throws input_error with the
// tool's message, which names the option and quotes the text.
template <class T>
using reader = std::function<T(const std::string&)>;

// A CLI11 validator from a reader: it refuses what the reader refuses, with the reader's
// message.  Every validator of the tool words its message whole; CLI11's "NAME: " before
// it is taken off where the parse fails.
template <class T>
CLI::Validator refusing(reader<T> read) {
  // Runs the reader for its refusal alone and drops the value; the option's callback reads the
  // text a second time to store it. Refusing at this stage makes CLI11 raise a ValidationError,
  // which refuse() knows how to word.
  return CLI::Validator(
      [read](std::string& text) -> std::string {
        try {
          read(text);
        } catch (const input_error& e) {
          // CLI11 takes an empty string as acceptance, so a reader's message must not be empty.
          return e.what();
        }
        return {};
      },
      "");
}

// Joins the names as they stand, with the separator only between them: csv, json and table with
// "|" give "csv|json|table". An empty list gives an empty string.
std::string quoted_list(const std::vector<std::string>& names, const char* separator) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : separator) + n;
  return s;
}

// The parsed command line: CLI11's application, the options each command's options are
// bound to, and the texts that are read once the time scale is known.
class command_line {
 public:
  // span: whether the line gives series --from or --to, so that its positionals are
  // LAT LON rather than DATE LAT LON.
  explicit command_line(bool span) : span_(span) {
    // Set before any command is added, because a CLI11 subcommand copies its parent's formatter at
    // the moment it is created.
    app_.formatter(formatter_);
    app_.description(
        "Solid Earth tide displacement (IERS Conventions 2003, chapter 7) of stations and "
        "grids.\nLatitude and longitude are geodetic degrees (GRS80), north and east "
        "positive; heights are ellipsoidal metres within " +
        height_range() + "; displacements are metres.");
    app_.footer(
        "Run 'orvadel COMMAND --help' for the options of a command.\n\nExit status: 0 on "
        "success, 1 when an output cannot be written or a resource is missing, 2 on bad "
        "input (with a message on standard error).");
    app_.set_help_flag("-h,--help", "this help");
    // With the override disabled, a value attached to the flag, as in "--version=2", is refused
    // instead of being read as on or off.
    app_.add_flag("--version", version_, "the release of the tool")->disable_flag_override();
    // At most one command: after it, the names of the others are values (a station file
    // called "grid").
    app_.require_subcommand(0, 1);
    // The order of these calls is the order of the commands in the program's help. Each also sets
    // its pointer (series_ and so on), and commands() reads the five of them, so they must run
    // before parse().
    add_series();
    add_point();
    add_points();
    add_grid();
    add_eop();
    // help is a command for CLI11 but not one of commands(): given_command() gives nullptr for it,
    // so parse() and refuse_extras() treat it separately.
    help_ = app_.add_subcommand("help", "the help of the program or of a command");
    help_->group("Commands");
    help_->set_help_flag("-h,--help", "this help");
    // COMMAND is not required. Left out, topic_ stays empty, and parse() then gives the help of
    // the whole program.
    value(
        help_, "COMMAND", topic_, [this](const std::string& t) { return check_command(t); },
        "COMMAND", "the command whose help to print");
  }

  // Returns a complete invocation or throws input_error; no CLI11 ParseError leaves it. The
  // application keeps what it has parsed, so one command_line serves one command line.
  invocation parse(const std::vector<std::string>& args) {
    // The command is not known yet, so a name counts as taking a value if any of the five commands
    // has such an option.
    const prepared_args p = prepare(args, [this](const std::string& name) {
      for (const CLI::App* c : commands()) {
        const CLI::Option* o = find_option(c, name);
        if (o && o->get_items_expected_max() > 0) return true;
      }
      return false;
    });
    // Must be set before the parse: the restorer of each option looks into this map while CLI11
    // checks the values.
    restore_ = p.restore;
    try {
      // CLI11's parse of a vector expects the arguments last to first, as it takes them from the
      // back: {"point", "TIME"} is handed over as {"TIME", "point"}.
      app_.parse(std::vector<std::string>(p.args.rbegin(), p.args.rend()));
    } catch (const CLI::CallForHelp&) {
      // CallForHelp derives from ParseError, so its handler has to stand first or the general one
      // would catch it. Without a command this gives the program's help.
      return help_of(given_command());
    } catch (const CLI::ParseError& e) {
      // --help wins over every other mistake on the line.
      if (app_.get_help_ptr()->count() > 0) return help_of(nullptr);
      // The help pointer is not null here, since add_command sets a help flag on each of the
      // commands that given_command() can return.
      if (const CLI::App* c = given_command(); c && c->get_help_ptr()->count() > 0) {
        return help_of(c);
      }
      // Passes the rewritten arguments, not the user's, because CLI11 counted values against
      // those. refuse never returns, so the code below runs only after a successful parse.
      refuse(e, p.args);
    }
    invocation r;
    // Comes before the commands, so --version decides the action even when a command stands on the
    // same line, and that command's times are never read.
    if (version_) {
      r.what = invocation::action::version;
      return r;
    }
    if (help_->parsed()) {
      r.what = invocation::action::help;
      r.command = topic_;
      // check_command has already accepted topic_, so get_subcommand finds it; for an unknown name
      // it would throw an error of its own.
      r.help = help_text_of(topic_.empty() ? nullptr : app_.get_subcommand(topic_));
      return r;
    }
    const CLI::App* c = given_command();
    // The application accepts a line without a command (require_subcommand(0, 1)) so that
    // --version can stand alone; the missing command is therefore refused here, after that case.
    if (!c) {
      throw input_error("a command is needed: series, point, points or grid; see 'orvadel --help'");
    }
    r.command = c->get_name();
    // c is one of the five pointers, so exactly one of these lines applies and options receives
    // the structure of that command. The finish_ methods may still throw input_error, for times
    // and for grid values that CLI11 could not judge.
    if (c == series_) r.options = finish_series();
    if (c == point_) r.options = finish_point();
    if (c == points_) r.options = finish_points();
    if (c == grid_) r.options = finish_grid();
    if (c == eop_) r.options = finish_eop();
    return r;
  }

  std::string help_text_of(const CLI::App* command) const {
    // The program's help goes straight to the formatter because App::help() hands over to
    // whichever subcommand was parsed: after "orvadel help" it would print the help of the help
    // command instead.
    return command ? command->help("orvadel")
                   : app_.get_formatter()->make_help(&app_, "orvadel", CLI::AppFormatMode::Normal);
  }

 private:
  // Times stay as text until the scale is settled, since the same text means another instant in
  // another scale. An unset from or to tells "not given" apart from an empty text.
  struct instant_texts {
    std::vector<std::string> at;
    std::optional<std::string> from, to;
  };

  // ---- defining options ----

  // The stand-in of a number such as "-.5" turned back into its text.
  CLI::Validator restorer() const {
    // Captures this, not a copy of the map: validators are built in the constructor, when restore_
    // is still empty, and look into it only during the parse.
    return CLI::Validator(
        [this](std::string& text) -> std::string {
          const auto it = restore_.find(text);
          if (it != restore_.end()) text = it->second;
          return {};
        },
        "");
  }

  // Refuses an empty value, and an option where a value belongs ("--step --height 1").
  static CLI::Validator present(const std::string& name, const std::string& type, int count) {
    // The wording is fixed when the option is defined; at parse time only the ending is added.
    // "--step --height 1" gives "--step needs a value (DURATION), not the option" and the quoted
    // --height.
    const std::string needs = needs_text(name, type, count);
    return CLI::Validator(
        [needs](std::string& v) -> std::string {
          if (v.empty()) return needs + ", not an empty one";
          // Negative numbers pass, because option_like leaves them out, and so does a lone "-".
          if (option_like(v)) return needs + ", not the option " + quote(v);
          return {};
        },
        "");
  }

  // Gives "--step needs a value (DURATION)" for one value and "--bbox needs 4 values: SOUTH WEST
  // NORTH EAST" for several. present() and refuse_mismatch() share it so that the same mistake
  // reads the same wherever it is found.
  static std::string needs_text(const std::string& name, const std::string& type, int count) {
    return name + " needs " +
           (count == 1 ? "a value (" + type + ")" : std::to_string(count) + " values: " + type);
  }

  // An option (or a positional, for a name without dashes) of one value, read into
  // target by `read`; given at most once.
  template <class T, class R>
  CLI::Option* value(CLI::App* app, const std::string& names, T& target, R read,
                     const std::string& type, const std::string& description) {
    using value_type = decltype(read(std::string()));
    // The reader's own result type is used, not T, so a target may be a std::optional<double>
    // while its reader returns a double.
    const reader<value_type> r = read;
    CLI::Option* o = app->add_option(
        names,
        [&target, r](const CLI::results_t& results) {
          // Runs after the checks have passed, so the reader accepts the text here as well. target
          // is held by reference and must outlive the application; the targets are members of this
          // class.
          target = r(results.front());
          return true;
        },
        description);
    // With Throw a second occurrence raises ArgumentMismatch, which refuse_mismatch() words as
    // "given more than once". expected(1) also ensures that results.front() exists.
    o->type_name(type)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    // Positionals are exempt: after "--" a value that looks like an option is legitimate there,
    // such as a file called "-odd.csv".
    if (o->nonpositional()) o->check(present(o->get_name(), type, 1));
    o->check(refusing(r));
    // check() appends to the list of validators while transform() inserts at its front, so the
    // restorer runs first although it is added last. The checks and their messages then see "-.5"
    // as typed.
    o->transform(restorer());  // first of all
    return o;
  }

  // A repeatable option of one value each time.
  template <class T>
  CLI::Option* values(CLI::App* app, const std::string& names, std::vector<T>& target,
                      reader<T> read, const std::string& type, const std::string& description) {
    // Works like value(), except that CLI11 calls back once with the values of all occurrences,
    // which are added in the order given: "--at A --at B" appends A, then B. Duplicates are kept.
    CLI::Option* o = app->add_option(
        names,
        [&target, read](const CLI::results_t& results) {
          for (const std::string& text : results) target.push_back(read(text));
          return true;
        },
        description);
    // TakeAll permits repetition, while expected(1) keeps each occurrence to one value, so that a
    // positional after "--at TIME" is not swallowed. refuse_mismatch() uses the policy to leave
    // these options out of its test for repeats.
    o->type_name(type)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    o->check(present(o->get_name(), type, 1))->check(refusing(read));
    o->transform(restorer());
    return o;
  }

  // An option of one of a few names, bound to its enumeration by CLI11's transformer.
  template <class E>
  CLI::Option* choice(CLI::App* app, const std::string& name, E& target,
                      const std::vector<std::pair<std::string, E>>& choices,
                      const std::string& description) {
    // The names are copied in the order of the choices; that order shows in the type ("neu|xyz")
    // and in the message that lists them.
    std::vector<std::string> names;
    for (const auto& c : choices) names.push_back(c.first);
    const std::string type = quoted_list(names, "|");
    CLI::Option* o = app->add_option(name, target, description);
    o->type_name(type)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    // CLI11 runs the last transform given first.  The name is checked before CLI11's
    // transformer maps it, since that would also take the number of an enumerator
    // ("--frame 1").
    o->transform(CLI::CheckedTransformer(choices).description(""));
    // Compares exactly, so another spelling or case, such as "NEU", is refused. name and names are
    // captured by value because the validator outlives this call.
    o->transform(CLI::Validator(
        [name, names](std::string& text) -> std::string {
          for (const std::string& n : names) {
            if (text == n) return {};
          }
          return name + " " + quote(text) + " is not one of " + quoted_list(names, ", ");
        },
        ""));
    // Inserted ahead of the test of names, so that "--frame --height 1" is told as a missing value
    // and not as an unknown frame. The running order is the reverse of these calls: restorer,
    // present, names, transformer.
    o->transform(present(name, type, 1));
    o->transform(restorer());
    return o;
  }

  static CLI::Option* flag(CLI::App* app, const std::string& names, bool& target,
                           const std::string& description) {
    // "--quiet=no" is refused rather than turning the flag off, and a flag given twice is a
    // mistake as for other single options.
    return app->add_flag(names, target, description)
        ->disable_flag_override()
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }

  // The reader for texts taken as typed: paths and names, and times that cannot be read before the
  // scale is known. It refuses nothing itself.
  static std::string identity(const std::string& text) { return text; }

  // The time scale and the leap seconds of the times given and printed, and the warnings.
  void add_time_settings(CLI::App* app, tide_settings& s, const std::string& group) {
    // What lands in s.scale is not final: settle_scale() replaces it with the scale that the
    // option or the forms of the times decide.
    value(app, "--scale", s.scale, parse_scale, scale_choices(),
          "the time scale of every time given and printed (default gps)")
        ->group(group);
    value(app, "--leap-seconds", s.leap_seconds, identity, "FILE",
          "a leap-seconds.list (IERS/IETF format); default: the environment variable "
          "ORVADEL_LEAP_SECONDS when set and not empty, else the newer of the engine's "
          "built-in table and /usr/share/zoneinfo/leap-seconds.list")
        ->group(group);
    flag(app, "-q,--quiet", s.quiet,
         "no warning about instants past the leap-second table's expiry or interpolated from "
         "predicted Earth orientation")
        ->group(group);
  }

  // The options of every command that computes: the bodies, the time scale and the
  // leap seconds.
  void add_settings(CLI::App* app, tide_settings& s) {
    // add_station() repeats this heading word for word; the two must agree, or --station would be
    // printed under a group of its own.
    const std::string group = "Model and time scale";
    choice(app, "--system", s.system,
           {{"tide-free", ORVADEL_TIDE_FREE}, {"mean-tide", ORVADEL_MEAN_TIDE}},
           "the tide system: tide-free (default), the displacement the model gives, or "
           "mean-tide, from the mean-tide position (the permanent tide taken out)")
        ->group(group);
    choice(app, "--ephemeris", s.ephemeris,
           {{"series", ORVADEL_EPHEMERIS_SERIES}, {"precise", ORVADEL_EPHEMERIS_PRECISE}},
           "the Sun and the Moon: the built-in low-precision series (default), or ERFA's "
           "(IAU 2006/2000A Earth orientation, no polar motion), some 600 times slower; the "
           "two tides differ by up to about 1.4 mm")
        ->group(group);
    value(app, "--dut1", s.dut1, parse_dut1, "SECONDS",
          "UT1 - UTC for --ephemeris precise, within (-" + shortest(domain().max_abs_dut1) + ", " +
              shortest(domain().max_abs_dut1) +
              ") (IERS Bulletin A; default 0); the series ignores it")
        ->group(group);
    add_time_settings(app, s, group);
    value(app, "--blq", s.blq, identity, "FILE",
          "ocean-loading coefficients of the stations (a BLQ file of the loading services), "
          "matched by name; adds ocean loading to the components")
        ->group(group);
    value(app, "--eop", s.eop, identity, "FILE",
          "IERS Earth orientation (finals2000A or EOP 14/20 C04): the pole of the pole tide, "
          "and UT1 and polar motion for --ephemeris precise in place of --dut1")
        ->group(group);
    // CLI11 runs each() as one more validator, behind the checks, so components_given becomes true
    // only for a list that was accepted. The flag tells a list given by the user from the default.
    value(app, "--components", s.components, parse_components, "LIST",
          "the displacements summed, a comma-separated list of solid, ocean and pole "
          "(default solid, and ocean with --blq)")
        ->group(group)
        ->each([&s](const std::string&) { s.components_given = true; });
  }

  // Kept apart from add_settings() because only the commands for a single station, series and
  // point, have --station; points and grid take the other settings without it.
  void add_station(CLI::App* app, tide_settings& s) {
    value(app, "--station", s.station, identity, "NAME",
          "the station's name in the --blq file (default: the file's only station)")
        ->group("Model and time scale");
  }

  CLI::App* add_command(const std::string& name, const std::string& summary,
                        const std::string& description, const std::string& footer) {
    // The returned pointer belongs to app_. The summary goes to the shared formatter for the
    // program's list, while description and footer show in the command's own help.
    CLI::App* c = app_.add_subcommand(name, description);
    c->group("Commands");
    c->set_help_flag("-h,--help", "this help");
    formatter_->summary(c, summary);
    c->footer(footer);
    return c;
  }

  CLI::Option* frame(CLI::App* app, orvadel_frame& target) {
    return choice(app, "--frame", target, {{"neu", ORVADEL_FRAME_NEU}, {"xyz", ORVADEL_FRAME_XYZ}},
                  "local north, east, up (default) or Earth-fixed x, y, z");
  }

  CLI::Option* format(CLI::App* app, output_format& target, const std::string& description) {
    return choice(app, "--format", target,
                  {{"csv", output_format::csv},
                   {"json", output_format::json},
                   {"table", output_format::table}},
                  description);
  }

  // These wrappers give the parsing functions the one-argument form that value() calls, and fix
  // the name that an error message will show.
  static double latitude(const std::string& text) { return parse_latitude(text); }
  static double longitude(const std::string& text) { return parse_number(text, "longitude"); }
  static double height(const std::string& text) { return parse_height(text); }
  static double step(const std::string& text) { return parse_duration(text, "--step"); }
  static civil_date day(const std::string& text) { return parse_date(text, ""); }
  // A tab can be given as the word tab, which needs no quoting in a shell, or as the character
  // itself; the result is one character in either case.
  static char delimiter(const std::string& text) {
    if (text == "," || text == ";") return text[0];
    if (text == "tab" || text == "\t") return '\t';
    throw input_error("--delimiter " + quote(text) + " is not one of ',', ';', tab");
  }

  void add_series() {
    series_ = add_command(
        "series", "one station over a day (or --from/--to), at steps",
        "The tide at one station.  One DATE at the default step gives the day's 1441 "
        "samples, one a minute from 0h through 24h: seconds since 0h and the three "
        "components.  A span (--from, --to; a bare --to date means its 24:00) or any other "
        "step gives each instant once, with its time (ISO 8601) in the first column.\n"
        "With a span: orvadel series --from DATE|TIME --to DATE|TIME LAT LON [OPTIONS]",
        time_text() + "\nNegative coordinates are values: series 2009-04-13 -33.9 -75");
    series_options& o = series_values_;
    // --from and --to are kept as text: how they read depends on the scale and, for a bare date,
    // on which end of the span they are.
    CLI::Option* from = value(series_, "--from", series_texts_.from, identity, "DATE|TIME",
                              "the first instant of a span");
    CLI::Option* to = value(series_, "--to", series_texts_.to, identity, "DATE|TIME",
                            "the last instant of a span (a bare date: its 24:00)");
    // needs works in one direction only, so it is stated twice. finish_series() relies on this
    // pair: once the parse has succeeded, a span has both texts.
    from->needs(to);
    to->needs(from);
    value(series_, "--step", o.step, step, "DURATION",
          "between samples, with its unit: 1s, 30s, 5min, 1h, 1d (default 1min)");
    value(series_, "--height", o.height, height, "METRES",
          "ellipsoidal height, within " + height_range() + " (default 0)");
    frame(series_, o.settings.frame);
    format(series_, o.format,
           "csv (default) and json give every number exactly, in metres; table gives aligned "
           "columns in millimetres");
    value(series_, "--plot", o.plot, identity, "FILE.svg",
          "also write a plot of the three components");
    add_settings(series_, o.settings);
    add_station(series_, o.settings);
    // The positionals last: CLI11 checks the values in the order of definition, and a
    // mistake in an option (such as one short of its value) explains what follows it.
    if (!span_) {
      // CLI11 fills positionals in the order of their definition. Without this one, the first bare
      // value of the line becomes LAT.
      value(series_, "DATE", series_date_, day, "DATE", "the day, YYYY-MM-DD")->required();
    }
    value(series_, "LAT", o.lat, latitude, "DEGREES", "latitude, within [-90, 90]")->required();
    value(series_, "LON", o.lon, longitude, "DEGREES", "longitude")->required();
  }

  void add_point() {
    point_ = add_command("point", "one station at one instant, local and Earth-fixed",
                         "The tide at one station at one instant, in the local north, east "
                         "and up directions and in Earth-fixed x, y, z.",
                         time_text());
    point_options& o = point_values_;
    value(point_, "--height", o.height, height, "METRES",
          "ellipsoidal height, within " + height_range() + " (default 0)");
    format(point_, o.format, "as for series");
    add_settings(point_, o.settings);
    add_station(point_, o.settings);
    // The instant stays as text and is read by finish_point(), since its form may itself name the
    // scale.
    value(point_, "TIME", point_time_, identity, "TIME", "the instant, with its time of day")
        ->required();
    value(point_, "LAT", o.lat, latitude, "DEGREES", "latitude, within [-90, 90]")->required();
    value(point_, "LON", o.lon, longitude, "DEGREES", "longitude")->required();
  }

  // --at, or --from, --to and --step, for points.
  void add_instants(CLI::App* app, instant_texts& t, std::optional<double>& step_seconds,
                    const std::string& default_step = "1min") {
    // Shared by points and eop, which keep separate texts. default_step only words the help: when
    // --step is absent, step_seconds is left as it was.
    CLI::Option* at =
        values<std::string>(app, "--at", t.at, identity, "TIME", "an instant (repeatable)");
    CLI::Option* from =
        value(app, "--from", t.from, identity, "DATE|TIME", "the first instant of a range");
    CLI::Option* to = value(app, "--to", t.to, identity, "DATE|TIME",
                            "the last instant of a range, included (a bare date: its 24:00)");
    CLI::Option* step_option = value(app, "--step", step_seconds, step, "DURATION",
                                     "between the instants of a range, as for series "
                                     "(default " +
                                         default_step + ")");
    // --step needs --from, which needs --to, so a step without a complete range is refused.
    from->needs(to);
    to->needs(from);
    step_option->needs(from);
    // A line gives either a list of instants or a range. Neither is required here, because a
    // stations file may bring its own times.
    for (CLI::Option* r : {from, to, step_option}) {
      at->excludes(r);
      r->excludes(at);
    }
  }

  void add_points() {
    points_ = add_command(
        "points", "stations from a CSV file, at --at instants or a range",
        "The tide at many stations.  FILE is CSV with a header line naming its columns: "
        "name, lat and lon (and optionally height, metres) or x, y and z (Earth-fixed, "
        "metres), and optionally time; other columns are ignored; fields separated by ',', "
        "';' or tabs, as the header shows; lines whose first character other than a blank is "
        "# are comments (quote a name that begins with #); \"-\" reads standard input.  "
        "Without a time column every station is computed at every instant (--at, or --from "
        "and --to), station by station; with one, each station at its own instant.  Output: "
        "rows of name, time and the three components.",
        time_text());
    points_options& o = points_values_;
    // The texts go to points_texts_, but the step goes straight into the options, as a duration
    // does not depend on the time scale.
    add_instants(points_, points_texts_, o.instants.step);
    value(points_, "--delimiter", o.delimiter, delimiter, ",|;|tab",
          "the separator of the file's fields (default: the one that splits its header into "
          "the columns)");
    frame(points_, o.settings.frame);
    format(points_, o.format, "as for series");
    add_settings(points_, o.settings);
    value(points_, "FILE", o.file, identity, "FILE", "the stations' CSV file, or - ")->required();
  }

  void add_grid() {
    grid_ = add_command(
        "grid", "a grid (--bbox or --like), to GeoTIFF, netCDF or CSV",
        "The tide over a grid, at the centre of every pixel: north, east and up, or the "
        "line-of-sight component.  With -o FILE.tif a GeoTIFF (tiled, compressed; one band "
        "per component and instant, metres, no-data NaN, each band's description and "
        "metadata naming its component, instants, scale, tide system and ephemeris), with "
        "--of COG a Cloud-Optimized GeoTIFF, with -o FILE.nc a netCDF-4 file (CF "
        "conventions: variables north, east, up or los over (time, lat, lon), or over "
        "(time, y, x) with WGS 84 lat and lon of every pixel for a --like grid not in "
        "degrees east of Greenwich, the grid mapping in the variable crs; time as whole "
        "seconds (or milli-, micro-, nanoseconds) since 1972-01-01 of the run's scale, on "
        "the calendar standard, or utc for an instant in a leap second); without -o CSV "
        "rows of time, lat, lon (WGS 84) and the components on standard output.\nThe grid: "
        "--bbox with --spacing, or --like.",
        time_text());
    grid_options& o = grid_values_;
    const std::string the_grid = "The grid";
    const char* const sides[4] = {"SOUTH", "WEST", "NORTH", "EAST"};
    // Defined without value(), which handles a single text: here four texts make one value. The
    // callback runs after the checks below, and expected(4) ensures that r[0] to r[3] exist.
    CLI::Option* bbox = grid_->add_option(
        "--bbox",
        [&o](const CLI::results_t& r) {
          o.bbox = std::array<double, 4>{
              parse_latitude(r[0], "--bbox SOUTH"), parse_number(r[1], "--bbox WEST"),
              parse_latitude(r[2], "--bbox NORTH"), parse_number(r[3], "--bbox EAST")};
          return true;
        },
        "the box, degrees; with --spacing DEGREES, pixels from the south-west corner (the "
        "north and east edges move out to a whole number of pixels, the south edge instead "
        "where a pixel centre would pass the North Pole); WGS 84 coordinates");
    bbox->type_name("SOUTH WEST NORTH EAST")->expected(4);
    // Two boxes give eight values, which refuse_mismatch() recognises as a repeat because 8 is
    // more than 4.
    bbox->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    bbox->check(present("--bbox", "SOUTH WEST NORTH EAST", 4));
    // Each corner gets its own check so that the message names it, as in "--bbox NORTH". Even
    // positions (SOUTH, NORTH) are read as latitudes and odd ones (WEST, EAST) as plain numbers;
    // application_index limits a check to its position.
    for (int k = 0; k < 4; ++k) {
      const std::string what = std::string("--bbox ") + sides[k];
      const bool lat = k % 2 == 0;
      // what and lat are captured by value, since the check runs long after this pass of the loop
      // has ended.
      bbox->check(refusing<double>([what, lat](const std::string& t) {
                    return lat ? parse_latitude(t, what) : parse_number(t, what);
                  }).application_index(k));
    }
    bbox->transform(restorer());
    bbox->group(the_grid);
    CLI::Option* spacing = value(
        grid_, "--spacing", o.spacing,
        [](const std::string& t) { return parse_number(t, "--spacing"); }, "DEGREES",
        "the pixels' size, degrees");
    spacing->group(the_grid);
    CLI::Option* like =
        value(grid_, "--like", o.like, identity, "RASTER",
              "the size, geotransform and coordinate system of an existing raster; its pixel "
              "centres are transformed to WGS 84 latitude and longitude (degrees east of "
              "Greenwich) from any datum, prime meridian, angular unit or projection");
    like->group(the_grid);
    // The box and its spacing come together, and --like replaces both: --spacing with --like fails
    // because it needs --bbox, which --like excludes. That one of the two ways is given at all is
    // tested in finish_grid().
    bbox->needs(spacing);
    spacing->needs(bbox);
    bbox->excludes(like);
    like->excludes(bbox);

    values<std::string>(grid_, "--at", grid_texts_.at, identity, "TIME",
                        "an instant (repeatable): one set of bands each")
        ->required();
    value(grid_, "--minus", grid_texts_.minus, identity, "TIME",
          "give the difference from the tide at this instant");
    // Both values stay as text, checked only for being present, because each may be a number or
    // the name of a raster; finish_grid() decides.
    CLI::Option* los = grid_->add_option(
        "--los", grid_texts_.los,
        "the line-of-sight component, positive toward the satellite, for a right-looking "
        "radar: INCIDENCE i from the vertical, HEADING h of the flight clockwise from north, "
        "degrees;\n  los = up cos i + sin i (north sin h - east cos h);\nwith --like, either "
        "or both may be a raster of the grid's size that gives it pixel by pixel (a value "
        "that names an existing file is a raster; a pixel without data has none in the "
        "output)");
    los->type_name("INCIDENCE HEADING")->expected(2);
    los->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    los->check(present("--los", "INCIDENCE HEADING", 2));
    los->transform(restorer());
    value(grid_, "--height", grid_texts_.height, identity, "METRES|RASTER",
          "ellipsoidal height of every pixel, within " + height_range() +
              " (default 0), or a raster of them (a DEM of ellipsoidal heights): taken as "
              "it is on the grid's pixels, or else warped onto them by GDAL (bilinear); a "
              "pixel without data has none in the output");
    const std::string file = "Output file";
    // An empty output means CSV on standard output; finish_grid() tests for that before it accepts
    // --of, --ot or --co.
    value(grid_, "-o,--output", o.output, identity, "FILE",
          "write FILE (.tif, .tiff: GeoTIFF; .nc: netCDF, or as --of says); it is replaced "
          "only once complete")
        ->group(file);
    // The names map to themselves, so the option keeps the name as text. E is written out because
    // it cannot be deduced from a braced list. Left out, the text stays as the options structure
    // had it, which finish_grid() tests with empty().
    choice<std::string>(grid_, "--of", o.format,
                        {{"GTiff", "GTiff"}, {"COG", "COG"}, {"netCDF", "netCDF"}},
                        "the format, by GDAL's name of its driver: a tiled GeoTIFF, a "
                        "Cloud-Optimized GeoTIFF (with overviews) or netCDF-4 (CF conventions); "
                        "default by -o's extension")
        ->group(file);
    choice<std::string>(grid_, "--ot", o.data_type,
                        {{"Float32", "Float32"}, {"Float64", "Float64"}},
                        "the type of the values: Float64 (default), the engine's doubles as "
                        "they are, or Float32, each rounded to the nearest float (within "
                        "0.03 micrometres of the double, a far smaller file)")
        ->group(file);
    // Each NAME=VALUE is kept whole, and its form is not examined here. Written as
    // "--co=NAME=VALUE", only the first = separates the option from its value.
    values<std::string>(grid_, "--co", o.creation, identity, "NAME=VALUE",
                        "a creation option of GDAL's driver (repeatable), as gdal_translate "
                        "takes it; the defaults: GTiff TILED=YES BLOCKXSIZE=256 BLOCKYSIZE=256 "
                        "COMPRESS=DEFLATE PREDICTOR=3 INTERLEAVE=BAND BIGTIFF=IF_SAFER "
                        "NUM_THREADS=ALL_CPUS; COG COMPRESS=DEFLATE PREDICTOR=YES "
                        "RESAMPLING=AVERAGE BIGTIFF=IF_SAFER NUM_THREADS=4; netCDF FORMAT=NC4 "
                        "COMPRESS=DEFLATE ZLEVEL=1 "
                        "BLOCKSIZE=1,256,256")
        ->group(file);
    add_settings(grid_, o.settings);
  }

  void add_eop() {
    eop_ = add_command(
        "eop", "Earth orientation from an IERS file, at instants",
        "Earth orientation at instants, as the pole tide and the precise ephemeris take it: "
        "the pole's coordinates x_p and y_p (arcseconds) and UT1 - UTC (seconds; with UT1 - "
        "TAI, which leap seconds do not break), by four-point Lagrange interpolation of the "
        "daily values of FILE, an IERS finals2000A (.all, .data, .daily) or EOP 14/20 C04 "
        "file, its format told from its content.  Output: rows of time, x_p, y_p, UT1 - UTC, "
        "UT1 - TAI and whether predicted days (P flags of finals2000A) took part; an instant "
        "that takes them is also warned about on standard error.  The table and JSON "
        "formats name the file, its format and its span.",
        time_text() +
            "\nAn instant outside the file's span (0h UTC of its first day through 0h UTC of "
            "its last) is refused, naming both.");
    // The positional FILE below fills o.settings.eop, the field that --eop fills for the commands
    // that compute.
    eop_options& o = eop_values_;
    add_instants(eop_, eop_texts_, o.instants.step, "1d");
    format(eop_, o.format,
           "csv (default) and json give every number exactly; table gives aligned columns "
           "(milliarcseconds and milliseconds) under a heading naming the file");
    value(eop_, "-o,--output", o.output, identity, "FILE",
          "write FILE instead of standard output; it is replaced only once complete");
    // Only the time settings are added: eop prints orientation values, so the tide system, the
    // ephemeris and the loading options do not exist for it.
    add_time_settings(eop_, o.settings, "Time scale");
    value(eop_, "FILE", o.settings.eop, identity, "FILE",
          "the IERS Earth orientation file (finals2000A or EOP 14/20 C04)")
        ->required();
  }

  // ---- after the parse: the values whose reading needs the time scale ----

  static std::vector<instant> read_instants(const std::vector<std::string>& texts,
                                            orvadel_scale scale) {
    // Must run after settle_scale(), which sets the leap seconds that the times are read with.
    // Order and duplicates are kept, and no text gives an empty list.
    std::vector<instant> at;
    for (const std::string& t : texts) at.push_back(parse_instant(t, "--at", scale));
    return at;
  }

  // The run's scale, from --scale or the forms of its times (named by their options),
  // and the leap seconds its times are read with.
  using named_texts = std::vector<std::pair<std::string, std::string>>;
  static void settle_scale(const CLI::App* app, tide_settings& s, const named_texts& texts) {
    // The count tells a scale given by the user from the default already in s.scale; the value
    // alone could not. Every command passed here defines --scale, through add_time_settings().
    s.scale_given = app->get_option("--scale")->count() > 0;
    scale_from_times forms(s.scale, s.scale_given);
    // All the times are noted before any of them is read, so a scale named by the last one also
    // governs a plain time before it, and a conflict can name the option concerned.
    for (const auto& [what, text] : texts) forms.note(text, what);
    s.scale = forms.scale();
    // Comes last because it needs the settled scale, and before the first parse_instant or
    // parse_bound of the caller.
    read_instants_with(leap_seconds_path(s), s.scale);
  }

  static named_texts named(const std::string& what, const std::vector<std::string>& texts) {
    named_texts n;
    for (const std::string& t : texts) n.emplace_back(what, t);
    return n;
  }

  series_options finish_series() {
    // Works on a copy: the members bound to CLI11 keep what was parsed, and the result owns its
    // values once the command_line is gone.
    series_options o = series_values_;
    named_texts texts;
    // Both texts are set at this point, as each option needs the other. Without a span the list
    // stays empty, since a bare DATE names no scale.
    if (span_) texts = {{"--from", *series_texts_.from}, {"--to", *series_texts_.to}};
    settle_scale(series_, o.settings, texts);
    const orvadel_scale scale = o.settings.scale;
    o.span = span_;
    if (span_) {
      // The last argument tells the end of the span from its start: a bare date means 0h for
      // --from but 24:00 for --to, so equal dates still span a whole day.
      o.from = parse_bound(*series_texts_.from, "--from", scale, false);
      o.to = parse_bound(*series_texts_.to, "--to", scale, true);
    } else {
      // The day runs from its 0h to the 0h of the next: 2009-04-13 is MJD 54934, so the span ends
      // at MJD 54935, second 0. One sample a minute with both ends included makes 1440 + 1 = 1441.
      o.from = {mjd_of(series_date_), 0.0};
      o.to = {o.from.mjd + 1, 0.0};
      // The date was read during the parse, before there was a scale, so its instant is checked
      // against the scale here.
      check_instant(o.from, scale, format_date(series_date_), "DATE");
    }
    return o;
  }

  point_options finish_point() {
    point_options o = point_values_;
    // TIME is used twice: first for the scale its form may name, then to be read in the scale that
    // was settled.
    settle_scale(point_, o.settings, {{"TIME", point_time_}});
    o.time = parse_instant(point_time_, "", o.settings.scale);
    return o;
  }

  points_options finish_points() {
    points_options o = points_values_;
    // The list may be empty, when the stations file has a time column, and the scale then comes
    // from --scale or the default.
    named_texts texts = named("--at", points_texts_.at);
    if (points_texts_.from) texts.emplace_back("--from", *points_texts_.from);
    if (points_texts_.to) texts.emplace_back("--to", *points_texts_.to);
    settle_scale(points_, o.settings, texts);
    const orvadel_scale scale = o.settings.scale;
    o.instants.at = read_instants(points_texts_.at, scale);
    if (points_texts_.from)
      o.instants.from = parse_bound(*points_texts_.from, "--from", scale, false);
    // Reads the end of the range with the same rule as series: a bare date means its 24:00.
    if (points_texts_.to) o.instants.to = parse_bound(*points_texts_.to, "--to", scale, true);
    return o;
  }

  eop_options finish_eop() {
    eop_options o = eop_values_;
    // Follows the same steps as finish_points(): collect the texts, settle the scale, then read.
    // That order must hold, as reading before settling would use another run's scale or leap
    // seconds.
    named_texts texts = named("--at", eop_texts_.at);
    if (eop_texts_.from) texts.emplace_back("--from", *eop_texts_.from);
    if (eop_texts_.to) texts.emplace_back("--to", *eop_texts_.to);
    settle_scale(eop_, o.settings, texts);
    const orvadel_scale scale = o.settings.scale;
    o.instants.at = read_instants(eop_texts_.at, scale);
    if (eop_texts_.from) o.instants.from = parse_bound(*eop_texts_.from, "--from", scale, false);
    if (eop_texts_.to) o.instants.to = parse_bound(*eop_texts_.to, "--to", scale, true);
    return o;
  }

  grid_options finish_grid() {
    grid_options o = grid_values_;
    named_texts texts = named("--at", grid_texts_.at);
    // The reference instant takes part in choosing the scale, so a --minus in another form of time
    // than --at is found before either is read.
    if (grid_texts_.minus) texts.emplace_back("--minus", *grid_texts_.minus);
    settle_scale(grid_, o.settings, texts);
    const orvadel_scale scale = o.settings.scale;
    // CLI11 has already refused both ways together and a box without its spacing; what is left to
    // refuse is neither, for which this message can show both forms.
    if (!o.bbox && o.like.empty()) {
      throw input_error(
          "give the grid: --bbox SOUTH WEST NORTH EAST with --spacing DEGREES, or "
          "--like RASTER");
    }
    o.at = read_instants(grid_texts_.at, scale);
    if (grid_texts_.minus) o.minus = parse_instant(*grid_texts_.minus, "--minus", scale);
    // A value that names an existing file is a raster ("./inc.tif", "2024inc.tif"), any
    // other a number.
    const auto names_file = [](const std::string& text) {
      // Any existing path counts, relative ones from the working directory: if a file called 30
      // lies there, "30" means that raster and not the number.
      struct stat st {};
      return stat(text.c_str(), &st) == 0;
    };
    // A mistyped raster name ends up here, since no such file exists, and would be refused as a
    // bad number. The added note shows why it was read as one.
    const auto number = [](const std::string& text, const std::string& name,
                           double (*read)(const std::string&, const std::string&)) {
      try {
        return read(text, name);
      } catch (const input_error& e) {
        throw input_error(std::string(e.what()) +
                          " (no file has that name, so it was read as a number)");
      }
    };
    // Sets either height_raster or height. With no --height given, both keep what the options
    // structure started with.
    if (grid_texts_.height) {
      if (names_file(*grid_texts_.height)) {
        o.height_raster = *grid_texts_.height;
      } else {
        o.height =
            number(*grid_texts_.height, "--height",
                   [](const std::string& t, const std::string& n) { return parse_height(t, n); });
      }
    }
    // The list is empty unless --los was given, and expected(2) makes it exactly two texts
    // otherwise, so v[0] and v[1] exist. Each is judged by itself: one may be a number and the
    // other a raster.
    if (!grid_texts_.los.empty()) {
      const auto& v = grid_texts_.los;
      line_of_sight_given los;
      const auto plain = [](const std::string& t, const std::string& n) {
        return parse_number(t, n);
      };
      if (names_file(v[0])) {
        // Index 0 holds the raster of incidence and index 1 that of heading, the order of the
        // values on the line.
        los.rasters[0] = v[0];
      } else {
        los.incidence = number(v[0], "--los INCIDENCE", plain);
        const orvadel_limits& l = domain();
        // The lower limit is included and the upper one is not. Written as the negation of "in
        // range" so that a NaN, for which both comparisons are false, would be refused as well.
        // Only a number is tested here; a raster's pixels are not read at this stage.
        if (!(los.incidence >= l.min_incidence && los.incidence < l.max_incidence)) {
          throw input_error("--los INCIDENCE " + quote(v[0]) + " must lie in [" +
                            shortest(l.min_incidence) + ", " + shortest(l.max_incidence) +
                            ") degrees");
        }
      }
      if (names_file(v[1])) {
        los.rasters[1] = v[1];
      } else {
        los.heading = number(v[1], "--los HEADING", plain);
      }
      o.los = los;
    }
    if (o.output.empty()) {
      // The first of --of, --ot and --co that was given is named in the message, in this order and
      // not in that of the line.
      for (const auto& [given, name] :
           {std::pair{!o.format.empty(), "--of"}, std::pair{!o.data_type.empty(), "--ot"},
            std::pair{!o.creation.empty(), "--co"}}) {
        if (given) throw input_error(std::string(name) + " needs -o FILE: CSV has no such choice");
      }
    }
    return o;
  }

  // ---- mistakes ----

  std::vector<const CLI::App*> commands() const { return {series_, point_, points_, grid_, eop_}; }

  // name: "--step" or "-o".
  static const CLI::Option* find_option(const CLI::App* c, const std::string& name) {
    // Compares complete names only. CLI11 stores them without their dashes, so "--" or "-" is put
    // back before comparing. The option returned belongs to the command.
    for (const CLI::Option* o : c->get_options()) {
      if (o->get_positional()) continue;
      for (const std::string& l : o->get_lnames()) {
        if (name == "--" + l) return o;
      }
      for (const std::string& s : o->get_snames()) {
        if (name == "-" + s) return o;
      }
    }
    return nullptr;
  }

  // The commands other than `except` (nullptr: any) that have the option, "series, points".
  std::string owners_of(const std::string& name, const CLI::App* except) const {
    std::string owners;
    for (const CLI::App* c : commands()) {
      // Every command has its own --help, so naming the owners of that option would tell the user
      // nothing.
      if (c != except && find_option(c, name) && name != "-h" && name != "--help") {
        // The names follow the order of commands(): for --height they are "series, point, grid".
        owners += (owners.empty() ? "" : ", ") + c->get_name();
      }
    }
    return owners;
  }

  // nullptr means that no command was given or that the command was help; callers that must tell
  // these apart ask help_->parsed().
  const CLI::App* given_command() const {
    for (const CLI::App* c : commands()) {
      if (c->parsed()) return c;
    }
    return nullptr;
  }

  invocation help_of(const CLI::App* command) const {
    invocation r;
    r.what = invocation::action::help;
    if (command) r.command = command->get_name();
    r.help = help_text_of(command);
    return r;
  }

  static std::string usage_hint(const CLI::App* c) {
    return c ? "; see 'orvadel " + c->get_name() + " --help'" : "; see 'orvadel --help'";
  }

  [[noreturn]] void refuse(const CLI::ParseError& e, const std::vector<std::string>& args) const {
    // The order of the tests below decides which mistake is told when a line has several: first
    // the count of an option's values, then what could not be placed, then a refused value, and
    // CLI11's own words last.
    const CLI::App* c = given_command();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) refuse_mismatch(args);
    // A DATE with a span took LAT's place, and LON's is one too many.
    if (c == series_ && span_) {
      // In "series --from A --to B 2009-04-13 10 20" the date goes to LAT and 10 to LON, and 20 is
      // left over. Without this test the user would read about a bad latitude or an extra value.
      // Leftover options are skipped, as they are told below.
      for (const std::string& extra : extras(series_, false)) {
        if (!option_like(extra)) {
          throw input_error("with --from and --to, give LAT LON (no DATE)");
        }
      }
    }
    // What CLI11 could not place comes first: an unknown option makes the rest moot.
    if (!extras(&app_, true).empty()) refuse_extras();
    if (dynamic_cast<const CLI::ValidationError*>(&e)) {
      // The tool's validators word the message whole: CLI11's "NAME: " is taken off.
      const std::string m = e.what();
      // Cuts at the first ": " only, so "--bbox: --bbox needs 4 values: SOUTH WEST NORTH EAST"
      // keeps the colon of its own text.
      const std::size_t colon = m.find(": ");
      throw input_error(colon == std::string::npos ? m : m.substr(colon + 2));
    }
    // CLI11's own words: a required option or positional, an option another needs or
    // excludes.
    throw input_error(e.what() + usage_hint(c));
  }

  // What CLI11 could not place, but for the "--" it keeps among them.
  static std::vector<std::string> extras(const CLI::App* app, bool recurse) {
    // With recurse the arguments left over by the subcommands are included; without it, only those
    // of app itself.
    std::vector<std::string> left = app->remaining(recurse);
    left.erase(std::remove(left.begin(), left.end(), "--"), left.end());
    return left;
  }

  // CLI11 keeps what it could not place: an unknown or misplaced option, a command it
  // does not know, or a positional value too many.
  [[noreturn]] void refuse_extras() const {
    // Arguments left at the program's own level stood before any command, or there was none. They
    // are told first, as they come earliest on the line.
    const std::vector<std::string> top = extras(&app_, false);
    if (!top.empty()) {
      const std::string& first = top.front();
      if (option_like(first)) {
        // "--step=5 series" arrives here as "--step", and the owners "series, points, eop" show
        // where it belongs.
        const std::string name = option_name_of(first);
        const std::string owners = owners_of(name, nullptr);
        if (!owners.empty()) {
          throw input_error(name + " goes after the command (" + owners +
                            "): orvadel COMMAND ... " + name + " ...");
        }
        throw input_error("unknown option " + quote(name) + "; see 'orvadel --help'");
      }
      throw input_error("unknown command " + quote(first) +
                        ": use series, point, points or grid; see 'orvadel --help'");
    }
    const CLI::App* c = given_command();
    // If nothing is left at the top, the leftover belongs to the command that was parsed: one of
    // the five or, failing that, help.
    const std::vector<std::string> own = extras(c ? c : help_, false);
    // Restored so that the message quotes "-.5" as the user typed it; no validator has seen this
    // argument, so its replacement is still in place.
    const std::string first = own.empty() ? std::string() : restored(own.front());
    if (!c) {
      if (option_like(first)) {
        throw input_error("unknown option " + quote(option_name_of(first)) + " for 'orvadel help'");
      }
      throw input_error("'orvadel help' takes one COMMAND: the value " + quote(first) +
                        " is one too many");
    }
    const std::string cmd = "'orvadel " + c->get_name() + "'";
    if (!option_like(first)) {
      std::string usage;
      // Lists the positionals in the order of their definition, so point gives "takes TIME LAT
      // LON".
      for (const CLI::Option* o : c->get_options()) {
        if (o->get_positional()) usage += " " + o->get_name();
      }
      throw input_error(cmd + " takes" + usage + ": the value " + quote(first) +
                        " is one too many" + usage_hint(c));
    }
    const std::string name = option_name_of(first);
    // c is left out of the search since it has just failed to place the option. For --height after
    // points the message names series, point and grid.
    const std::string owners = owners_of(name, c);
    if (!owners.empty()) {
      throw input_error(name + " is not an option of " + cmd + " (it is one of " + owners + ")" +
                        usage_hint(c));
    }
    throw input_error("unknown option " + quote(name) + " for " + cmd + usage_hint(c));
  }

  // Does what restorer() does, but on a copy, for texts that went through no option.
  std::string restored(const std::string& text) const {
    const auto it = restore_.find(text);
    return it == restore_.end() ? text : it->second;
  }

  // CLI11's ArgumentMismatch: a value given to a flag, an option short of its values
  // (the command line ended, or an option came where a value belongs: CLI11 takes the
  // second and later values of an option only while they are no option), or an option
  // given more than once.
  [[noreturn]] void refuse_mismatch(const std::vector<std::string>& args) const {
    // The exception does not tell these cases apart, so they are worked out again from the
    // arguments and from the counts of values CLI11 had stored when it stopped.
    const CLI::App* c = given_command();
    for (const std::string& a : args) {
      if (a.rfind("--", 0) != 0 || a.find('=') == std::string::npos) continue;
      const std::string name = option_name_of(a);
      const CLI::Option* o = c ? find_option(c, name) : nullptr;
      // Before a command is known, --version is the one flag that can be meant.
      if ((o && o->get_items_expected_max() == 0) || (!c && name == "--version")) {
        throw input_error(name + " takes no value");
      }
    }
    if (c) {
      for (const CLI::Option* o : c->get_options()) {
        const int per = o->get_items_expected_max();
        if (o->get_items_expected_max() == 0 || o->get_positional() || per < 1) continue;
        // Values beyond the last complete set: "--bbox 1 2" gives 2 % 4 = 2, while a complete box
        // gives 0.
        const std::size_t got = o->count() % static_cast<std::size_t>(per);
        // A count of zero is not skipped: the option may be absent or stand on the line without
        // its value, and the search below finds out which.
        if (o->count() != 0 && got == 0) continue;
        // The option's last occurrence; "--name=V" holds its first value.
        std::size_t next = 0;
        bool found = false;
        // Searches from the end, because it is the last occurrence that ran short. next becomes
        // the index where the first missing value should stand.
        for (std::size_t i = args.size(); i-- > 0;) {
          const std::string& a = args[i];
          if (find_option(c, a) == o) {
            // In {grid, --bbox, 1, 2, --spacing, 1} the option is at 1 and got is 2, so next is 4,
            // where --spacing stands in place of a value.
            next = i + 1 + got;
            found = true;
            break;
          }
          if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos &&
              find_option(c, option_name_of(a)) == o) {
            // One less than above, since the token carries its first value itself: in {grid,
            // --bbox=1, 2, --spacing, 1} next is 1 + 2 = 3.
            next = i + got;
            found = true;
            break;
          }
        }
        // An option not found on the line is simply absent. The second test keeps next from
        // pointing past the end; next equal to the size means that the line ended too early.
        if (!found || next > args.size()) continue;
        const std::string needs = needs_text(o->get_name(), o->get_type_name(), per);
        if (next < args.size() && option_like(args[next])) {
          throw input_error(needs + ", not the option " + quote(args[next]));
        }
        // Names the count only when some values were there: "--bbox 1 2" at the end of the line
        // adds "(got 2)".
        throw input_error(got == 0 ? needs : needs + " (got " + std::to_string(got) + ")");
      }
      for (const CLI::Option* o : c->get_options()) {
        if (o->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll) continue;
        // The number of results one occurrence stores: one for a flag, otherwise the number of its
        // values, so --bbox counts as repeated only above 4.
        const std::size_t once = static_cast<std::size_t>(
            o->get_items_expected_max() == 0 ? 1 : o->get_items_expected_max());
        if (o->count() > once) throw input_error(o->get_name() + " is given more than once");
      }
    }
    // Reached when neither a flag with a value, a shortage nor a repeat explains the error; the
    // hint at the help is then all that can be said.
    throw input_error("the command line cannot be read" + usage_hint(c));
  }

  // Serves as the reader of COMMAND, so it returns the name unchanged. Only the five of commands()
  // pass: "help help" is refused.
  std::string check_command(const std::string& topic) const {
    for (const CLI::App* c : commands()) {
      if (topic == c->get_name()) return topic;
    }
    throw input_error("unknown command " + quote(topic) + ": use series, point, points or grid");
  }

  bool span_;
  // Shared with app_ and, through it, with the commands, so summaries registered later by
  // add_command() reach the formatter that prints them.
  std::shared_ptr<help_formatter> formatter_ = std::make_shared<help_formatter>();
  // Owns the commands and options that the pointers below refer to; those pointers are never
  // deleted here.
  CLI::App app_{"", "orvadel"};
  bool version_ = false;
  CLI::App* help_ = nullptr;
  std::string topic_;
  // Filled by parse() just before CLI11 runs, and read by the validators and by the messages.
  std::map<std::string, std::string> restore_;

  CLI::App* series_ = nullptr;
  CLI::App* point_ = nullptr;
  CLI::App* points_ = nullptr;
  CLI::App* grid_ = nullptr;
  CLI::App* eop_ = nullptr;
  // The options as CLI11 fills them.
  series_options series_values_;
  point_options point_values_;
  points_options points_values_;
  grid_options grid_values_;
  eop_options eop_values_;
  // Read during the parse, unlike the times, because a calendar date is the same in any scale.
  civil_date series_date_{};
  // Texts that wait for the scale. For series they are optionals whose presence matches span_ once
  // the parse has succeeded.
  struct {
    std::optional<std::string> from, to;
  } series_texts_;
  std::string point_time_;
  instant_texts points_texts_;
  instant_texts eop_texts_;
  struct {
    std::vector<std::string> at;
    std::optional<std::string> minus, height;
    std::vector<std::string> los;
  } grid_texts_;
};

}  // namespace

// The entry point for the tool's arguments without the program's name. The result is returned by
// value and does not refer to the command_line, which ends with this call.
invocation parse_invocation(const std::vector<std::string>& args) {
  if (args.empty()) {
    throw input_error("a command is needed: series, point, points or grid; see 'orvadel --help'");
  }
  // Whether series is given a span, as CLI11 will read it: a value that reads as --from
  // or --to is refused as an option where a value belongs.
  bool span = false;
  // The span has to be known before the options are defined, so the line is scanned ahead of
  // CLI11. "--to=2009-04-14" counts as well as "--to", and nothing after "--" does. The result
  // matters to series alone.
  for (const std::string& a : args) {
    if (a == "--") break;
    const std::string name = option_name_of(a);
    span = span || name == "--from" || name == "--to";
  }
  // Built anew for each call, so no value or count of an earlier parse is carried over.
  command_line line(span);
  return line.parse(args);
}

// Goes through the same parse as a user's "orvadel --help" or "orvadel help grid", so the text is
// identical to what the user sees. An unknown command throws input_error.
std::string help_text(const std::string& command) {
  const invocation call =
      parse_invocation(command.empty() ? std::vector<std::string>{"--help"}
                                       : std::vector<std::string>{"help", command});
  return call.help;
}

}  // namespace orvadel::cli
