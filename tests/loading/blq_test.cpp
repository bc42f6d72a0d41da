// The BLQ reader: files as the loading services write them, and every fault naming its
// line.
#include "loading/blq.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using namespace orvadel::loading;

// Feeds BLQ text to the parser and files to the reader, and checks either the table that results
// or the fault's line and message. The tests share one station body, six lines of 11 numbers: up,
// west and south amplitudes in metres, then the phases in degrees in the same order. The helpers
// put a name above these rows or cut them short, and the tests splice lines, endings and comments
// into the result. Expected line numbers count from 1 and rest on this layout, so adding or
// removing a line here shifts them.
const char* const rows =
    "  .00352 .00123 .00080 .00032 .00187 .00112 .00063 .00003 .00082 .00044 .00037\n"
    "  .00144 .00035 .00035 .00008 .00053 .00049 .00018 .00009 .00012 .00005 .00006\n"
    "  .00086 .00023 .00023 .00006 .00029 .00028 .00010 .00007 .00004 .00002 .00001\n"
    "   -64.7  -52.0  -96.2  -55.2  -58.8 -151.4  -65.6 -138.1    8.4    5.2    2.1\n"
    "    85.5  114.5   56.5  113.6   99.4   19.1   94.1  -10.4 -167.4 -170.0 -177.7\n"
    "   109.5  147.0   92.7  148.8   50.5  -55.1   36.4 -170.4  -15.0    2.3    5.2\n";

std::string block(const std::string& name) { return "  " + name + "\n" + rows; }

// The first n rows of the block above.
std::string first_rows(int n) {
  // Each pass moves just past the next newline, so n = 0 gives an empty string. n must not exceed
  // 6: a further search finds nothing, and adding 1 to npos wraps the position back to 0.
  const std::string r = rows;
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) at = r.find('\n', at) + 1;
  return r.substr(0, at);
}

TEST(Blq, ReadsThePublishedFile) {
  blq_table t;
  const blq_result r = read_blq_file(ORVADEL_LOADING_TEST_DATA "/onsa_2009-06-25.blq", t);
  ASSERT_TRUE(r.ok) << r.message;
  // Stops the test here on a wrong count, since the next line indexes the first station.
  ASSERT_EQ(t.stations.size(), 1u);
  const blq_station& s = t.stations[0];
  EXPECT_EQ(s.name, "ONSALA");
  EXPECT_EQ(s.line, 8u);
  ASSERT_TRUE(s.has_position);
  EXPECT_EQ(s.lon, 11.9264);
  EXPECT_EQ(s.lat, 57.3958);
  EXPECT_EQ(s.height, 0.0);
  // Coefficients lie row after row, index = 11 * row + column, both from 0. Index 32 is thus the
  // last south amplitude (2 * 11 + 10), 33 the first up phase and 65 the last south phase. Exact
  // comparison requires each decimal to be read as the nearest double.
  EXPECT_EQ(s.coefficients[0], 0.00352);
  EXPECT_EQ(s.coefficients[32], 0.00001);
  EXPECT_EQ(s.coefficients[33], -64.7);
  EXPECT_EQ(s.coefficients[65], 5.2);
}

