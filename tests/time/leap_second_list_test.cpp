// Leap-second lists read into the TAI - UTC table: what is accepted, every refusal with
// its line and an escaped excerpt, the files that are refused before reading (FIFO,
// device, directory, oversize), the system's own list, and the choice between the
// built-in table and a list.
#include "time/leap_second_list.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "time/calendar.hpp"
#include "time/leap_second_file.hpp"
#include "time/sha1.hpp"
#include "time/utc_leap_seconds_table.hpp"

namespace {

using orvadel::time::builtin_utc_leap_seconds;
using orvadel::time::leap_list_result;
using orvadel::time::leap_list_status;
using orvadel::time::parse_leap_second_list;
using orvadel::time::read_leap_second_list;
using orvadel::time::utc_leap_entry;
using orvadel::time::utc_leap_table;

// Both system-list tests skip when this path is not readable, so they check nothing on a machine
// without the file. ChooseUtcLeapTable.SystemList reads this path but has the chooser read the
// library's own system_leap_second_list, so the two must name the same file for its comparison to
// hold.
constexpr const char* system_list = "/usr/share/zoneinfo/leap-seconds.list";

// NTP seconds of 0h of a day: seconds from 1900-01-01 (MJD 15020), as the format defines.
std::string ntp(int32_t mjd) { return std::to_string(int64_t{mjd - 15020} * 86400); }

// Modified Julian days, which ntp() turns into the stamps written out as literals in the lists
// below: 41317 - 15020 = 26297 days, times 86400 is 2272060800. In the same way 41499 gives
// 2287785600 and 41683 gives 2303683200.
constexpr int32_t mjd_1972_01_01 = 41317, mjd_1972_07_01 = 41499, mjd_1973_01_01 = 41683,
                  mjd_2017_01_01 = 57754, mjd_2026_06_28 = 61219, mjd_2027_01_01 = 61406,
                  mjd_2027_06_28 = 61584, mjd_2100_01_01 = 88069;

// The digits that a list's #h line covers, hashed, as "#h" and five groups.
std::string hash_line(const std::string& covered) {
  // SHA-1 gives five 32-bit words, one for each group of the line. The caller must pass bare
  // digits in the order the parser hashes them, with no tabs, spaces or line ends between them.
  const auto d = orvadel::time::sha1_of(covered);
  char text[64];
  // Zero padding makes each group eight digits wide, so the line is 48 characters and fits the
  // buffer with its NUL. The form without padding is built by hand in AcceptedLists.
  std::snprintf(text, sizeof text, "#h\t%08x %08x %08x %08x %08x\n", d[0], d[1], d[2], d[3], d[4]);
  return text;
}

// Whether list_text writes a #h line when it writes a #@ line (which needs one).
enum class hash_kind { with_expiry, never };

// A list of the given entries, with #$ and #@ lines when given, and a correct #h line
// as asked for.
std::string list_text(const std::vector<utc_leap_entry>& entries, std::optional<int32_t> expiry,
                      std::optional<int32_t> update = {}, hash_kind hash = hash_kind::with_expiry) {
  std::string text = "# a list for the tests\n";
  // Collects what the hash covers while the text is written: update, expiry, then day and offset
  // of each entry, run together. Update 1972-01-01, expiry 1973-01-01 and one entry of 10 s give
  // "2272060800", "2303683200", "2272060800" and "10" joined without separators.
  std::string covered;
  if (update) {
    text += "#$\t" + ntp(*update) + "\n";
    covered += ntp(*update);
  }
  if (expiry) {
    text += "#@\t" + ntp(*expiry) + "\n";
    covered += ntp(*expiry);
  }
  for (const auto& e : entries) {
    text += ntp(e.mjd) + "\t" + std::to_string(e.tai_minus_utc_s) + "\t# an entry\n";
    covered += ntp(e.mjd) + std::to_string(e.tai_minus_utc_s);
  }
  // A list without an expiry gets no #h line even under with_expiry. The parser accepts that, but
  // refuses an expiry that has no hash.
  if (hash == hash_kind::with_expiry && expiry) {
    text += hash_line(covered);
  }
  return text;
}

// The table's storage is larger than its contents, so the copy stops at count; slots past it are
// not entries. The result is a fresh vector that callers may shorten or extend.
std::vector<utc_leap_entry> builtin_entries() {
  const utc_leap_table& t = builtin_utc_leap_seconds;
  return {t.entries.begin(), t.entries.begin() + static_cast<std::ptrdiff_t>(t.count)};
}

// Compares days and offsets but not expiry or update, so a table from a list can match the
// built-in one while expiring on another day. A failed count check ends this helper before the
// loop, though not the test that called it.
void expect_same_entries(const utc_leap_table& got, const utc_leap_table& want) {
  ASSERT_EQ(got.count, want.count);
  for (std::size_t i = 0; i < want.count; ++i) {
    EXPECT_EQ(got.entries[i].mjd, want.entries[i].mjd) << "entry " << i;
    EXPECT_EQ(got.entries[i].tai_minus_utc_s, want.entries[i].tai_minus_utc_s) << "entry " << i;
  }
}

// Whether every byte of a message is printable ASCII.
bool printable(const char* message) {
  // Stops at the first NUL, so an empty message counts as printable. Control bytes, DEL and
  // anything from 0x80 up fail, which is how the tests notice a raw byte of a bad list reaching a
  // message.
  for (const char* p = message; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) >= 0x7f) {
      return false;
    }
  }
  return true;
}

