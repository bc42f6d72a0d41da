// The command line, read by CLI11: the program's own options (--help, --version), the
// command, then the command's options (--name VALUE, --name=VALUE, the short -o, -q,
// -h) and positional values.  A negative number is a value, not an option, so "series
// 2009-04-13 -0.5 -0.5" reads two negative coordinates.  Every mistake is an
// input_error that names the option or the value concerned.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvadel::cli {

// The arguments of one command, as the commands read them.
struct parsed_args {
  std::vector<std::string> positional;
  // Each given option's values, in order (a repeated option has values * count of them).
  std::map<std::string, std::vector<std::string>> options;

  bool has(const std::string& name) const { return options.count(name) != 0; }
  // The value of a single-valued option, or fallback when it was not given.
  const std::string& value(const std::string& name, const std::string& fallback) const;
  const std::vector<std::string>& values(const std::string& name) const;
};

// What the command line asks for.
struct invocation {
  enum class action { run, help, version };
  action what = action::run;
  // The command ("series", "point", "points", "grid"); for help, its topic ("" for the
  // program's own help).
  std::string command;
  parsed_args args;
};

// args: what follows the program's name.  Throws input_error.
invocation parse_invocation(const std::vector<std::string>& args);

// True for a command's name.
bool is_command(const std::string& name);

// Refuses positional values beyond `names` (a list such as {"DATE", "LAT", "LON"}) and
// names the first missing one.
void expect_positionals(const std::string& command, const parsed_args& args,
                        const std::vector<std::string>& names);

// True when text reads as a number ("-0.5", "-1e3", "-.5"): such an argument is a value.
bool looks_numeric(const std::string& text);

}  // namespace orvadel::cli