// Comments between rows, CR LF endings, blank lines, tabs, a '+' sign, several tables:
// the same numbers; names found trimmed and in any case.
TEST(Blq, ToleratesWhatTheFormatAllows) {
  std::string text = "$$ header\r\n\r\n" + block("Brest") + "$$ END TABLE\n";
  std::string second = "\t Reykjavik \t\r\n$$ CMC:  NO  (corr.tide centre of mass)\r\n";
  const std::string r = rows;
  // The offset just after the second row, where the comment and the blank line go in without
  // splitting a row.
  std::size_t cut = r.find('\n', r.find('\n') + 1) + 1;
  second += r.substr(0, cut) + "$$ a comment between rows\n\n" + r.substr(cut);
  // Puts a sign on the first south amplitude; its value is unchanged, so the comparison with the
  // plain block still holds.
  second.replace(second.find(".00086"), 6, "+.00086");
  text += second + "$$ END TABLE\n";
  blq_table t;
  const blq_result res = parse_blq(text, t);
  ASSERT_TRUE(res.ok) << res.message;
  ASSERT_EQ(t.stations.size(), 2u);
  EXPECT_EQ(t.stations[1].name, "Reykjavik");
  EXPECT_FALSE(t.stations[1].has_position);
  for (int k = 0; k < coefficient_count; ++k)
    EXPECT_EQ(t.stations[0].coefficients[k], t.stations[1].coefficients[k]) << k;
  EXPECT_EQ(t.find("  REYKJAVIK "), 1);
  EXPECT_EQ(t.find("brest"), 0);
  // A name cut short or with a character added must not match, so a prefix comparison would fail
  // here.
  EXPECT_EQ(t.find("bres"), -1);
  EXPECT_EQ(t.find("Brest2"), -1);
  EXPECT_EQ(t.find(""), -1);
}

TEST(Blq, FindsAmongManyStations) {
  std::string text;
  // 7919 and 1000 share no factor, so the 300 names differ and none is refused as a duplicate.
  // They come unsorted (ST0, ST919, ST838, ...), so the index found must be the position in the
  // file, not the rank by name.
  for (int k = 0; k < 300; ++k) text += block("ST" + std::to_string(k * 7919 % 1000));
  blq_table t;
  ASSERT_TRUE(parse_blq(text, t).ok);
  for (int k = 0; k < 300; ++k) {
    const std::string name = "st" + std::to_string(k * 7919 % 1000);
    ASSERT_EQ(t.find(name), k) << name;
  }
}