// The process id keeps test processes running at the same time from sharing a file. Within one
// process the same name gives the same path, so callers unlink it when done.
std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "orvadel_leap_" + std::to_string(::getpid()) + "_" + name;
}

// Binary mode keeps CR, LF and the byte count exactly as given, which the size-limit test depends
// on. An earlier file at the path is replaced.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// The outcome depends on the installed file, so nothing here fixes its number of entries or its
// expiry, only what must hold for a list at least as long as the built-in table.
TEST(LeapSecondList, SystemListParsesToTheBuiltInEntries) {
  if (::access(system_list, R_OK) != 0) {
    GTEST_SKIP() << system_list << " is not installed (Debian package tzdata)";
  }
  const leap_list_result r = read_leap_second_list(system_list);
  ASSERT_EQ(r.status, leap_list_status::ok) << r.line << ": " << r.message;
  EXPECT_STREQ(r.message, "");
  // No leap second since 2017; a newer list may only add entries.
  ASSERT_GE(r.table.count, builtin_utc_leap_seconds.count);
  // The loop runs over the built-in count, not the list's, so entries the list adds at its end are
  // left uncompared.
  for (std::size_t i = 0; i < builtin_utc_leap_seconds.count; ++i) {
    EXPECT_EQ(r.table.entries[i].mjd, builtin_utc_leap_seconds.entries[i].mjd);
    EXPECT_EQ(r.table.entries[i].tai_minus_utc_s,
              builtin_utc_leap_seconds.entries[i].tai_minus_utc_s);
  }
  EXPECT_TRUE(r.table.expiry_stated);
  EXPECT_GT(r.table.expiry_mjd, mjd_2017_01_01);
  EXPECT_TRUE(r.table.update_mjd.has_value());
  // Runs the table through the library's separate table check as well, so that what the parser
  // accepts also meets the rules set for tables.
  EXPECT_EQ(orvadel::time::check_utc_leap_table(r.table), orvadel::time::utc_leap_table_fault::ok);
}

