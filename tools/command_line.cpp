#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <set>

#include "errors.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

const std::vector<std::string> no_values;

// An option of a command, for CLI11 and for the messages of mistakes.
struct option_form {
  const char* name;        // "--step"
  const char* short_name;  // "-o", or nullptr
  int values;              // 0 for a flag, else the number of values that follow
  bool repeatable;
  const char* value_names;  // for messages: "DURATION", "SOUTH WEST NORTH EAST"
};

struct command_form {
  const char* name;
  std::vector<option_form> options;
};

// --help and -h are CLI11's help flag of every command.
std::vector<option_form> with_common(std::vector<option_form> own, bool times) {
  if (times) {
    own.push_back({"--scale", nullptr, 1, false, "gps|utc|tai|tt"});
    own.push_back({"--leap-seconds", nullptr, 1, false, "FILE"});
  }
  own.push_back({"--ephemeris", nullptr, 1, false, "series|precise"});
  own.push_back({"--dut1", nullptr, 1, false, "SECONDS"});
  own.push_back({"--quiet", "-q", 0, false, ""});
  return own;
}

// The options of every command, also for "not an option of this command" messages.
const std::vector<command_form>& command_forms() {
  static const std::vector<command_form> forms = {
      {"series", with_common({{"--from", nullptr, 1, false, "DATE|TIME"},
                              {"--to", nullptr, 1, false, "DATE|TIME"},
                              {"--step", nullptr, 1, false, "DURATION"},
                              {"--height", nullptr, 1, false, "METRES"},
                              {"--frame", nullptr, 1, false, "neu|xyz"},
                              {"--format", nullptr, 1, false, "csv|json|table"},
                              {"--plot", nullptr, 1, false, "FILE.svg"}},
                             true)},
      {"point", with_common({{"--height", nullptr, 1, false, "METRES"},
                             {"--format", nullptr, 1, false, "csv|json|table"}},
                            true)},
      {"points", with_common({{"--at", nullptr, 1, true, "TIME"},
                              {"--from", nullptr, 1, false, "DATE|TIME"},
                              {"--to", nullptr, 1, false, "DATE|TIME"},
                              {"--step", nullptr, 1, false, "DURATION"},
                              {"--frame", nullptr, 1, false, "neu|xyz"}},
                             true)},
      {"grid", with_common({{"--bbox", nullptr, 4, false, "SOUTH WEST NORTH EAST"},
                            {"--spacing", nullptr, 1, false, "DEGREES"},
                            {"--like", nullptr, 1, false, "RASTER"},
                            {"--at", nullptr, 1, true, "TIME"},
                            {"--minus", nullptr, 1, false, "TIME"},
                            {"--los", nullptr, 2, false, "INCIDENCE HEADING"},
                            {"--height", nullptr, 1, false, "METRES"},
                            {"--output", "-o", 1, false, "FILE.tif|FILE.nc"}},
                           true)},
  };
  return forms;
}

