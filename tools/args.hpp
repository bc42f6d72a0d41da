// The command line of a subcommand: options (--name VALUE, --name=VALUE, and the short
// -o, -q, -h), then positional values.  A negative number is a value, not an option,
// so "series 2009-04-13 -0.5 -0.5" reads two negative coordinates.  Every mistake is
// an input_error that names the option or the value concerned.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace orvadel::cli {

struct option_spec {
  const char* name;        // "--step"
  const char* short_name;  // "-o", or nullptr
  int values;              // 0 for a flag, else the number of values that follow
  bool repeatable;
  const char* value_names;  // for messages: "DURATION", "SOUTH WEST NORTH EAST"
};

struct parsed_args {
  std::vector<std::string> positional;
  // Each given option's values, in order (a repeated option has values * count of them).
  std::map<std::string, std::vector<std::string>> options;
  bool help = false;

  bool has(const std::string& name) const { return options.count(name) != 0; }
  // The value of a single-valued option, or fallback when it was not given.
  const std::string& value(const std::string& name, const std::string& fallback) const;
  const std::vector<std::string>& values(const std::string& name) const;
};

// The options of every subcommand, for "not an option of this command" messages.
struct command_spec {
  const char* name;
  std::vector<option_spec> options;
};
const std::vector<command_spec>& command_specs();
const command_spec* find_command(const std::string& name);

// args: what follows the command name.
parsed_args parse_command_line(const command_spec& command, const std::vector<std::string>& args);

// Refuses positional values beyond `names` (a list such as {"DATE", "LAT", "LON"}) and
// names the first missing one.
void expect_positionals(const std::string& command, const parsed_args& args,
                        const std::vector<std::string>& names);

// True when text reads as a number ("-0.5", "-1e3", ".5"): such an argument is a value.
bool looks_numeric(const std::string& text);

}  // namespace orvadel::cli