TEST(LeapSecondList, AcceptedLists) {
  const auto entries = builtin_entries();
  struct accepted_case {
    std::string text;
    std::size_t count;
    int32_t expiry;
    bool expiry_stated;
    std::optional<int32_t> update;
    const char* why;
  };
  // The update day 60863 has to lie on or before the expiry, 61219, or the list would be refused.
  // This text has all the line kinds and is reused below for the CR LF variant and the entry
  // comparison.
  const std::string whole = list_text(entries, mjd_2026_06_28, 60863);
  std::string crlf;
  // Puts a CR before each LF and leaves the #h line's digits as they were. The case passes only if
  // line ends stay outside the hash.
  for (const char c : whole) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::string no_zeros;
  {
    // Hash groups may drop their leading zeros and use capitals.
    const std::string covered = ntp(mjd_1972_07_01) + ntp(mjd_1972_01_01) + "10";
    // The covered text must follow list_text's order by hand: the expiry 1972-07-01, then the
    // entry's day and its offset 10, with no update in front.
    const auto d = orvadel::time::sha1_of(covered);
    char line[64];
    std::snprintf(line, sizeof line, "#h %X %X %X %X %X\n", d[0], d[1], d[2], d[3], d[4]);
    // hash_kind::never keeps list_text from writing its own #h line, since a list with two of them
    // is refused.
    no_zeros = list_text({{mjd_1972_01_01, 10}}, mjd_1972_07_01, {}, hash_kind::never) + line;
  }
  // Where no #@ line is given, the expected expiry is the day of the last entry and expiry_stated
  // is false. In the case with comments after the stamps, #@ stands before #$ in the text, yet the
  // hash takes the update first: the order of the covered digits is fixed and does not follow the
  // order of the lines.
  const accepted_case cases[] = {
      {whole, 28, mjd_2026_06_28, true, 60863, "every line kind, with its hash"},
      {crlf, 28, mjd_2026_06_28, true, 60863, "CR LF line ends"},
      {list_text({{mjd_1972_01_01, 10}}, std::nullopt), 1, mjd_1972_01_01, false, std::nullopt,
       "one entry, no #$, #@ or #h: expires with its last entry"},
      {list_text({{mjd_1972_01_01, 10}, {mjd_1972_07_01, 9}, {mjd_1973_01_01, 10}}, mjd_1973_01_01),
       3, mjd_1973_01_01, true, std::nullopt, "a negative leap second, expiring on the last day"},
      {"   2272060800 10\n\n  \t# indented comment\n\t2287785600\t11 # no line end", 2,
       mjd_1972_07_01, false, std::nullopt, "indentation, blank lines, no final line end"},
      {"#" + std::string(1000, 'c') + "\n2272060800 10 #" + std::string(1000, 'c') + "\n", 1,
       mjd_1972_01_01, false, std::nullopt, "comments far longer than the kept part of a line"},
      {"#@ 2287785600 # the expiry\n#$ 2272060800 # the update\n2272060800 10\n" +
           hash_line(ntp(mjd_1972_01_01) + ntp(mjd_1972_07_01) + ntp(mjd_1972_01_01) + "10"),
       1, mjd_1972_07_01, true, mjd_1972_01_01, "comments after the stamps"},
      {"#x not a tag\n#\n#!$ 1\n2272060800 10\n", 1, mjd_1972_01_01, false, std::nullopt,
       "other # lines are comments"},
      {no_zeros, 1, mjd_1972_07_01, true, std::nullopt, "hash groups without leading zeros"},
      {list_text({{mjd_1972_01_01, 10}, {mjd_2100_01_01, 11}}, mjd_2100_01_01), 2, mjd_2100_01_01,
       true, std::nullopt, "a leap second at the end of 2099"},
  };
  // The status is asserted, so the first list refused ends the whole test; the fields after it are
  // only expected, so one run reports all that differ for a case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const leap_list_result r = parse_leap_second_list(c.text);
    ASSERT_EQ(r.status, leap_list_status::ok) << r.line << ": " << r.message;
    EXPECT_EQ(r.table.count, c.count);
    EXPECT_EQ(r.table.expiry_mjd, c.expiry);
    EXPECT_EQ(r.table.expiry_stated, c.expiry_stated);
    EXPECT_EQ(r.table.update_mjd, c.update);
    EXPECT_EQ(orvadel::time::check_utc_leap_table(r.table),
              orvadel::time::utc_leap_table_fault::ok);
  }
  // The table above checks counts and dates only; this compares each entry of the full list with
  // the built-in table it was written from.
  expect_same_entries(parse_leap_second_list(whole).table, builtin_utc_leap_seconds);
}