// Every fault: the line named and what is wrong.
TEST(Blq, RefusesFaultsNamingTheirLine) {
  const std::string good = block("ONSA");
  auto with_row = [&](int row, const std::string& line) {
    std::string t = "  ONSA\n";
    std::string r = rows;
    std::size_t at = 0;
    for (int k = 0; k < row; ++k) at = r.find('\n', at) + 1;
    const std::size_t end = r.find('\n', at);
    return t + r.substr(0, at) + line + r.substr(end);
  };
  // One number short of a full row; cases append or prepend values to reach 11 or to overshoot.
  const std::string ten = " .1 .1 .1 .1 .1 .1 .1 .1 .1 .1";
  struct {
    const char* what;
    std::string text;
    std::size_t line;
    const char* says;
  } cases[] = {
      {"duplicate", good + "$$\n" + block(" onsa "), 9,
       "station 'onsa' again: its block is on line 1"},
      {"short row", with_row(2, ten), 4,
       "row 3 of station 'ONSA' (line 1) has 10 numbers, 11 expected"},
      {"long row", with_row(0, ten + " .1 .1"), 2, "has 12 numbers, 11 expected"},
      {"negative amplitude", with_row(1, ten + " -.001"), 3,
       "column Ssa (west amplitude): -0.001 outside [0, 1] m"},
      {"amplitude above 1 m", with_row(0, " 1.5" + ten), 2,
       "column M2 (up amplitude): 1.5 outside [0, 1] m"},
      {"phase beyond 360", with_row(4, " 10 10 10 10 10 10 10 10 10 10 360.5"), 6,
       "360.5 outside [-360, 360] degrees"},
      {"phase below -360", with_row(5, " 10 10 10 10 -400 10 10 10 10 10 10"), 7,
       "column K1 (south phase): -400"},
      {"NaN", with_row(3, " 10 10 10 nan 10 10 10 10 10 10 10"), 5,
       "column K2 (up phase): nan outside"},
      {"text in a row", with_row(2, " .1 .1 .1 .1 .1 x.1 .1 .1 .1 .1 .1"), 4,
       "row 3 of station 'ONSA' (line 1): 'x.1' is not a number"},
      {"block cut by a name", "  ONSA\n" + first_rows(1) + block("BRST"), 3,
       "station 'ONSA' (line 1) has 1 of its 6 rows where 'BRST' stands"},
      {"block cut by the table's end", "  ONSA\n" + first_rows(2) + "$$ END TABLE\n", 4,
       "the table ends within station 'ONSA' (line 1), after 2 of its 6 rows"},
      {"file cut in a block", "  ONSA\n" + first_rows(3), 4,
       "the file ends within station 'ONSA' (line 1), after 3 of its 6 rows"},
      {"file cut in a row", "  ONSA\n" + first_rows(1) + " .00144 .00035 .00035", 3,
       "row 2 of station 'ONSA' (line 1) has 3 numbers, 11 expected"},
      {"a seventh row", good + " .1" + ten + "\n", 8,
       "a row of 11 numbers where a station's name is due"},
      {"rows without a name", std::string(rows), 1,
       "a row of 11 numbers where a station's name is due"},
      {"long name", block(std::string(65, 'N')), 1, "a station name of 65 bytes (at most 64)"},
      {"control byte in a name", block("ON\x01SA"), 1,
       "the station name 'ON\\x01SA' has a byte outside"},
      {"NUL", good + "$$ \0\n", 8, "a NUL byte"},
      {"no station", "$$ only comments\n\n$$ END TABLE\n", 0, "no station in the file (3 lines)"},
      {"empty", "", 0, "no station in the file (0 lines)"},
  };
  // The text built from a plain literal ends at the NUL, so this entry is rebuilt with an explicit
  // length of 5 bytes. The index is the position of the "NUL" case, counted from 0, and must
  // follow it when cases are inserted or removed before it.
  cases[17].text = good + std::string("$$ \0\n", 5);
  for (const auto& c : cases) {
    blq_table t;
    const blq_result r = parse_blq(c.text, t);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.line, c.line) << c.what << ": " << r.message;
    EXPECT_NE(std::string(r.message).find(c.says), std::string::npos)
        << c.what << ": " << r.message;
    if (c.line != 0) {
      const std::string prefix = "line " + std::to_string(c.line) + ": ";
      EXPECT_EQ(std::string(r.message).rfind(prefix, 0), 0u) << c.what << ": " << r.message;
    }
  }
}

// Only regular files of bounded size are read; the path is quoted, escaped and cut.
TEST(Blq, RefusesWhatIsNoBoundedRegularFile) {
  // The process id keeps concurrent runs apart, as mkdir fails on a directory that already exists.
  const std::string dir = ::testing::TempDir() + "blq_files_" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string fifo = dir + "/fifo", large = dir + "/large.blq", odd = dir + "/odd\x07name";
  // Nothing ever writes to this FIFO, so a reader that opened it in blocking mode would hang
  // instead of reporting a fault.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FILE* f = std::fopen(large.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // Extends the empty file to one byte over the limit without writing data, which tests the bound
  // at its edge.
  ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(blq_max_bytes) + 1), 0);
  std::fclose(f);
  struct {
    std::string path;
    const char* says;
  } cases[] = {
      {dir, "Is a directory"},
      {fifo, "not a regular file (a FIFO)"},
      {large, "larger than 67108864 bytes"},
      {odd, "\\x07name"},
      {dir + "/absent.blq", "No such file or directory"},
  };
  for (const auto& c : cases) {
    blq_table t;
    const blq_result r = read_blq_file(c.path.c_str(), t);
    EXPECT_FALSE(r.ok) << c.path;
    EXPECT_EQ(r.line, 0u);
    EXPECT_NE(std::string(r.message).find(c.says), std::string::npos) << r.message;
    // Bounds the message even though it quotes the path, whose length depends on the temporary
    // directory.
    EXPECT_LT(std::string(r.message).size(), 200u) << r.message;
  }
  ::unlink(fifo.c_str());
  ::unlink(large.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