const command_form* find_command(const std::string& name) {
  for (const command_form& c : command_forms()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// name: "--step" or "-o".
const option_form* find_option(const command_form& c, const std::string& name) {
  for (const option_form& o : c.options) {
    if (name == o.name || (o.short_name && name == o.short_name)) return &o;
  }
  return nullptr;
}

const option_form* find_option_anywhere(const std::string& name) {
  for (const command_form& c : command_forms()) {
    if (const option_form* o = find_option(c, name)) return o;
  }
  return nullptr;
}

// The commands other than `except` (nullptr: any) that have the option, "series, points".
std::string owners_of(const std::string& name, const command_form* except) {
  std::string owners;
  for (const command_form& c : command_forms()) {
    if (&c != except && find_option(c, name)) {
      owners += owners.empty() ? c.name : std::string(", ") + c.name;
    }
  }
  return owners;
}

bool option_like(const std::string& text) {
  return text.size() > 1 && text[0] == '-' && !looks_numeric(text);
}

// "--step=5" names --step.
std::string option_name_of(const std::string& token) {
  return token.rfind("--", 0) == 0 ? token.substr(0, token.find('=')) : token;
}

std::string usage_hint(const command_form& c) {
  return "; see 'orvadel " + std::string(c.name) + " --help'";
}

std::string needs_text(const option_form& o) {
  return std::string(o.name) + " needs " +
         (o.values == 1 ? std::string("a value (") + o.value_names + ")"
                        : std::to_string(o.values) + " values: " + o.value_names);
}

// The arguments as CLI11 (2.1) is given them.  CLI11 reads "-0.5" and "-1e3" as values,
// since it has no option "-0" or "-1", but takes "-.5" for the unknown short option
// "-.": such a number is given as a stand-in that CLI11 reads as a value (a minus, a
// digit, then a mark found in no argument) and gets its own text back in the results.
// And CLI11 reads "--name=" (an empty value) as "--name" followed by the next argument
// as its value: it is given as "--name" and "" so that the empty value is refused.
// After "--" every argument is a value, as CLI11 has it.
struct prepared_args {
  std::vector<std::string> args;
  std::map<std::string, std::string> restore;  // the stand-in back to "-.5"

  std::vector<std::string> restored(std::vector<std::string> values) const {
    for (std::string& v : values) {
      const auto it = restore.find(v);
      if (it != restore.end()) v = it->second;
    }
    return values;
  }
};

prepared_args prepare(const std::vector<std::string>& args) {
  prepared_args p;
  std::set<std::string> given(args.begin(), args.end());
  bool values_only = false;
  for (const std::string& a : args) {
    if (values_only) {
      p.args.push_back(a);
      continue;
    }
    if (a == "--") values_only = true;
    if (a.size() > 2 && a[0] == '-' && a[1] == '.' && looks_numeric(a)) {
      std::string stand_in = "-0\x1f" + std::to_string(p.restore.size());
      while (given.count(stand_in)) stand_in += '\x1f';
      p.restore[stand_in] = a;
      p.args.push_back(std::move(stand_in));
      continue;
    }
    if (a.size() > 3 && a.rfind("--", 0) == 0 && a.back() == '=' && a.find('=') == a.size() - 1) {
      const std::string name = a.substr(0, a.size() - 1);
      const option_form* o = find_option_anywhere(name);
      if (o && o->values > 0) {
        p.args.push_back(name);
        p.args.emplace_back();
        continue;
      }
    }
    p.args.push_back(a);
  }
  return p;
}

// One command's CLI11 subcommand and the options bound to it.
struct bound_command {
  const command_form* form = nullptr;
  CLI::App* app = nullptr;
  CLI::Option* positional = nullptr;
  std::vector<std::pair<const option_form*, CLI::Option*>> options;
};

// The program's command line for CLI11: the program's --help and --version, a help
// command, and the four commands with their options.
class command_line {
 public:
  command_line() {
    app_.set_help_flag("-h,--help");
    version_ = app_.add_flag("--version")->disable_flag_override();
    // At most one command: after it, the names of the others are values (a station file
    // called "grid").
    app_.require_subcommand(0, 1);
    help_ = app_.add_subcommand("help");
    help_->set_help_flag("-h,--help");
    topic_ = help_->add_option("topic")->expected(-1)->multi_option_policy(
        CLI::MultiOptionPolicy::TakeAll);
    for (const command_form& c : command_forms()) {
      bound_command b;
      b.form = &c;
      b.app = app_.add_subcommand(c.name);
      b.app->set_help_flag("-h,--help");
      for (const option_form& o : c.options) {
        const std::string names =
            o.short_name ? std::string(o.short_name) + "," + o.name : std::string(o.name);
        CLI::Option* opt = nullptr;
        if (o.values == 0) {
          opt = b.app->add_flag(names)->disable_flag_override();
        } else {
          opt = b.app->add_option(names)->expected(o.values)->check(value_check(o));
          opt->multi_option_policy(o.repeatable ? CLI::MultiOptionPolicy::TakeAll
                                                : CLI::MultiOptionPolicy::Throw);
        }
        b.options.emplace_back(&o, opt);
      }
      b.positional = b.app->add_option("values")->expected(-1)->multi_option_policy(
          CLI::MultiOptionPolicy::TakeAll);
      commands_.push_back(std::move(b));
    }
  }

  invocation parse(const std::vector<std::string>& args) {
    const prepared_args p = prepare(args);
    try {
      app_.parse(std::vector<std::string>(p.args.rbegin(), p.args.rend()));
    } catch (const CLI::CallForHelp&) {
      invocation r;
      r.what = invocation::action::help;
      if (const bound_command* b = given_command()) r.command = b->form->name;
      return r;
    } catch (const CLI::ValidationError& e) {
      throw input_error(validation_message_.empty() ? e.what() : validation_message_);
    } catch (const CLI::ExtrasError&) {
      refuse_extras();
    } catch (const CLI::ArgumentMismatch& e) {
      refuse_mismatch(p.args);
      throw input_error(e.what());
    } catch (const CLI::ParseError& e) {
      throw input_error(e.what());
    }
    invocation r;
    if (version_->count() > 0) {
      r.what = invocation::action::version;
      return r;
    }
    if (help_->parsed()) {
      r.what = invocation::action::help;
      const auto topic = topic_->results();
      if (!topic.empty()) r.command = topic.front();
      return r;
    }
    const bound_command* b = given_command();
    if (!b) {
      throw input_error("a command is needed: series, point, points or grid; see 'orvadel --help'");
    }
    r.command = b->form->name;
    for (const auto& [o, opt] : b->options) {
      if (opt->count() == 0) continue;
      if (o->values == 0 && !o->repeatable && opt->count() > 1) {
        throw input_error(std::string(o->name) + " is given more than once");
      }
      r.args.options[o->name] = p.restored(opt->results());
    }
    r.args.positional = p.restored(b->positional->results());
    return r;
  }

 private:
  // Refuses an empty value and an option where a value belongs ("--step --height 1"),
  // with the message kept for the ValidationError CLI11 throws.
  CLI::Validator value_check(const option_form& o) {
    return CLI::Validator(
        [this, &o](std::string& v) -> std::string {
          if (v.empty()) {
            validation_message_ = needs_text(o) + ", not an empty one";
          } else if (option_like(v)) {
            validation_message_ = needs_text(o) + ", not the option " + quote(v);
          } else {
            return {};
          }
          return validation_message_;
        },
        "");
  }

  const bound_command* given_command() const {
    for (const bound_command& b : commands_) {
      if (b.app->parsed()) return &b;
    }
    return nullptr;
  }

  // CLI11 keeps what it could not place: an unknown or misplaced option, or a command
  // it does not know.
  [[noreturn]] void refuse_extras() const {
    const std::vector<std::string> top = app_.remaining(false);
    if (!top.empty()) {
      const std::string& first = top.front();
      if (option_like(first)) {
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
    const bound_command* b = given_command();
    const std::vector<std::string> own = b ? b->app->remaining(false) : help_->remaining(false);
    const std::string first = own.empty() ? std::string() : own.front();
    const std::string name = option_name_of(first);
    if (!b) throw input_error("unknown option " + quote(name) + " for 'orvadel help'");
    const std::string cmd = std::string("'orvadel ") + b->form->name + "'";
    const std::string owners = owners_of(name, b->form);
    if (!owners.empty()) {
      throw input_error(name + " is not an option of " + cmd + " (it is one of " + owners + ")" +
                        usage_hint(*b->form));
    }
    throw input_error("unknown option " + quote(name) + " for " + cmd + usage_hint(*b->form));
  }

  // CLI11's ArgumentMismatch: a value given to a flag, an option short of its values
  // (the command line ended, or an option came where a value belongs: CLI11 takes the
  // second and later values of an option only while they are no option), or an option
  // given twice.
  void refuse_mismatch(const std::vector<std::string>& args) const {
    const bound_command* b = given_command();
    for (const std::string& a : args) {
      if (a == "--") break;
      const std::size_t eq = a.find('=');
      if (a.rfind("--", 0) != 0 || eq == std::string::npos) continue;
      const std::string name = a.substr(0, eq);
      const option_form* o = b ? find_option(*b->form, name) : nullptr;
      if ((o && o->values == 0) || (!b && name == "--version")) {
        throw input_error(name + " takes no value");
      }
    }
    if (!b) return;
    for (const auto& [o, opt] : b->options) {
      if (o->values == 0) continue;
      const std::size_t per = static_cast<std::size_t>(o->values);
      const std::size_t got = opt->count() % per;
      if (opt->count() != 0 && got == 0) continue;
      // The option's last occurrence; "--name=V" holds its first value.
      std::size_t next = 0;
      bool found = false;
      for (std::size_t i = args.size(); i-- > 0;) {
        const std::string& a = args[i];
        if (a == o->name || (o->short_name && a == o->short_name)) {
          next = i + 1 + got;
          found = true;
          break;
        }
        if (a.rfind(std::string(o->name) + "=", 0) == 0) {
          next = i + got;
          found = true;
          break;
        }
      }
      if (!found || next > args.size()) continue;
      if (next < args.size() && option_like(args[next])) {
        throw input_error(needs_text(*o) + ", not the option " + quote(args[next]));
      }
      throw input_error(got == 0 ? needs_text(*o)
                                 : needs_text(*o) + " (got " + std::to_string(got) + ")");
    }
    for (const auto& [o, opt] : b->options) {
      if (!o->repeatable && opt->count() > static_cast<std::size_t>(std::max(o->values, 1))) {
        throw input_error(std::string(o->name) + " is given more than once");
      }
    }
  }

  CLI::App app_{"", "orvadel"};
  CLI::Option* version_ = nullptr;
  CLI::App* help_ = nullptr;
  CLI::Option* topic_ = nullptr;
  std::vector<bound_command> commands_;
  std::string validation_message_;
};

}  // namespace

const std::string& parsed_args::value(const std::string& name, const std::string& fallback) const {
  const auto it = options.find(name);
  return it == options.end() || it->second.empty() ? fallback : it->second.front();
}

const std::vector<std::string>& parsed_args::values(const std::string& name) const {
  const auto it = options.find(name);
  return it == options.end() ? no_values : it->second;
}

bool looks_numeric(const std::string& text) {
  if (text.size() < 2 || text[0] != '-') return false;
  const unsigned char c = static_cast<unsigned char>(text[1]);
  return std::isdigit(c) ||
         (c == '.' && text.size() > 2 && std::isdigit(static_cast<unsigned char>(text[2])));
}

bool is_command(const std::string& name) { return find_command(name) != nullptr; }

invocation parse_invocation(const std::vector<std::string>& args) {
  if (args.empty()) {
    throw input_error("a command is needed: series, point, points or grid; see 'orvadel --help'");
  }
  command_line line;
  return line.parse(args);
}

void expect_positionals(const std::string& command, const parsed_args& args,
                        const std::vector<std::string>& names) {
  std::string usage;
  for (const std::string& n : names) usage += " " + n;
  const std::string cmd = "'orvadel " + command + "'";
  if (args.positional.size() < names.size()) {
    throw input_error(cmd + " needs" + usage + ": " + names[args.positional.size()] +
                      " is missing; see 'orvadel " + command + " --help'");
  }
  if (args.positional.size() > names.size()) {
    throw input_error(cmd + " takes" + usage + ": the value " +
                      quote(args.positional[names.size()]) + " is one too many; see 'orvadel " +
                      command + " --help'");
  }
}

}  // namespace orvadel::cli