TEST(LeapSecondList, RefusalsNameTheLine) {
  // Lines 1 and 2 of every list of 1972 below: "2272060800 10" and "2287785600 11".
  const std::string start = "2272060800 10\n2287785600 11\n";
  std::string many;  // 257 entries, a month apart, alternately +1 s and -1 s
  {
    int year = 1972, month = 1;
    for (int i = 0; i < 257; ++i) {
      // Dereferenced without a check because each date made here is the first of a real month; the
      // months run from January 1972 to May 1993.
      const int32_t mjd = *orvadel::time::civil_to_mjd(year, month, 1);
      many += ntp(mjd) + " " + std::to_string(i % 2 == 0 ? 10 : 11) + "\n";
      if (++month == 13) {
        month = 1;
        ++year;
      }
    }
  }
  struct refusal_case {
    std::string text;
    std::size_t line;
    const char* message;  // the start of the message
    const char* why;
  };
  // 2303683200 is 1973-01-01, a valid day for a third entry, so most cases after start differ from
  // a good list in one detail. Some lists break two rules, and the expected message then fixes
  // which is reported: the one expiring on 1972-01-01 also has no #h line, but is refused for the
  // expiry coming before its last entry. A tag line put before start moves the entries to later
  // lines, which the numbers in the messages follow.
  const refusal_case cases[] = {
      {"# comments only\n\n", 0, "no leap-second entries", "no entries"},
      {"", 0, "no leap-second entries", "empty text"},
      {start + "2303683200 twelve\n", 3,
       "expected 'NTP_SECONDS TAI_MINUS_UTC [# comment]', found '2303683200 twelve'", "a word"},
      {start + "2303683200\n", 3, "expected 'NTP_SECONDS", "one number"},
      {start + "2303683200 12 13\n", 3, "expected 'NTP_SECONDS", "three numbers"},
      {start + "2303683200 +12\n", 3, "expected 'NTP_SECONDS", "a sign"},
      {start + "2303683200 012\n", 3, "expected 'NTP_SECONDS", "a leading zero"},
      {start + "2303683200.0 12\n", 3, "expected 'NTP_SECONDS", "a decimal point"},
      {start + "99999999999999999999 12\n", 3, "expected 'NTP_SECONDS", "beyond 64 bits"},
      {start + "2303683201 12\n", 3, "timestamp 2303683201 is not at 0h of a day", "not 0h"},
      {start + "2303596800 12\n", 3, "timestamp 2303596800 (1972-12-31) is not the first day",
       "not the first of a month"},
      {start + "6311520000 12\n", 3, "timestamp 6311520000 lies after 2100-01-01",
       "after 2100-01-01"},
      {"2287785600 11\n", 1, "the first entry must be 2272060800 10", "begins in July 1972"},
      {"2272060800 11\n", 1, "the first entry must be 2272060800 10", "begins at 11 s"},
      {"2240524800 9\n2272060800 10\n", 1, "the first entry must be", "an entry before 1972"},
      {start + "2287785600 12\n", 3, "timestamp 2287785600 does not come after the entry of line 2",
       "a repeated day"},
      {start + "2272060800 12\n", 3, "timestamp 2272060800 does not come after", "out of order"},
      {start + "2303683200 13\n", 3, "TAI - UTC goes from 11 s to 13 s", "a step of 2 s"},
      {start + "2303683200 11\n", 3, "TAI - UTC goes from 11 s to 11 s", "a step of 0 s"},
      {many, 257, "more than 256 entries", "more entries than a table holds"},
      {"#@ soon\n" + start, 1, "expected '#@ NTP_SECONDS', found '#@ soon'", "a word for #@"},
      {"#$\n" + start, 1, "expected '#$ NTP_SECONDS'", "an empty #$"},
      {"#@ 2303683200 2303683200\n" + start, 1, "expected '#@ NTP_SECONDS'", "two numbers"},
      {"#@ 2303683200\n#@ 2303683200\n" + start, 2, "a second #@ line (the first is line 1)",
       "two #@ lines"},
      {"#$ 2272060800\n" + start + "#$ 2272060800\n", 4, "a second #$ line (the first is line 1)",
       "two #$ lines"},
      {"#@ 2303683201\n" + start, 1, "#@ time 2303683201 is not at 0h of a day", "#@ not 0h"},
      {"#$ 2240524800\n" + start, 1, "#$ time 2240524800 lies before 1972-01-01",
       "an update before 1972"},
      {"#@ 6311520000\n" + start, 1, "#@ time 6311520000 lies after 2100-01-01",
       "an expiry after 2100"},
      {"#@ 2272060800\n" + start, 1,
       "the expiry 1972-01-01 comes before the last entry, 1972-07-01 (line 3)",
       "an expiry before the last entry"},
      {"#$ 2335219200\n#@ 2303683200\n" + start, 1,
       "the update 1974-01-01 comes after the expiry 1973-01-01 (line 2)",
       "an update after the expiry"},
      {"#$ 2272060800\n#@ 2303683200\n" + start, 2,
       "the list has an expiry line (#@) but no #h hash line to check it by: the file is cut "
       "short or was edited",
       "an expiry without a hash"},
      {start + "#h 1 2 3 4\n", 3, "expected '#h' and five groups of up to 8 hexadecimal digits",
       "four groups"},
      {start + "#h 1 2 3 4 5 6\n", 3, "expected '#h' and five groups", "six groups"},
      {start + "#h 1 2 3 4 123456789\n", 3, "expected '#h' and five groups", "nine digits"},
      {start + "#h 1 2 3 4 5g\n", 3, "expected '#h' and five groups", "not hexadecimal"},
      {start + "#h 1 2 3 4 5\n#h 1 2 3 4 5\n", 4, "a second #h line (the first is line 3)",
       "two #h lines"},
      {start + "#h 1 2 3 4 5\n", 3,
       "the #h hash does not match the list: the file is damaged or was edited", "wrong hash"},
      {start + std::string(300, '1') + "\n", 3, "line longer than 256 characters: '1111",
       "a data line running past the kept part"},
      {"#@ " + std::string(300, '2') + "\n" + start, 1, "line longer than 256 characters",
       "an expiry line running past it"},
      {start + "#h " + std::string(300, 'a') + "\n", 3, "line longer than 256 characters",
       "a hash line running past it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const leap_list_result r = parse_leap_second_list(c.text);
    EXPECT_EQ(r.status, leap_list_status::malformed);
    EXPECT_EQ(r.line, c.line);
    // rfind with position 0 can match only at the beginning, so this tests a prefix. A case may
    // therefore give just the first words of a long message.
    EXPECT_EQ(std::string(r.message).rfind(c.message, 0), 0u) << r.message;
    EXPECT_EQ(r.table.count, 0u);  // nothing of a refused list is kept
    EXPECT_TRUE(printable(r.message)) << r.message;
  }
}

TEST(LeapSecondList, HashCoversTheStampsAndEveryNumber) {
  const std::vector<utc_leap_entry> entries = {{mjd_1972_01_01, 10}, {mjd_1972_07_01, 11}};
  // Written as six lines: comment, #$, #@, two entries, #h. The unedited list must parse first, or
  // the refusals below would prove nothing about the edits.
  const std::string good = list_text(entries, mjd_1973_01_01, mjd_1972_01_01);
  ASSERT_EQ(parse_leap_second_list(good).status, leap_list_status::ok);
  // Each edit keeps a valid list but for the hash.
  struct edit_case {
    std::string from, to;
    const char* why;
  };
  // The edits stay within the other rules, so only the hash can refuse them. The entry moved to
  // 1973-01-01 falls on the expiry day itself, which is allowed, and changing 11 to 9 after 10 is
  // a step of -1 s. The tag or the offset is part of the searched text because 2272060800 stands
  // both in the #$ line and in the first entry.
  const edit_case edits[] = {
      {"#$\t" + ntp(mjd_1972_01_01), "#$\t" + ntp(mjd_1972_01_01 + 1), "the update"},
      {"#@\t" + ntp(mjd_1973_01_01), "#@\t" + ntp(mjd_1973_01_01 + 1), "the expiry"},
      {ntp(mjd_1972_07_01) + "\t11", ntp(mjd_1973_01_01) + "\t11", "an entry's day"},
      {ntp(mjd_1972_07_01) + "\t11", ntp(mjd_1972_07_01) + "\t9", "an entry's offset"},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.why);
    std::string text = good;
    const auto at = text.find(e.from);
    // Must stop here when the text is not found, since replace throws for a position past the end.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, e.from.size(), e.to);
    const leap_list_result r = parse_leap_second_list(text);
    EXPECT_EQ(r.status, leap_list_status::malformed);
    EXPECT_EQ(std::string(r.message).rfind("the #h hash does not match", 0), 0u) << r.message;
    // The mismatch is reported at the #h line, the sixth, and not at the line that was edited.
    EXPECT_EQ(r.line, 6u);
  }
}

