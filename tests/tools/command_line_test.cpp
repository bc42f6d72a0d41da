// The command line of a subcommand: options, values and positionals, and the messages
// of every mistake.
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.hpp"
#include "text.hpp"

namespace {

using namespace orvadel::cli;

// The arguments of `command`, read from "orvadel COMMAND ARGS...".
parsed_args parse(const char* command, std::vector<std::string> args) {
  // The command goes in front because parse_invocation expects it as the first argument; the
  // program's own name is not in the list. The vector is taken by value, so the insertion leaves
  // the caller's arguments as they were.
  args.insert(args.begin(), command);
  // An input_error thrown here is not caught, so it passes through to the test; the cases of
  // mistakes depend on that.
  const invocation call = parse_invocation(args);
  // These checks are EXPECT because a fatal ASSERT returns without a value, which a function
  // returning parsed_args does not allow.
  EXPECT_EQ(call.what, invocation::action::run);
  EXPECT_EQ(call.command, command);
  return call.args;
}

TEST(Args, NegativeNumbersArePositionalValues) {
  // A leading dash does not make an option when a number follows, so -0.5, -.5 and -1e3 stay
  // positionals in the order given. The -20 stands right after --height and becomes its value,
  // which is why it is absent from the positionals.
  const auto r = parse("series", {"2009-04-13", "-0.5", "-.5", "--height", "-20", "-1e3"});
  EXPECT_EQ(r.positional, (std::vector<std::string>{"2009-04-13", "-0.5", "-.5", "-1e3"}));
  EXPECT_EQ(r.value("--height", ""), "-20");
}

TEST(Args, OptionsInEveryForm) {
  // The four arguments after --bbox are its values, two of them negative. A repeated --at collects
  // its values in order, whether written with a space or with =. The short forms -o and -q are
  // looked up below by their long names.
  const auto r = parse("grid", {"--bbox", "-1", "-2", "3", "4", "--spacing=0.5", "--at", "A",
                                "--at=B", "-o", "x.tif", "-q", "--", "-z"});
  EXPECT_EQ(r.values("--bbox"), (std::vector<std::string>{"-1", "-2", "3", "4"}));
  EXPECT_EQ(r.value("--spacing", ""), "0.5");
  EXPECT_EQ(r.values("--at"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(r.value("--output", ""), "x.tif");
  EXPECT_TRUE(r.has("--quiet"));
  EXPECT_EQ(r.positional, (std::vector<std::string>{"-z"}));  // after --, a value
  const invocation help = parse_invocation({"point", "-h"});
  EXPECT_EQ(help.what, invocation::action::help);
  EXPECT_EQ(help.command, "point");
}

TEST(Args, MistakesNameTheOption) {
  struct bad_case {
    const char* command;
    std::vector<std::string> args;
    const char* message;
  };
  // Where two mistakes meet, the expected message fixes which one is reported. In "--los 1 2 --los
  // 3" it is the short count (got 1), not the repetition, while a complete second --bbox is
  // reported as repeated. In "--plot= x.svg" the empty value after = is the mistake; x.svg is not
  // taken in its place.
  const bad_case cases[] = {
      {"series", {"--colour"}, "unknown option '--colour' for 'orvadel series'"},
      {"point",
       {"--from", "x"},
       "--from is not an option of 'orvadel point' (it is one of series, points)"},
      {"series", {"--step"}, "--step needs a value (DURATION)"},
      {"series",
       {"--step", "--height", "1"},
       "--step needs a value (DURATION), not the option '--height'"},
      {"series", {"--plot", ""}, "--plot needs a value (FILE.svg), not an empty one"},
      {"series", {"--plot="}, "--plot needs a value (FILE.svg), not an empty one"},
      {"series", {"--leap-seconds", ""}, "--leap-seconds needs a value (FILE), not an empty one"},
      {"grid", {"--bbox", "1", "2", "3"}, "--bbox needs 4 values: SOUTH WEST NORTH EAST (got 3)"},
      {"grid", {"--los=30"}, "--los needs 2 values"},
      {"series", {"--height", "1", "--height", "2"}, "--height is given more than once"},
      {"series", {"--quiet=yes"}, "--quiet takes no value"},
      {"series", {"-q", "-q"}, "--quiet is given more than once"},
      {"series", {"--plot=", "x.svg"}, "--plot needs a value (FILE.svg), not an empty one"},
      {"grid",
       {"--bbox", "1", "2", "3", "--spacing", "1"},
       "--bbox needs 4 values: SOUTH WEST NORTH EAST, not the option '--spacing'"},
      {"grid",
       {"--bbox", "1", "2", "3", "4", "--bbox", "1", "2", "3", "4"},
       "given more than once"},
      {"grid",
       {"--los", "1", "2", "--los", "3"},
       "--los needs 2 values: INCIDENCE HEADING (got 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      parse(c.command, c.args);
      // Reached only when the parser accepted the arguments. ADD_FAILURE neither throws nor
      // returns, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const input_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Args, TheProgramAndItsCommand) {
  EXPECT_EQ(parse_invocation({"--version"}).what, invocation::action::version);
  const invocation help = parse_invocation({"help", "grid"});
  EXPECT_EQ(help.what, invocation::action::help);
  EXPECT_EQ(help.command, "grid");
  // Help without a command leaves the command empty, which tells it apart from "help grid" above.
  EXPECT_EQ(parse_invocation({"--help"}).command, "");
  // After the command, the names of commands are values: a station file called "grid".
  EXPECT_EQ(parse("points", {"grid", "--at", "series"}).positional,
            std::vector<std::string>{"grid"});

  struct bad_case {
    std::vector<std::string> args;
    const char* message;
  };
  const bad_case cases[] = {
      {{"--step=5", "series"}, "--step goes after the command (series, points)"},
      {{"--colour"}, "unknown option '--colour'; see 'orvadel --help'"},
      {{"orbit", "1"}, "unknown command 'orbit'"},
      {{"--version=1"}, "--version takes no value"},
      {{}, "a command is needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      // Called directly, since parse() would put a command first and so hide the mistakes tested
      // here, such as an empty argument list.
      parse_invocation(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const input_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Args, PositionalCounts) {
  // Parsing accepts two positionals without complaint; the count is checked by expect_positionals
  // against the names. DATE and LAT take the two values, so LON is the one reported.
  const auto r = parse("series", {"2009-04-13", "1"});
  try {
    expect_positionals("series", r, {"DATE", "LAT", "LON"});
    ADD_FAILURE();
  } catch (const input_error& e) {
    EXPECT_NE(std::string(e.what()).find("LON is missing"), std::string::npos) << e.what();
  }
  // The three names account for 2009-04-13, 1 and 2, so the message has to quote the fourth value.
  const auto many = parse("series", {"2009-04-13", "1", "2", "3"});
  try {
    expect_positionals("series", many, {"DATE", "LAT", "LON"});
    ADD_FAILURE();
  } catch (const input_error& e) {
    EXPECT_NE(std::string(e.what()).find("the value '3' is one too many"), std::string::npos)
        << e.what();
  }
}

TEST(Text, QuotingIsShortAndEscaped) {
  EXPECT_EQ(quote("abc"), "'abc'");
  EXPECT_EQ(quote("a'b\\c"), "'a\\'b\\\\c'");
  // The seven bytes are ESC, "[2J", a line feed and the two UTF-8 bytes of one accented letter.
  // Control bytes and bytes beyond ASCII become \x with two hex digits, so the letter appears byte
  // by byte.
  EXPECT_EQ(quote(std::string("\x1b[2J\n\xc3\xa9", 7)), "'\\x1b[2J\\x0a\\xc3\\xa9'");
  const std::string long_text(1000, 'x');
  // Only 40 of the 1000 characters are kept. The dots stand outside the closing quote, so a
  // shortened text differs from one that itself ends in dots.
  EXPECT_EQ(quote(long_text), "'" + std::string(40, 'x') + "'...");
}

TEST(Text, LongitudesReduceExactly) {
  // fmod is exact: the reduced angle is the same point, to the bit.
  for (double lon : {1e20, -1e20, 720.0, -400.0, 359.5, 1e300}) {
    SCOPED_TRACE(lon);
    const double r = reduce_longitude(lon);
    // The range is open at both ends and covers both signs, because fmod keeps the sign of its
    // first operand: -400 gives -40, not 320.
    EXPECT_GT(r, -360.0);
    EXPECT_LT(r, 360.0);
    EXPECT_EQ(reduce_longitude(r), r);
  }
  EXPECT_EQ(reduce_longitude(720.0), 0.0);
  EXPECT_EQ(reduce_longitude(-400.0), -40.0);
}

TEST(Text, StationValuesAreBounded) {
  EXPECT_THROW(parse_height("1e308"), input_error);
  EXPECT_THROW(parse_height("-12000.5"), input_error);
  // A height of 100000 passes while 1e308 is refused, although both are finite doubles: the bounds
  // are narrower than the type's range.
  EXPECT_EQ(parse_height("100000"), 100000.0);
  EXPECT_THROW(parse_latitude("90.5"), input_error);
  EXPECT_THROW(parse_number("inf", "x"), input_error);
  // This text is a well-formed number too large for a double; it must be refused rather than
  // become infinity.
  EXPECT_THROW(parse_number("1e400", "x"), input_error);
  EXPECT_THROW(parse_number("+-1", "x"), input_error);
  EXPECT_EQ(parse_number("+1.5", "x"), 1.5);
}

}  // namespace
