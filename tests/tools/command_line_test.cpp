// The command line of a subcommand: options and positionals read into typed values, the
// messages of every mistake, and the help made from the same definitions.
#include "command_line.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "common.hpp"
#include "errors.hpp"
#include "text.hpp"

namespace {

using namespace orvadel::cli;

// The options of `command`, read from "orvadel COMMAND ARGS...".
template <class Options>
Options parse(const char* command, std::vector<std::string> args) {
  // parse_invocation takes the arguments as they follow the program's own name, so the command
  // goes in as element 0: parse("point", {"-h"}) would read the line "point -h". The vector is
  // passed by value, so the caller's list stays as it was.
  args.insert(args.begin(), command);
  const invocation call = parse_invocation(args);
  EXPECT_EQ(call.what, invocation::action::run);
  EXPECT_EQ(call.command, command);
  const Options* o = std::get_if<Options>(&call.options);
  // get_if gives null when the variant holds the options of another command. ADD_FAILURE is used
  // because GoogleTest's fatal assertions need a function that returns void; the default options
  // returned here let the caller run on after the failure is recorded.
  if (!o) {
    ADD_FAILURE() << "no options of " << command;
    return Options{};
  }
  return *o;
}

// The message of the input_error that reading the command line throws.
std::string refusal(std::vector<std::string> args) {
  // Only input_error is caught: an exception of another type passes through and fails the test by
  // itself. The word returned when nothing is thrown occurs in none of the messages looked for, so
  // an accepted line fails the search for its refusal.
  try {
    parse_invocation(args);
  } catch (const input_error& e) {
    return e.what();
  }
  return "accepted";
}

TEST(Args, NegativeNumbersArePositionalValues) {
  // Options may stand among the positionals: --height and its value lie between latitude and
  // longitude here, and -20 is taken as the option's value while -.5 and -1e3 fill LAT and LON. No
  // --step is given, so the 60 s checked below is the default.
  const auto r = parse<series_options>("series", {"2009-04-13", "-.5", "--height", "-20", "-1e3"});
  EXPECT_EQ(r.lat, -0.5);
  EXPECT_EQ(r.lon, -1e3);
  EXPECT_EQ(r.height, -20.0);
  EXPECT_FALSE(r.span);
  EXPECT_EQ(r.from.mjd, 54934);  // 2009-04-13, 0h to 24h
  EXPECT_EQ(r.to.mjd, 54935);
  EXPECT_EQ(r.step, 60.0);
  // The tool reads numbers correctly rounded: through long double, these land one unit
  // in the last place off.
  const auto p = parse<point_options>("point", {"2009-04-13T00:00", "51.704542", "-41.001417"});
  // Exact equality is meant: the compiler rounds the literals to the nearest double, so the parsed
  // text has to give the same bits.
  EXPECT_EQ(p.lat, 51.704542);
  EXPECT_EQ(p.lon, -41.001417);
  // After "--" every argument is a value.
  const auto after =
      parse<point_options>("point", {"--height", "1", "--", "2009-04-13T12:00", "-.5", "-1"});
  EXPECT_EQ(after.lat, -0.5);
  EXPECT_EQ(after.time.seconds, 43200.0);
  // After -- the text -x is no longer looked up as an option; it arrives as LON and is refused as
  // a number.
  EXPECT_EQ(refusal({"point", "--", "2009-04-13T12:00", "0", "-x"}),
            "longitude '-x' is not a number");
}

// A value of --los that names an existing file is a raster, any other a number, and the
// message says which was tried.
TEST(Args, LosValuesThatNameFilesAreRasters) {
  // The process number keeps the names apart when several test processes share a working
  // directory. The first name also begins with digits, 2024los_..., so a reader that took a
  // leading number from the text would go wrong here.
  const std::string stem = "los_" + std::to_string(getpid());
  const std::string inc = "2024" + stem + "_inc.tif", head = stem + "_head.tif";
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before the first parse. Their text is no raster: reading the command line goes by the name of
  // an existing file.
  for (const std::string& f : {inc, head}) std::ofstream(f) << "a raster\n";
  // The working directory named from its parent: "../tools/".
  char* cwd = getcwd(nullptr, 0);
  // getcwd with a null buffer returns memory from malloc, which free takes back after the copy. In
  // /a/tools the name after the last slash is tools, so up becomes ../tools/ and the path leads
  // out of the directory and back in.
  const std::string dir = cwd ? cwd : "";
  std::free(cwd);
  const std::string up = "../" + dir.substr(dir.rfind('/') + 1) + "/";
  struct los_case {
    std::array<std::string, 2> los;
    std::array<std::string, 2> rasters;  // empty: numbers
    std::string refusal;                 // empty: accepted
  };
  const los_case cases[] = {
      {{inc, head}, {inc, head}, ""},
      {{"./" + inc, "./" + head}, {"./" + inc, "./" + head}, ""},
      {{up + inc, head}, {up + inc, head}, ""},
      {{"39.5", "-12"}, {}, ""},
      // One raster and one number, either way round.
      {{inc, "-12"}, {inc, ""}, ""},
      {{"39.5", "./" + head}, {"", "./" + head}, ""},
      {{"2024" + stem + "_none.tif", head},
       {},
       "--los INCIDENCE '2024" + stem +
           "_none.tif' is not a number (no file has that name, so it was read as a number)"},
      {{"2024" + stem + "_none.tif", "2024" + stem + "_none.tif"},
       {},
       "--los INCIDENCE '2024" + stem +
           "_none.tif' is not a number (no file has that name, so it was read as a number)"},
      {{"39", "west"}, {}, "--los HEADING 'west' is not a number (no file has that name"},
  };
  // A case with a refusal is searched for its message and goes no further. Otherwise an empty
  // string in rasters marks a side that was read as a number; the numbers in the accepted cases
  // are 39.5 and -12, which is what the checks at the end compare.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.los[0] + " " + c.los[1]);
    const std::vector<std::string> args = {"grid",       "--like", "a.tif",  "--at",
                                           "2009-04-13", "--los",  c.los[0], c.los[1]};
    if (!c.refusal.empty()) {
      const std::string message = refusal(args);
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
      continue;
    }
    // parse() puts the command in front again, so it is dropped here.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    const auto g = parse<grid_options>("grid", rest);
    ASSERT_TRUE(g.los);
    EXPECT_EQ(g.los->rasters, c.rasters);
    if (c.rasters[0].empty()) {
      EXPECT_EQ(g.los->incidence, 39.5);
    }
    if (c.rasters[1].empty()) {
      EXPECT_EQ(g.los->heading, -12.0);
    }
  }
  for (const std::string& f : {inc, head}) std::remove(f.c_str());
}