TEST(LeapSecondList, AListCutBeforeItsEndIsNeverTakenAsCurrent) {
  // The built-in entries through 2017 (37 s) in a list expiring 2026-06-28, with its hash.
  const std::string whole = list_text(builtin_entries(), mjd_2026_06_28, 60863);
  const leap_list_result full = parse_leap_second_list(whole);
  ASSERT_EQ(full.status, leap_list_status::ok) << full.message;
  ASSERT_EQ(full.table.entries[full.table.count - 1].tai_minus_utc_s, 37);
  // Cut before its last three entries: what is left ends at 34 s (2009).
  std::string cut = whole;
  // Each pass removes the last line: searching from size - 2 skips the final line end and finds
  // the one before it, and everything after that goes. Four passes take the #h line and then the
  // entries of 37, 36 and 35 s.
  for (int k = 0; k < 4; ++k) cut.erase(cut.rfind('\n', cut.size() - 2) + 1);
  ASSERT_EQ(cut.find("#h"), std::string::npos);
  ASSERT_NE(cut.find(ntp(54832) + "\t34"), std::string::npos);  // 2009-01-01, 34 s, kept
  const leap_list_result r = parse_leap_second_list(cut);
  EXPECT_EQ(r.status, leap_list_status::malformed);
  EXPECT_EQ(r.line, 3u);  // the #@ line, after the comment and the #$ line
  EXPECT_EQ(std::string(r.message).rfind("the list has an expiry line (#@) but no #h hash line", 0),
            0u)
      << r.message;
  EXPECT_EQ(r.table.count, 0u);
  // Without its expiry line too, the list vouches for its last entry's day alone: it is
  // taken, and expired from 2009-01-01 on, so later instants are flagged.
  std::string no_expiry = cut;
  const std::size_t expiry_at = no_expiry.find("#@");
  // Removes the line together with its line end. The search finds the right place because the
  // opening comment has a space after its #, not an @. The #$ line stays, so an update alone does
  // not call for a hash.
  no_expiry.erase(expiry_at, no_expiry.find('\n', expiry_at) + 1 - expiry_at);
  const leap_list_result undated = parse_leap_second_list(no_expiry);
  ASSERT_EQ(undated.status, leap_list_status::ok) << undated.message;
  EXPECT_FALSE(undated.table.expiry_stated);
  EXPECT_EQ(undated.table.expiry_mjd, 54832);
}

