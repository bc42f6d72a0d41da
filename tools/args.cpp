/*
 * Turns the arguments after a command name into options and positional values, driven by one table
 * of commands. A command found in that table supplies the option list against which each argument
 * is checked, and values are filed under the option's long name whichever form was typed. Mistakes
 * are thrown as input_error, so a result is returned only when the whole line was read. The number
 * of positional values is not checked during parsing; expect_positionals does that afterwards, on
 * the parsed result.
 */
#include "args.hpp"

#include <cctype>
#include <cstdlib>

#include "errors.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

// Returned by reference when an option is absent, so it has to outlive the call.
const std::vector<std::string> no_values;

// The list is taken by value: each command gets its own copy, with the shared options after its
// own.
std::vector<option_spec> with_common(std::vector<option_spec> own, bool times) {
  if (times) {
    own.push_back({"--scale", nullptr, 1, false, "gps|utc|tai|tt"});
    own.push_back({"--leap-seconds", nullptr, 1, false, "FILE"});
  }
  own.push_back({"--quiet", "-q", 0, false, ""});
  own.push_back({"--help", "-h", 0, false, ""});
  return own;
}

// Names must match in full; abbreviations are not accepted. The null test on short_name comes
// first because comparing a string with a null pointer is undefined. The result points into
// c.options and lives no longer than c.
const option_spec* find_option(const command_spec& c, const std::string& name) {
  for (const option_spec& o : c.options) {
    if (name == o.name || (o.short_name && name == o.short_name)) return &o;
  }
  return nullptr;
}

std::string usage_hint(const command_spec& c) {
  return "; see 'orvadel " + std::string(c.name) + " --help'";
}

}  // namespace

// Built once, on the first call, and never changed afterwards, so pointers to its entries stay
// valid for the rest of the program.
const std::vector<command_spec>& command_specs() {
  static const std::vector<command_spec> specs = {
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
  return specs;
}

// Returns nullptr for an unknown name, which the caller must test for.
const command_spec* find_command(const std::string& name) {
  for (const command_spec& c : command_specs()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// The result may refer to fallback itself. When a literal is passed for it, the temporary string
// dies at the end of the full expression, so copy the result instead of keeping the reference. A
// repeated option yields its first value, and a flag yields the fallback.
const std::string& parsed_args::value(const std::string& name, const std::string& fallback) const {
  const auto it = options.find(name);
  return it == options.end() || it->second.empty() ? fallback : it->second.front();
}

// An empty list means either an absent option or a flag that was given; has() tells them apart.
const std::vector<std::string>& parsed_args::values(const std::string& name) const {
  const auto it = options.find(name);
  return it == options.end() ? no_values : it->second;
}

// Only the start is examined: a minus, then a digit or a point and a digit. "-0.5" and "-.5" pass,
// and so does "-5abc"; text without a minus gives false. The casts matter because isdigit is
// undefined for negative char values.
bool looks_numeric(const std::string& text) {
  if (text.size() < 2 || text[0] != '-') return false;
  const unsigned char c = static_cast<unsigned char>(text[1]);
  return std::isdigit(c) ||
         (c == '.' && text.size() > 2 && std::isdigit(static_cast<unsigned char>(text[2])));
}

parsed_args parse_command_line(const command_spec& command, const std::vector<std::string>& args) {
  parsed_args r;
  const std::string cmd = std::string("'orvadel ") + command.name + "'";
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument and a lone "-" are positional, as is everything after "--".
    const bool option_like = !options_done && a.size() > 1 && a[0] == '-' && !looks_numeric(a);
    if (!option_like) {
      r.positional.push_back(a);
      continue;
    }
    // Only the first "--" is dropped; a second one is kept as a positional value.
    if (a == "--") {
      options_done = true;
      continue;
    }
    std::string name = a;
    std::string inline_value;
    bool has_inline = false;
    // Only long options are split, at the first '=': "--output=a=b.tif" gives the value "a=b.tif",
    // while "-o=x" is looked up whole.
    if (a.rfind("--", 0) == 0) {
      const std::size_t eq = a.find('=');
      if (eq != std::string::npos) {
        name = a.substr(0, eq);
        inline_value = a.substr(eq + 1);
        has_inline = true;
      }
    }
    const option_spec* spec = find_option(command, name);
    if (!spec) {
      std::string owners;
      // A known option on the wrong command gets a more helpful message: "--step" given to grid
      // names series and points.
      for (const command_spec& other : command_specs()) {
        if (&other != &command && find_option(other, name)) {
          owners += owners.empty() ? other.name : std::string(", ") + other.name;
        }
      }
      if (!owners.empty()) {
        throw input_error(name + " is not an option of " + cmd + " (it is one of " + owners + ")" +
                          usage_hint(command));
      }
      throw input_error("unknown option " + quote(name) + " for " + cmd + usage_hint(command));
    }
    // Filing under the long name makes "-o a --output b" count as the same option given twice.
    const std::string canonical = spec->name;
    // Help is kept out of the options map and may be repeated. Reading goes on, so a mistake later
    // in the line still throws.
    if (canonical == "--help") {
      r.help = true;
      continue;
    }
    // Must come before the lookup below, which creates the entry and would make every option look
    // repeated.
    if (!spec->repeatable && r.options.count(canonical)) {
      throw input_error(canonical + " is given more than once");
    }
    // For a flag the empty entry is the whole record: it is what makes has() true.
    std::vector<std::string>& values = r.options[canonical];
    if (spec->values == 0) {
      if (has_inline) throw input_error(canonical + " takes no value");
      continue;
    }
    const std::string needs =
        canonical + " needs " +
        (spec->values == 1 ? std::string("a value (") + spec->value_names + ")"
                           : std::to_string(spec->values) + " values: " + spec->value_names);
    std::vector<std::string> given;
    if (has_inline) {
      // The inline form can carry one value only, so "--los=35" is refused.
      if (spec->values != 1) {
        throw input_error(needs + ", after the option and separated by spaces");
      }
      given.push_back(inline_value);
    } else {
      for (int k = 0; k < spec->values; ++k) {
        if (i + 1 >= args.size()) {
          throw input_error(given.empty() ? needs
                                          : needs + " (got " + std::to_string(given.size()) + ")");
        }
        const std::string& v = args[i + 1];
        // Catches a forgotten value: "--step --height 5" stops at "--height", while "--bbox -10 20
        // -5 30" passes because its negative numbers are values.
        if (v.size() > 1 && v[0] == '-' && !looks_numeric(v)) {
          throw input_error(needs + ", not the option " + quote(v));
        }
        given.push_back(v);
        // Moves the outer loop past the value, which would otherwise be read again as a positional
        // one.
        ++i;
      }
    }
    // Covers both forms, "--step=" and a separate empty argument.
    for (const std::string& v : given) {
      if (v.empty()) throw input_error(needs + ", not an empty one");
      values.push_back(v);
    }
  }
  return r;
}

// The first missing name sits at the index equal to the number of values given: with DATE LAT LON
// and one value, names[1] reports LAT. In the same way positional[names.size()] is the first value
// too many.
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