TEST(Args, OptionsInEveryForm) {
  const auto g = parse<grid_options>(
      "grid", {"--bbox", "-1", "-2", "3", "4", "--spacing=0.5", "--at", "2009-04-13",
               "--at=2009-04-14", "-o", "x.tif", "-q", "--los", "30", "-.5", "--scale", "utc"});
  ASSERT_TRUE(g.bbox);
  // The parentheses around the array keep the commas of its braces from being read as separators
  // of macro arguments. --bbox takes four values in a row, negative ones included; a repeated --at
  // appends to a list, where a repeated --bbox or --height is refused.
  EXPECT_EQ(*g.bbox, (std::array<double, 4>{-1, -2, 3, 4}));
  EXPECT_EQ(g.spacing, 0.5);
  ASSERT_EQ(g.at.size(), 2u);
  EXPECT_EQ(g.at[1].mjd, 54935);
  EXPECT_EQ(g.output, "x.tif");
  EXPECT_TRUE(g.settings.quiet);
  EXPECT_EQ(g.settings.scale, ORVADEL_SCALE_UTC);
  ASSERT_TRUE(g.los);
  EXPECT_FALSE(g.los->from_rasters());
  EXPECT_EQ(g.los->heading, -0.5);

  const auto s = parse<series_options>(
      "series", {"--from", "2009-04-13T06:00", "--to", "2009-04-14", "-0.5", "10", "--frame", "xyz",
                 "--format", "json", "--ephemeris", "precise", "--dut1", "0.25", "--step", "1h"});
  // A span given with --from and --to: the two positionals left are LAT and LON. The date
  // 2009-04-14 without a time stands for the end of that day, so to.mjd is 54934 + 2.
  EXPECT_TRUE(s.span);
  EXPECT_EQ(s.from.seconds, 21600.0);
  EXPECT_EQ(s.to.mjd, 54936);  // a bare --to date: its 24:00
  EXPECT_EQ(s.lat, -0.5);
  EXPECT_EQ(s.settings.frame, ORVADEL_FRAME_XYZ);
  EXPECT_EQ(s.format, output_format::json);
  EXPECT_EQ(s.settings.ephemeris, ORVADEL_EPHEMERIS_PRECISE);
  EXPECT_EQ(s.settings.dut1, 0.25);
  EXPECT_EQ(s.step, 3600.0);

  const auto p =
      parse<points_options>("points", {"-", "--from", "2009-04-13", "--to", "2009-04-13T01:00"});
  EXPECT_EQ(p.file, "-");
  EXPECT_TRUE(p.instants.at.empty());
  EXPECT_TRUE(p.instants.from && p.instants.to);
  EXPECT_FALSE(p.instants.step);

  // The help flag after a command names the command whose help is wanted, and the missing TIME,
  // LAT and LON are no mistake on such a line.
  const invocation help = parse_invocation({"point", "-h"});
  EXPECT_EQ(help.what, invocation::action::help);
  EXPECT_EQ(help.command, "point");
  // --help wins over a mistake on the same line.
  EXPECT_EQ(parse_invocation({"series", "--height", "x", "--help"}).what, invocation::action::help);
}