TEST(LeapSecondList, ExcerptsAreShortAndEscaped) {
  struct excerpt_case {
    // A std::string and not a C string, so that a line can hold a NUL byte. That case passes the
    // length 14 and splits its literal after \0, because the zeros that follow would otherwise be
    // read as part of the octal escape.
    std::string line;
    std::string excerpt;  // as quoted in the message
    const char* why;
  };
  // An excerpt has at most 40 characters, counted after escaping, including the three dots when it
  // is cut. So 41 x become 37 and the dots. With 36 x and two control bytes the full form would
  // need 36 + 8 = 44; one escape plus dots would need 43, so both are dropped. With 32 x the total
  // is exactly 40 and nothing is cut. Of 200 escape bytes nine remain: 9 * 4 + 3 = 39.
  const excerpt_case cases[] = {
      {"\x1b[31m2272060800 10", "\\x1b[31m2272060800 10", "an escape sequence"},
      {std::string("22720608\0"
                   "00 10",
                   14),
       "22720608\\x0000 10", "a NUL byte"},
      {"2272060800\x7f 10", "2272060800\\x7f 10", "DEL"},
      {"2272060800 ten\r", "2272060800 ten", "the CR of a CR LF line end is not the line's"},
      {"2272060800 ten\r\r", "2272060800 ten\\x0d", "only one CR is"},
      {"2272060800 \xc3\xa9", "2272060800 \\xc3\\xa9", "UTF-8"},
      {"'2272060800'\t10\\", "\\'2272060800\\'\\t10\\\\", "quote, tab and backslash"},
      {std::string(40, 'x'), std::string(40, 'x'), "40 characters fit"},
      {std::string(41, 'x'), std::string(37, 'x') + "...", "41 do not"},
      {std::string(36, 'x') + "\x01\x02", std::string(36, 'x') + "...",
       "no escape sequence is cut"},
      {std::string(32, 'x') + "\x01\x02", std::string(32, 'x') + "\\x01\\x02",
       "escape sequences up to 40 characters fit"},
      {std::string(200, '\x1b'), "\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b...",
       "a long run of control bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The added line end is what turns a trailing CR of a case into a CR LF end.
    const leap_list_result r = parse_leap_second_list(c.line + "\n");
    ASSERT_EQ(r.status, leap_list_status::malformed);
    const std::string message = r.message;
    const std::string prefix = "expected 'NTP_SECONDS TAI_MINUS_UTC [# comment]', found '";
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
    // Takes what lies between the opening quote, which ends the prefix, and the last character,
    // which is checked below to be the closing quote.
    const std::string quoted = message.substr(prefix.size(), message.size() - prefix.size() - 1);
    EXPECT_EQ(quoted, c.excerpt);
    EXPECT_LE(quoted.size(), orvadel::time::leap_list_excerpt_chars);
    EXPECT_EQ(message.back(), '\'');
    EXPECT_TRUE(printable(r.message)) << message;
  }
}

// A valid list padded with comment lines to exactly size bytes.
std::string list_of_size(std::size_t size) {
  // The size must be at least that of the unpadded list; a smaller one returns the list as it is,
  // longer than asked. Padding after the #h line does not disturb the hash, as comments are not
  // covered by it.
  std::string text = list_text(builtin_entries(), mjd_2026_06_28);
  while (text.size() < size) {
    const std::size_t room = size - text.size();
    const std::size_t line = std::min<std::size_t>(room, 80);
    // Adds exactly line bytes, counting the line end, so the loop lands on size without passing
    // it. The second character is another # or the line end, so padding cannot be mistaken for a
    // #$, #@ or #h line.
    text += std::string(line - 1, '#') + "\n";  // a comment, or at the very end a blank line
  }
  return text;
}

TEST(LeapSecondList, SizeLimit) {
  const std::size_t limit = orvadel::time::leap_list_max_bytes;
  // The messages expected below spell out 65536 and 65537, so a changed limit should fail here
  // first.
  ASSERT_EQ(limit, 65536u);
  const std::string at_limit = list_of_size(limit);
  const std::string over = list_of_size(limit + 1);
  ASSERT_EQ(at_limit.size(), limit);
  ASSERT_EQ(over.size(), limit + 1);
  // The limit is inclusive: 65536 bytes parse and one more is refused. The file reader below must
  // draw the line at the same byte and word its message alike.
  EXPECT_EQ(parse_leap_second_list(at_limit).status, leap_list_status::ok);
  const leap_list_result r = parse_leap_second_list(over);
  EXPECT_EQ(r.status, leap_list_status::too_large);
  EXPECT_STREQ(r.message, "larger than 65536 bytes (65537 bytes)");

  const std::string at_path = temp_path("at_limit.list"), over_path = temp_path("over.list");
  write_file(at_path, at_limit);
  write_file(over_path, over);
  EXPECT_EQ(read_leap_second_list(at_path.c_str()).status, leap_list_status::ok);
  const leap_list_result f = read_leap_second_list(over_path.c_str());
  EXPECT_EQ(f.status, leap_list_status::too_large);
  EXPECT_STREQ(f.message, "larger than 65536 bytes (65537 bytes)");
  EXPECT_EQ(f.table.count, 0u);
  ::unlink(at_path.c_str());
  ::unlink(over_path.c_str());
}

TEST(LeapSecondList, FilesThatAreRefused) {
  const std::string fifo = temp_path("fifo.list");
  ::unlink(fifo.c_str());
  // mkfifo fails if the path already exists, which is why a leftover is unlinked first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string wrong_hash = temp_path("wrong_hash.list");
  write_file(wrong_hash, "2272060800 10\n#h 0 0 0 0 0\n");
  const std::string tests_dir = ORVADEL_TIME_TEST_DATA;
  struct file_case {
    std::string path;
    leap_list_status status;
    std::size_t line;
    int error_number;
    const char* message;  // the start of the message
    const char* why;
  };
  // error_number is nonzero only for the file that cannot be opened. A directory is refused by its
  // kind, so it keeps 0 although its message reads like a system error. The malformed cases show
  // that a file reports the same lines and messages as text passed to the parser.
  const file_case cases[] = {
      // Read, it would never end; refused from its kind alone.
      {"/dev/zero", leap_list_status::not_regular_file, 0, 0,
       "not a regular file (a character device)", "an endless device"},
      // Opened, it would wait for a writer; refused from its kind alone.
      {fifo, leap_list_status::not_regular_file, 0, 0, "not a regular file (a FIFO)", "a FIFO"},
      {tests_dir, leap_list_status::not_regular_file, 0, 0, "Is a directory", "a directory"},
      {"/nonexistent/leap-seconds.list", leap_list_status::cannot_open, 0, ENOENT,
       "No such file or directory", "a missing file"},
      {wrong_hash, leap_list_status::malformed, 2, 0, "the #h hash does not match", "a wrong hash"},
      {tests_dir + "/leap_1974_bad_step.list", leap_list_status::malformed, 8, 0,
       "TAI - UTC goes from 11 s to 13 s", "a fixture with a step of 2 s"},
      {tests_dir + "/leap_1974_cut.list", leap_list_status::malformed, 5, 0,
       "the list has an expiry line (#@) but no #h hash line", "a fixture cut before its end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const leap_list_result r = read_leap_second_list(c.path.c_str());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.error_number, c.error_number);
    EXPECT_EQ(std::string(r.message).rfind(c.message, 0), 0u) << r.message;
    EXPECT_EQ(r.table.count, 0u);
  }
  // A null path gives the same status as a missing file.
  EXPECT_EQ(read_leap_second_list(nullptr).status, leap_list_status::cannot_open);
  ::unlink(fifo.c_str());
  ::unlink(wrong_hash.c_str());
}

TEST(LeapSecondList, FixtureFileWithHash) {
  // The path is joined by literal concatenation, so ORVADEL_TIME_TEST_DATA must be defined as a
  // string literal.
  const leap_list_result r = read_leap_second_list(ORVADEL_TIME_TEST_DATA "/leap_1974.list");
  ASSERT_EQ(r.status, leap_list_status::ok) << r.line << ": " << r.message;
  ASSERT_EQ(r.table.count, 4u);
  EXPECT_EQ(r.table.entries[3].mjd, 42048);  // 1974-01-01
  EXPECT_EQ(r.table.entries[3].tai_minus_utc_s, 13);
  EXPECT_EQ(r.table.expiry_mjd, 42226);  // 1974-06-28
  EXPECT_EQ(r.table.update_mjd, 41862);  // 1973-06-29
}

// ---- the choice between the built-in table and a list --------------------------------

TEST(ChooseUtcLeapTable, NewerListWhenItAgrees) {
  using orvadel::time::choose_utc_leap_table;
  using orvadel::time::leap_table_choice;
  // Both lists are taken by value, so builtin stays unchanged for the cases that follow.
  auto with = [](std::vector<utc_leap_entry> entries, std::vector<utc_leap_entry> extra) {
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
  };
  const auto builtin = builtin_entries();
  // Drops the entry of 2017-01-01, leaving a list that ends at 36 s but can still claim a later
  // expiry than the built-in table.
  auto without_2017 = builtin;
  without_2017.pop_back();
  struct choice_case {
    std::optional<std::string> text;  // nothing: no such file
    leap_table_choice choice;
    // Kept apart from choice because a list can parse as ok and still not be used, either for its
    // expiry or because it contradicts the built-in table.
    leap_list_status list_status;
    std::size_t count;  // entries of the table chosen
    int32_t expiry;     // of the table chosen
    const char* why;
  };
  const int32_t builtin_expiry = builtin_utc_leap_seconds.expiry_mjd;
  // A list is taken only if it expires strictly later and agrees with the built-in table up to
  // that table's expiry. An extra entry on 2027-01-01 is news the built-in table could not have;
  // one on 61219 - 178 = 61041, 2026-01-01, contradicts it. The list without 2017 shows that a
  // later expiry does not make up for a lacking entry. In all cases but list_newer the count and
  // expiry are the built-in ones.
  const choice_case cases[] = {
      {std::nullopt, leap_table_choice::list_unusable, leap_list_status::cannot_open, 28,
       builtin_expiry, "no list installed"},
      {"2272060800 10\n2287785600 13\n", leap_table_choice::list_unusable,
       leap_list_status::malformed, 28, builtin_expiry, "a damaged list"},
      {list_text(builtin, mjd_2017_01_01 + 180), leap_table_choice::builtin_newer,
       leap_list_status::ok, 28, builtin_expiry, "an older list"},
      {list_text(builtin, builtin_expiry), leap_table_choice::builtin_newer, leap_list_status::ok,
       28, builtin_expiry, "a list of the same expiry"},
      {list_text(builtin, mjd_2027_06_28), leap_table_choice::list_newer, leap_list_status::ok, 28,
       mjd_2027_06_28, "a newer list, no new leap second"},
      {list_text(with(builtin, {{mjd_2027_01_01, 38}}), mjd_2027_06_28),
       leap_table_choice::list_newer, leap_list_status::ok, 29, mjd_2027_06_28,
       "a newer list with a leap second after the built-in expiry"},
      {list_text(with(builtin, {{mjd_2026_06_28 - 178, 38}}), mjd_2027_06_28),
       leap_table_choice::list_disagrees, leap_list_status::ok, 28, builtin_expiry,
       "a leap second at the end of 2025, which the built-in table rules out"},
      {list_text(without_2017, mjd_2027_06_28), leap_table_choice::list_disagrees,
       leap_list_status::ok, 28, builtin_expiry, "a newer list without the leap second of 2016"},
  };
  // Guards the day arithmetic above: a day that is not the first of a month would make the list
  // malformed, and the case would no longer test disagreement.
  ASSERT_EQ(orvadel::time::time_pair_to_civil(mjd_2026_06_28 - 178, 0.0).month, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The cases share one path, so it is cleared before each; otherwise the case with no text
    // could find a file left by an earlier run.
    const std::string path = temp_path("choice.list");
    ::unlink(path.c_str());
    if (c.text) write_file(path, *c.text);
    const auto chosen = choose_utc_leap_table(path.c_str());
    EXPECT_EQ(chosen.choice, c.choice);
    EXPECT_EQ(chosen.list_status, c.list_status);
    EXPECT_EQ(chosen.table.count, c.count);
    EXPECT_EQ(chosen.table.expiry_mjd, c.expiry);
    if (c.choice == leap_table_choice::list_newer) {
      // A chosen list with 28 entries must still end at 2017, and the one with 29 at the added
      // 2027 entry.
      EXPECT_EQ(chosen.table.entries[c.count - 1].mjd,
                c.count == 28 ? mjd_2017_01_01 : mjd_2027_01_01);
    } else {
      expect_same_entries(chosen.table, builtin_utc_leap_seconds);
    }
    ::unlink(path.c_str());
  }
  // Without a path the built-in table is used, as when the list is missing.
  const auto none = choose_utc_leap_table(nullptr);
  EXPECT_EQ(none.choice, leap_table_choice::list_unusable);
  expect_same_entries(none.table, builtin_utc_leap_seconds);
}

TEST(ChooseUtcLeapTable, SystemList) {
  if (::access(system_list, R_OK) != 0) {
    GTEST_SKIP() << system_list << " is not installed (Debian package tzdata)";
  }
  using orvadel::time::leap_table_choice;
  // The chooser's result is compared with a separate read of the list, so the expected branch
  // follows whatever the installed file says.
  const auto chosen = orvadel::time::choose_utc_leap_table(orvadel::time::system_leap_second_list);
  const leap_list_result list = read_leap_second_list(system_list);
  ASSERT_EQ(chosen.list_status, leap_list_status::ok);
  // The later expiry wins; on a tie, the built-in table.
  if (list.table.expiry_mjd > builtin_utc_leap_seconds.expiry_mjd) {
    // An installed list that expires later but contradicts the built-in entries would fail here,
    // since its choice would be list_disagrees.
    EXPECT_EQ(chosen.choice, leap_table_choice::list_newer);
    EXPECT_EQ(chosen.table.expiry_mjd, list.table.expiry_mjd);
  } else {
    EXPECT_EQ(chosen.choice, leap_table_choice::builtin_newer);
    EXPECT_EQ(chosen.table.expiry_mjd, builtin_utc_leap_seconds.expiry_mjd);
  }
}

}  // namespace