TEST(Args, MistakesNameTheOption) {
  struct bad_case {
    const char* command;
    std::vector<std::string> args;
    const char* message;
  };
  // Messages are searched for as substrings, so an entry may give a part. An option that lacks
  // values does not swallow the option after it: in --bbox 1 2 3 --spacing 1 the fourth value
  // would be --spacing, and that is what the message names.
  const bad_case cases[] = {
      {"series", {"--colour"}, "unknown option '--colour' for 'orvadel series'"},
      {"point",
       {"--from", "x"},
       "--from is not an option of 'orvadel point' (it is one of series, points, eop)"},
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
      {"series", {"--format", "csv", "--format", "json"}, "--format is given more than once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), c.command);
    const std::string m = refusal(args);
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
  }
}

// What a typed option refuses, named by the option and with the text quoted.
TEST(Args, TypedValuesAreRefusedWhole) {
  // A complete and valid line, so that the one option added by a case is the sole cause of the
  // refusal.
  const std::vector<std::string> day = {"series", "2009-04-13", "0", "0"};
  struct bad_case {
    std::vector<std::string> extra;
    const char* message;
  };
  const bad_case cases[] = {
      {{"--height", "12abc"}, "--height '12abc' is not a number"},
      {{"--height", "0x10"}, "--height '0x10' is not a number"},
      {{"--height", "1e5.5"}, "--height '1e5.5' is not a number"},
      {{"--height", "100000.5"}, "--height '100000.5' is outside [-12000, 100000] metres"},
      {{"--dut1", "0.9"}, "--dut1 '0.9' is outside (-0.9, 0.9) seconds"},
      {{"--dut1", "0.1s"}, "--dut1 '0.1s' is not a number"},
      {{"--step", "-5"}, "--step '-5'"},
      {{"--frame", "1"}, "--frame '1' is not one of neu, xyz"},  // not the enumerator's number
      {{"--format", "CSV"}, "--format 'CSV' is not one of csv, json, table"},
      {{"--ephemeris", "series "}, "--ephemeris 'series ' is not one of series, precise"},
      {{"--scale", "gpst"}, "--scale 'gpst' is not one of"},
      {{"--step", "0s"}, "--step '0s' must lie between"},
      {{"--step", "30"}, "--step '30': give a unit: 30s or 30min"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = day;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const std::string m = refusal(args);
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
  }
  EXPECT_NE(refusal({"series", "2009-04-13", "91", "0"}).find("latitude '91' is outside [-90, 90]"),
            std::string::npos);
  EXPECT_NE(refusal({"point", "2009-04-13T00:00", "0", "1.5.1"})
                .find("longitude '1.5.1' is not a number"),
            std::string::npos);
  EXPECT_NE(refusal({"grid", "--bbox", "0", "0", "95", "1", "--spacing", "1", "--at", "2009-04-13"})
                .find("--bbox NORTH '95' is outside [-90, 90]"),
            std::string::npos);
}

TEST(Args, TheProgramAndItsCommand) {
  EXPECT_EQ(parse_invocation({"--version"}).what, invocation::action::version);
  const invocation help = parse_invocation({"help", "grid"});
  EXPECT_EQ(help.what, invocation::action::help);
  EXPECT_EQ(help.command, "grid");
  // The text stored by the help command is compared with what help_text builds, so the two ways to
  // it cannot drift apart unnoticed.
  EXPECT_EQ(help.help, help_text("grid"));
  EXPECT_EQ(parse_invocation({"--help"}).command, "");
  // After the command, the names of commands are values: a station file called "grid".
  EXPECT_EQ(parse<points_options>("points", {"grid", "--at", "2009-04-13"}).file, "grid");

  struct bad_case {
    std::vector<std::string> args;
    const char* message;
  };
  const bad_case cases[] = {
      {{"--step=5", "series"}, "--step goes after the command (series, points, eop)"},
      {{"--colour"}, "unknown option '--colour'; see 'orvadel --help'"},
      {{"orbit", "1"}, "unknown command 'orbit'"},
      {{"help", "orbit"}, "unknown command 'orbit'"},
      {{"--version=1"}, "--version takes no value"},
      {{}, "a command is needed"},
      {{"series", "2009-04-13", "1"}, "LON is required"},
      {{"series", "2009-04-13", "1", "2", "3"}, "the value '3' is one too many"},
      {{"series", "--from", "2009-04-13", "--to", "2009-04-14", "2009-04-13", "1", "2"},
       "with --from and --to, give LAT LON (no DATE)"},
      {{"point", "2009-04-13T12:00Z", "1", "2", "--scale", "tt"}, "give --scale utc"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-04-13T12:00Z",
        "--minus", "2009-04-12T12:00"},
       "--minus '2009-04-12T12:00' names no scale, where --at '2009-04-13T12:00Z' is a UTC time"},
      {{"points", "f.csv", "--at", "2009-04-13", "--from", "2009-04-13", "--to", "2009-04-14"},
       "--at excludes --"},
      {{"points", "f.csv", "--step", "1h"}, "--step requires --from"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--like", "a.tif", "--at",
        "2009-04-13"},
       "--bbox excludes --like"},
      {{"grid", "--spacing", "1", "--like", "a.tif", "--at", "2009-04-13"},
       "--spacing requires --bbox"},
      {{"grid", "--like", "a.tif"}, "--at is required"},
      {{"grid", "--at", "2009-04-13"}, "give the grid"},
      {{"grid", "--like", "a.tif", "--at", "2009-04-13", "--los", "95", "0"},
       "--los INCIDENCE '95' must lie in [0, 90) degrees"},
  };
  // The empty argument list among the cases stands for the program run with nothing after its
  // name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string m = refusal(c.args);
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
  }
}

// The help is CLI11's, made from the options that parse: each command's help names
// each of its options with the values it takes.
TEST(Args, HelpNamesEveryOption) {
  struct help_case {
    const char* command;
    std::vector<std::string> lines;
  };
  const help_case cases[] = {
      {"", {"Usage: orvadel [OPTIONS] [COMMAND]", "  series ", "  point ", "  points ", "  grid "}},
      {"series",
       {"Usage: orvadel series [OPTIONS] DATE LAT LON", "  --step DURATION ", "  --plot FILE.svg ",
        "  --frame neu|xyz ", "  --format csv|json|table ", "  -q,--quiet "}},
      {"point", {"Usage: orvadel point [OPTIONS] TIME LAT LON", "  --height METRES "}},
      {"points",
       {"Usage: orvadel points [OPTIONS] FILE", "  --at TIME ... ", "  --from DATE|TIME "}},
      {"grid",
       {"  --bbox SOUTH WEST NORTH EAST", "  --los INCIDENCE HEADING ", "  -o,--output FILE ",
        "  --of GTiff|COG|netCDF ", "  --ot Float32|Float64 ", "  --co NAME=VALUE ",
        "  --height METRES|RASTER ", "  --ephemeris series|precise ", "  --dut1 SECONDS "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string text = help_text(c.command);
    for (const std::string& l : c.lines) EXPECT_NE(text.find(l), std::string::npos) << l;
    std::size_t longest = 0, start = 0;
    // Walks the line breaks: start is the first character of a line and end its break, so end -
    // start is the line's length in bytes without the break.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      longest = std::max(longest, end - start);
    }
    EXPECT_LE(longest, 88u) << text;
  }
}

TEST(Text, QuotingIsShortAndEscaped) {
  EXPECT_EQ(quote("abc"), "'abc'");
  EXPECT_EQ(quote("a'b\\c"), "'a\\'b\\\\c'");
  // The length is passed so that the text is counted in bytes: ESC, [, 2, J, the line break and
  // the two bytes of an accented letter make 7. Control bytes and bytes above ASCII come out as \x
  // and two hex digits.
  EXPECT_EQ(quote(std::string("\x1b[2J\n\xc3\xa9", 7)), "'\\x1b[2J\\x0a\\xc3\\xa9'");
  const std::string long_text(1000, 'x');
  EXPECT_EQ(quote(long_text), "'" + std::string(40, 'x') + "'...");
}

// A library's message is given whole, not between quotes: its quotes stay as they are.
TEST(Text, OutsideMessagesAreEscapedWhole) {
  EXPECT_EQ(escape("`a.tif' not recognized"), "`a.tif' not recognized");
  EXPECT_EQ(escape(std::string("\x1b[2J\nat x\\y\xc3\xa9", 13)),
            "\\x1b[2J\\x0aat x\\\\y\\xc3\\xa9");
  const std::string long_text(1000, 'x');
  EXPECT_EQ(escape(long_text), long_text);
}

TEST(Text, LongitudesReduceExactly) {
  // fmod is exact: the reduced angle is the same point, to the bit.
  for (double lon : {1e20, -1e20, 720.0, -400.0, 359.5, 1e300}) {
    SCOPED_TRACE(lon);
    // The sign is kept: -400 reduces to -40, not to 320, and the result lies strictly between -360
    // and 360. Reducing it again changes nothing.
    const double r = reduce_longitude(lon);
    EXPECT_GT(r, -360.0);
    EXPECT_LT(r, 360.0);
    EXPECT_EQ(reduce_longitude(r), r);
  }
  EXPECT_EQ(reduce_longitude(720.0), 0.0);
  EXPECT_EQ(reduce_longitude(-400.0), -40.0);
}

TEST(Text, StationValuesAreBounded) {
  // The limits themselves belong to the range, as 100000 shows. One plus sign in front of a number
  // is taken, two signs are not.
  EXPECT_THROW(parse_height("1e308"), input_error);
  EXPECT_THROW(parse_height("-12000.5"), input_error);
  EXPECT_EQ(parse_height("100000"), 100000.0);
  EXPECT_THROW(parse_latitude("90.5"), input_error);
  EXPECT_THROW(parse_number("inf", "x"), input_error);
  EXPECT_THROW(parse_number("1e400", "x"), input_error);
  EXPECT_THROW(parse_number("+-1", "x"), input_error);
  EXPECT_EQ(parse_number("+1.5", "x"), 1.5);
}

TEST(Text, NumbersNearerZeroThanAnyDoubleAreItsZero) {
  // Correctly rounded, as a reader of decimals rounds them: an underflow is a zero of
  // the sign written, a subnormal is itself; an overflow stays refused.
  struct tiny_case {
    const char* text;
    double value;
    bool negative;
  };
  // The smallest subnormal is about 4.94e-324. 2e-324 is less than half of it and rounds to zero,
  // while 5e-324 rounds to it and is kept.
  const tiny_case cases[] = {{"1e-400", 0.0, false},         {"-1e-400", 0.0, true},
                             {"+1e-400", 0.0, false},        {"2e-324", 0.0, false},
                             {"-1e-99999", 0.0, true},       {"5e-324", 5e-324, false},
                             {"-2.5e-308", -2.5e-308, true}, {"1e-310", 1e-310, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const double v = parse_number(c.text, "latitude");
    EXPECT_EQ(v, c.value);
    // -0.0 == 0.0 holds, so the sign of a zero needs a check of its own.
    EXPECT_EQ(std::signbit(v), c.negative);
  }
  EXPECT_EQ(parse_latitude("1e-400"), 0.0);
  for (const char* huge : {"1e400", "-1e400", "1e99999"}) {
    SCOPED_TRACE(huge);
    try {
      parse_number(huge, "latitude");
      ADD_FAILURE() << "accepted";
    } catch (const input_error& e) {
      EXPECT_NE(std::string(e.what()).find("is not a finite number"), std::string::npos);
    }
  }
}

TEST(Text, CsvTextFieldsAreSafeInSpreadsheets) {
  struct field_case {
    const char* text;
    const char* written;
  };
  // A field with a comma, a quote or a line break is quoted and its quotes doubled. Text that
  // begins with =, +, -, @ or a tab gets an apostrophe in front and is quoted too: +1 is written
  // "'+1". An equals sign further on, or an apostrophe already in front, changes nothing.
  const field_case cases[] = {
      {"WTZR", "WTZR"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "\"'+1\""},
      {"-12.5", "\"'-12.5\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\t=1", "\"'\t=1\""},
      {"a=b", "a=b"},
      {"'=already", "'=already"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(csv_field(c.text), c.written);
  }
}

}  // namespace
