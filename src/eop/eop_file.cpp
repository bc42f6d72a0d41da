/*
 * Reads a table of daily Earth orientation values from a file or from text in memory, in one of
 * three layouts. The file is gathered into a string and handed to the text parser, which picks a
 * layout from the first line that is not blank and runs that layout's parser from the top. Both
 * parsers check a line in full, compare its calendar date with its MJD, and append the day to one
 * shared result. The first fault puts a status, place and message in that result and ends the
 * parse, and a failed result is returned without days.
 */
#include "eop/eop_file.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "time/civil_dates.hpp"
#include "time/excerpt.hpp"
#include "time/regular_file.hpp"

namespace orvadel::eop {

const char* format_name(eop_format format) noexcept {
  switch (format) {
    case eop_format::c04_14:
      return "EOP 14 C04";
    case eop_format::c04_20:
      return "EOP 20 C04";
    default:
      return "finals2000A";
  }
}

namespace {

#if defined(__GNUC__)
__attribute__((format(printf, 5, 6)))
#endif
void
fail(eop_read_result& r, eop_read_status status, std::size_t line, std::size_t column,
     const char* format, ...) noexcept {
  // Lines and columns count from 1; callers pass 0 where a fault has no single place, as for a
  // whole file. A message too long for r.message is cut, still NUL-terminated.
  r.status = status;
  r.line = line;
  r.column = column;
  va_list args;
  va_start(args, format);
  std::vsnprintf(r.message, sizeof r.message, format, args);
  va_end(args);
}

bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// A plain decimal: an optional minus, digits with at most one point, at least one digit;
// no exponent, no "inf" or "nan".
std::optional<double> plain_decimal(std::string_view s) noexcept {
  // The scan settles the form before from_chars runs, which by itself would take "inf" and "nan".
  // "-.5" and "12.50" pass it; "", "-", ".", "+1", "1e3" and "1.2.3" do not.
  std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  bool digit = false, point = false;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (is_digit(s[k])) {
      digit = true;
    } else if (s[k] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double v = 0.0;
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  // A number beyond the range of a double gives an error code here, so it counts as no number
  // rather than as infinity.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A whole number of at most nine digits, optionally negative.
std::optional<std::int32_t> plain_integer(std::string_view s) noexcept {
  std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  // Refuses an empty text and a lone minus. Nine digits reach at most 999999999, below the int32
  // limit of 2147483647, which is why the result of from_chars below needs no check.
  if (s.size() == i || s.size() - i > 9) return std::nullopt;
  for (std::size_t k = i; k < s.size(); ++k)
    if (!is_digit(s[k])) return std::nullopt;
  std::int32_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// A field of a fixed-column line: [start, start + width) (0-based), trimmed of blanks;
// past the end of a short line it is empty.
std::string_view field(std::string_view line, std::size_t start, std::size_t width) noexcept {
  // substr throws when the start lies beyond the end, which would end the process from a noexcept
  // function. A width that runs past the end is merely cut.
  if (start >= line.size()) return {};
  std::string_view f = line.substr(start, width);
  while (!f.empty() && is_blank(f.front())) f.remove_prefix(1);
  while (!f.empty() && is_blank(f.back())) f.remove_suffix(1);
  return f;
}

// The first character of a field that is not a blank: where a message points.
std::size_t column_in(std::string_view line, std::size_t start, std::size_t width) noexcept {
  // Turns the 0-based position into a 1-based column. A field that is all blank, or past the end
  // of the line, gives the column where it starts.
  for (std::size_t k = start; k < start + width && k < line.size(); ++k)
    if (!is_blank(line[k])) return k + 1;
  return start + 1;
}

// The lines of the text, CR of CRLF taken off, with their 1-based numbers.
class lines {
 public:
  explicit lines(std::string_view text) noexcept : text_(text) {}
  bool next(std::string_view& line) noexcept {
    // A final newline does not open another line: "a\n" gives "a" and then false, while "a\n\nb"
    // gives "a", an empty line and "b". Empty lines are counted too, so number() agrees with an
    // editor's count.
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Steps over the newline; after a last line without one it lands past the end, which the test
    // at the top accepts.
    pos_ = stop + 1;
    ++number_;
    return true;
  }
  std::size_t number() const noexcept { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

bool blank_line(std::string_view line) noexcept {
  for (const char c : line)
    if (!is_blank(c)) return false;
  return true;
}

// Appends a day after checking that it follows the last one; false (r failed) otherwise.
bool append_day(eop_read_result& r, const eop_day& d, std::size_t line, std::size_t column) {
  // Keeps the days consecutive, so days[k].mjd equals days[0].mjd + k. After 60000, a second 60000
  // is refused as not following, 60003 is refused with 2 days missing, and 60001 is appended. The
  // first day may be any.
  if (!r.days.empty()) {
    const std::int32_t last = r.days.back().mjd;
    if (d.mjd <= last) {
      fail(r, eop_read_status::days_out_of_order, line, column,
           "day MJD %d does not follow the day before (MJD %d)", d.mjd, last);
      return false;
    }
    if (d.mjd != last + 1) {
      fail(r, eop_read_status::days_out_of_order, line, column,
           "day MJD %d follows MJD %d: %d days are missing", d.mjd, last, d.mjd - last - 1);
      return false;
    }
  }
  r.days.push_back(d);
  return true;
}

// Whether a calendar date names the day mjd; r failed otherwise.
bool date_matches(eop_read_result& r, std::int32_t year, std::int32_t month, std::int32_t day,
                  std::int32_t mjd, std::size_t line, std::size_t column) noexcept {
  // The date is redundant with the MJD, so a slip in either shows up as a disagreement: 2000-01-02
  // beside MJD 51544 fails, because that date is 51545.
  const std::optional<std::int32_t> m = time::gregorian_to_mjd(year, month, day);
  if (!m.has_value()) {
    fail(r, eop_read_status::malformed, line, column, "%04d-%02d-%02d is not a date", year, month,
         day);
    return false;
  }
  if (*m != mjd) {
    fail(r, eop_read_status::malformed, line, column,
         "the date %04d-%02d-%02d is MJD %d, not the line's MJD %d", year, month, day, *m, mjd);
    return false;
  }
  return true;
}

// ---- finals2000A -----------------------------------------------------------------

enum class kind { integer, decimal, flag };
// One field of the fixed layout. The table of these must run in increasing, non-overlapping
// columns, since the check for blanks walks the gaps between neighbours.
struct column_field {
  std::size_t start, width;  // 0-based
  kind what;
  const char* name;
  std::size_t decimals = 0;  // of a decimal field: Fwidth.decimals, its point placed so
};

// The layout of a finals2000A line (columns 1-based in the comments).
constexpr column_field finals_fields[] = {
    {0, 2, kind::integer, "year"},                      // 1-2
    {2, 2, kind::integer, "month"},                     // 3-4
    {4, 2, kind::integer, "day"},                       // 5-6
    {7, 8, kind::decimal, "MJD", 2},                    // 8-15
    {16, 1, kind::flag, "polar motion flag"},           // 17
    {18, 9, kind::decimal, "x_p", 6},                   // 19-27
    {27, 9, kind::decimal, "x_p error", 6},             // 28-36
    {37, 9, kind::decimal, "y_p", 6},                   // 38-46
    {46, 9, kind::decimal, "y_p error", 6},             // 47-55
    {57, 1, kind::flag, "UT1-UTC flag"},                // 58
    {58, 10, kind::decimal, "UT1-UTC", 7},              // 59-68
    {68, 10, kind::decimal, "UT1-UTC error", 7},        // 69-78
    {79, 7, kind::decimal, "LOD", 4},                   // 80-86
    {86, 7, kind::decimal, "LOD error", 4},             // 87-93
    {95, 1, kind::flag, "nutation flag"},               // 96
    {97, 9, kind::decimal, "dX", 3},                    // 98-106
    {106, 9, kind::decimal, "dX error", 3},             // 107-115
    {116, 9, kind::decimal, "dY", 3},                   // 117-125
    {125, 9, kind::decimal, "dY error", 3},             // 126-134
    {134, 10, kind::decimal, "Bulletin B x_p", 6},      // 135-144
    {144, 10, kind::decimal, "Bulletin B y_p", 6},      // 145-154
    {154, 11, kind::decimal, "Bulletin B UT1-UTC", 7},  // 155-165
    {165, 10, kind::decimal, "Bulletin B dX", 3},       // 166-175
    {175, 10, kind::decimal, "Bulletin B dY", 3},       // 176-185
};
// The last field ends at column 185, so columns 186 and 187 must be blank. Beyond 187 a line may
// still carry trailing blanks.
constexpr std::size_t finals_line_length = 187;
// Indices into finals_fields and into the arrays of finals_line, so their order must be the
// table's order.
enum {
  f_year,
  f_month,
  f_day,
  f_mjd,
  f_pm_flag,
  f_x,
  f_x_error,
  f_y,
  f_y_error,
  f_ut1_flag,
  f_ut1,
  f_ut1_error,
  f_lod,
  f_lod_error,
  f_nut_flag,
  f_dx,
  f_dx_error,
  f_dy,
  f_dy_error,
  f_bx,
  f_by,
  f_but1,
  f_bdx,
  f_bdy,
  finals_field_count
};
// Catches a field added to only one of the two lists, but not two entries swapped; that has to be
// kept right by hand.
static_assert(sizeof finals_fields / sizeof finals_fields[0] == finals_field_count);

// Whether a line has the shape of a finals2000A record: date digits, the MJD's point in
// column 13 and its two decimals.
bool looks_like_finals(std::string_view line) noexcept {
  // Fifteen characters reach the end of the MJD field. Blanks are allowed among the date digits
  // because a one-digit month or day may be padded. Only the shape is judged here; the values are
  // checked by parse_finals.
  if (line.size() < 15) return false;
  for (std::size_t k = 0; k < 6; ++k)
    if (!is_digit(line[k]) && line[k] != ' ') return false;
  return line[6] == ' ' && line[12] == '.' && is_digit(line[13]) && is_digit(line[14]) &&
         is_digit(line[11]);
}

// One line cut into fields. The texts are views into the parsed text, and a value stays 0 for a
// flag or an empty field, so a caller must look at the text before it relies on the value.
struct finals_line {
  std::string_view text[finals_field_count];
  double value[finals_field_count] = {};
};

// Checks every column of a line; false with r failed on a fault.
bool check_finals_columns(eop_read_result& r, std::string_view line, std::size_t n,
                          finals_line& out) {
  if (line.size() > finals_line_length && !blank_line(line.substr(finals_line_length))) {
    fail(r, eop_read_status::malformed, n, finals_line_length + 1,
         "the line runs past column %zu of the finals2000A layout", finals_line_length);
    return false;
  }
  // Between and around the fields: blanks only.
  std::size_t next = 0;
  // Goes one step past the last field so that the tail up to column 187 is checked as well. For
  // example, the day ends at offset 6 and the MJD starts at 7, so offset 6 (column 7) must be
  // blank.
  for (std::size_t i = 0; i <= finals_field_count; ++i) {
    const std::size_t start = i < finals_field_count ? finals_fields[i].start : finals_line_length;
    for (std::size_t k = next; k < start && k < line.size(); ++k) {
      if (!is_blank(line[k])) {
        fail(r, eop_read_status::malformed, n, k + 1,
             "a character where the finals2000A layout has a blank");
        return false;
      }
    }
    if (i < finals_field_count) next = start + finals_fields[i].width;
  }
  for (std::size_t i = 0; i < finals_field_count; ++i) {
    const column_field& f = finals_fields[i];
    const std::string_view t = field(line, f.start, f.width);
    out.text[i] = t;
    // An empty field is no fault at this stage; which fields a line needs is decided in
    // parse_finals.
    if (t.empty()) continue;
    bool good = true;
    if (f.what == kind::flag) {
      good = t == "I" || t == "P";
    } else if (f.what == kind::integer) {
      const auto v = plain_integer(t);
      // plain_integer lets a minus through, so the sign is refused here.
      good = v.has_value() && *v >= 0;
      if (good) out.value[i] = *v;
    } else {
      const auto v = plain_decimal(t);
      good = v.has_value();
      if (good) out.value[i] = *v;
      // An F field has its point in one column: digits without it, or with it elsewhere,
      // are not the field's value ("-001278231" or "-0165150.8" in UT1 - UTC's F10.7
      // would be days of seconds).
      const std::size_t point = f.start + f.width - 1 - f.decimals;
      // For UT1-UTC the point belongs at offset 58 + 10 - 1 - 7 = 60, which the message gives as
      // column 61. The test looks at the line and not at the trimmed text, because trimming loses
      // the position.
      if (good && !(point < line.size() && line[point] == '.')) {
        fail(r, eop_read_status::malformed, n, column_in(line, f.start, f.width),
             "%s '%s' is not in the layout's F%zu.%zu: its decimal point belongs in column %zu",
             f.name, time::excerpt_of(t).text, f.width, f.decimals, point + 1);
        return false;
      }
    }
    if (!good) {
      fail(r, eop_read_status::malformed, n, column_in(line, f.start, f.width), "%s '%s' is not %s",
           f.name, time::excerpt_of(t).text,
           f.what == kind::flag      ? "I or P"
           : f.what == kind::integer ? "a whole number"
                                     : "a decimal number");
      return false;
    }
  }
  return true;
}

// Whether fields [first, last) are all present or all absent; the first absent one of a
// partly filled group fails r.
bool whole_group(eop_read_result& r, std::string_view line, std::size_t n, const finals_line& f,
                 const int* members, std::size_t count, bool& present) noexcept {
  std::size_t filled = 0;
  for (std::size_t k = 0; k < count; ++k) filled += f.text[members[k]].empty() ? 0 : 1;
  // A true return has two meanings, told apart by present: the group is complete, or it is wholly
  // absent. Only a partly filled group returns false.
  present = filled == count;
  if (filled == 0 || present) return true;
  for (std::size_t k = 0; k < count; ++k) {
    if (f.text[members[k]].empty()) {
      const column_field& c = finals_fields[members[k]];
      fail(r, eop_read_status::malformed, n, c.start + 1, "%s is missing where %s is given", c.name,
           finals_fields[members[k == 0 ? 1 : 0]].name);
      return false;
    }
  }
  (void)line;
  return true;
}

void parse_finals(std::string_view text, eop_read_result& r) {
  r.format = eop_format::finals2000a;
  lines all(text);
  std::string_view line;
  bool ended = false;  // a line without values was seen
  std::size_t ended_line = 0;
  // Each line passes from the cheapest check to the most dependent one: columns, required fields,
  // date against MJD, groups of values, and last its place after the day before. Reordering them
  // could use a value whose field is empty.
  while (all.next(line)) {
    const std::size_t n = all.number();
    if (blank_line(line)) continue;
    finals_line f;
    if (!check_finals_columns(r, line, n, f)) return;
    for (const int required : {f_year, f_month, f_day, f_mjd}) {
      if (f.text[required].empty()) {
        fail(r, eop_read_status::malformed, n, finals_fields[required].start + 1,
             "the %s is missing", finals_fields[required].name);
        return;
      }
    }
    const double mjd_value = f.value[f_mjd];
    // The cast cannot overflow: the field is 8 wide with its point fixed before two decimals, so
    // at most five digits precede the point. 60000.00 survives the round trip below, 60000.50 does
    // not.
    const auto mjd = static_cast<std::int32_t>(mjd_value);
    if (static_cast<double>(mjd) != mjd_value) {
      fail(r, eop_read_status::malformed, n, column_in(line, 7, 8), "MJD %s is not a whole day",
           time::excerpt_of(f.text[f_mjd]).text);
      return;
    }
    const auto yy = static_cast<std::int32_t>(f.value[f_year]);
    // The MJD settles the century of the two-digit year, 51544 being 2000-01-01. Year 73 with MJD
    // 41684 becomes 1973, and year 00 with 51544 becomes 2000; date_matches then confirms the
    // whole date.
    const std::int32_t year = (mjd <= 51543 ? 1900 : 2000) + yy;
    if (!date_matches(r, year, static_cast<std::int32_t>(f.value[f_month]),
                      static_cast<std::int32_t>(f.value[f_day]), mjd, n, 1))
      return;
    // The values a day is built from, with their flags. Error estimates, LOD and nutation are in
    // neither group: their columns must be well formed, but they may be empty and are not stored.
    static constexpr int group_a[] = {f_pm_flag, f_x, f_y, f_ut1_flag, f_ut1};
    static constexpr int group_b[] = {f_bx, f_by, f_but1};
    bool has_a = false, has_b = false;
    if (!whole_group(r, line, n, f, group_a, 5, has_a)) return;
    if (!whole_group(r, line, n, f, group_b, 3, has_b)) return;
    if (has_b && !has_a) {
      fail(r, eop_read_status::malformed, n, finals_fields[f_pm_flag].start + 1,
           "Bulletin B values without Bulletin A's");
      return;
    }
    // Such a line has a date but no values yet. It is checked but not appended, and the first
    // one's number is kept for the message below.
    if (!has_a) {
      if (!ended) ended_line = n;
      ended = true;
      continue;
    }
    // Lines without values may only form the tail of the file. A later day with values would mean
    // a hole in the series, so it is refused.
    if (ended) {
      fail(r, eop_read_status::malformed, n, finals_fields[f_x].start + 1,
           "a day with values after a day without (line %zu)", ended_line);
      return;
    }
    eop_day d;
    d.mjd = mjd;
    // Bulletin B's values win over Bulletin A's when the line has both, and such a day is not
    // marked as predicted whatever A's flags say.
    if (has_b) {
      d.x_as = f.value[f_bx];
      d.y_as = f.value[f_by];
      d.ut1_minus_utc_s = f.value[f_but1];
      d.predicted = false;
    } else {
      d.x_as = f.value[f_x];
      d.y_as = f.value[f_y];
      d.ut1_minus_utc_s = f.value[f_ut1];
      d.predicted = f.text[f_pm_flag] == "P" || f.text[f_ut1_flag] == "P";
    }
    if (!append_day(r, d, n, finals_fields[f_mjd].start + 1)) return;
  }
}

// ---- C04 ------------------------------------------------------------------------

// The blank-separated fields of a line with their 0-based columns.
struct token {
  std::string_view text;
  std::size_t column;
};
constexpr std::size_t max_tokens = 32;
constexpr double c04_value_limit = 1000.0;
std::size_t split(std::string_view line, token* out) noexcept {
  std::size_t count = 0, k = 0;
  while (k < line.size()) {
    while (k < line.size() && is_blank(line[k])) ++k;
    if (k == line.size()) break;
    const std::size_t start = k;
    while (k < line.size() && !is_blank(line[k])) ++k;
    // Fields beyond the array are counted but not stored. The count then differs from the 16 or 21
    // a layout has, so parse_c04 refuses the line before it reads an unset token.
    if (count < max_tokens) out[count] = {line.substr(start, k - start), start};
    ++count;
  }
  return count;
}

bool starts_with_digit(std::string_view line) noexcept {
  std::size_t k = 0;
  while (k < line.size() && is_blank(line[k])) ++k;
  // A leading minus counts as data, so a negative first number is reported as a fault and not
  // skipped as part of the header.
  return k < line.size() && (is_digit(line[k]) || line[k] == '-');
}

void parse_c04(std::string_view text, eop_read_result& r) {
  lines all(text);
  std::string_view line;
  std::size_t expected = 0;  // the fields of the layout, from the first line of data
  while (all.next(line)) {
    const std::size_t n = all.number();
    if (blank_line(line)) continue;
    // Header lines are skipped only until the first line of data. From then on a line that is not
    // blank must be data, so text further down fails.
    if (expected == 0 && !starts_with_digit(line)) continue;  // the header
    token t[max_tokens];
    const std::size_t count = split(line, t);
    if (expected == 0) {
      if (count != 16 && count != 21) {
        fail(r, eop_read_status::unknown_format, n, 0,
             "the first line of data has %zu fields: neither EOP 14 C04 (16) nor EOP 20 C04 "
             "(21) nor a finals2000A record",
             count);
        return;
      }
      // The first data line fixes the layout for the rest of the file. The format is set before
      // the later checks because their messages name it.
      expected = count;
      r.format = count == 16 ? eop_format::c04_14 : eop_format::c04_20;
    }
    if (count != expected) {
      // With too many fields the message points at the first extra one; with too few there is
      // nothing to point at, hence column 0.
      fail(r, eop_read_status::malformed, n, count > expected ? t[expected].column + 1 : 0,
           "%zu fields where the %s layout has %zu", count, format_name(r.format), expected);
      return;
    }
    const bool v20 = r.format == eop_format::c04_20;
    // The 21-field layout has an hour after the day, which moves the MJD and the values after it
    // one field to the right.
    const std::size_t date_fields = v20 ? 4 : 3;
    std::int32_t date[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < date_fields; ++i) {
      const auto v = plain_integer(t[i].text);
      if (!v.has_value() || *v < 0) {
        fail(r, eop_read_status::malformed, n, t[i].column + 1, "'%s' is not a whole number",
             time::excerpt_of(t[i].text).text);
        return;
      }
      date[i] = *v;
    }
    if (v20 && date[3] != 0) {
      fail(r, eop_read_status::malformed, n, t[3].column + 1,
           "hour %d: the series holds daily values at 0h", date[3]);
      return;
    }
    double value[max_tokens];
    for (std::size_t i = date_fields; i < count; ++i) {
      const auto v = plain_decimal(t[i].text);
      if (!v.has_value()) {
        fail(r, eop_read_status::malformed, n, t[i].column + 1, "'%s' is not a decimal number",
             time::excerpt_of(t[i].text).text);
        return;
      }
      value[i] = *v;
    }
    const std::size_t m = date_fields;  // the MJD's field
    // Within the range of an int before it becomes one.
    const bool in_range = std::fabs(value[m]) < 1e8;
    // Converting a double that does not fit an int32 is undefined, so the cast is made only below
    // 1e8. The 0 used otherwise is never taken for a day, since the test below fails on in_range
    // first.
    const auto mjd = in_range ? static_cast<std::int32_t>(value[m]) : 0;
    if (!in_range || static_cast<double>(mjd) != value[m]) {
      fail(r, eop_read_status::malformed, n, t[m].column + 1, "MJD %s is not a whole day",
           time::excerpt_of(t[m].text).text);
      return;
    }
    // x_p, y_p and UT1 - UTC as the layout's columns hold them (F11.6, F12.7: below 1000
    // in magnitude), as finals2000A's columns bound its own.
    for (std::size_t i = m + 1; i <= m + 3; ++i) {
      // Applies to the three stored values alone, in either sign: 999.9999999 and -999.9999999
      // pass, 1000 and -1000 do not. The remaining fields need only be decimals.
      if (!(std::fabs(value[i]) < c04_value_limit)) {
        fail(r, eop_read_status::malformed, n, t[i].column + 1,
             "'%s' is beyond the layout's columns (at most 999.9999999 in magnitude)",
             time::excerpt_of(t[i].text).text);
        return;
      }
    }
    if (!date_matches(r, date[0], date[1], date[2], mjd, n, t[0].column + 1)) return;
    // No flag is read from this layout, so its days are all stored as not predicted.
    const eop_day d{mjd, value[m + 1], value[m + 2], value[m + 3], false};
    if (!append_day(r, d, n, t[m].column + 1)) return;
  }
  // Reached only without a fault. Once expected is set, at least one day has been appended, so 0
  // means that the text held nothing but blank lines and header.
  if (expected == 0) fail(r, eop_read_status::unknown_format, 0, 0, "no line of data");
}

}  // namespace

eop_read_result parse_eop_text(std::string_view text) {
  eop_read_result r;
  if (text.size() > eop_max_bytes) {
    fail(r, eop_read_status::too_large, 0, 0, "larger than %zu bytes (%zu bytes)", eop_max_bytes,
         text.size());
    return r;
  }
  // The plain search keeps the usual case cheap; the text is walked by lines only when a NUL is
  // known to be there, to turn its position into a line and a column.
  if (text.find('\0') != std::string_view::npos) {
    lines all(text);
    std::string_view line;
    while (all.next(line)) {
      const std::size_t z = line.find('\0');
      if (z != std::string_view::npos) {
        fail(r, eop_read_status::malformed, all.number(), z + 1, "a NUL byte");
        return r;
      }
    }
  }
  // The first line that is not blank decides: a finals2000A record, or the header or
  // data of a C04 file.
  lines all(text);
  std::string_view line;
  while (all.next(line) && blank_line(line)) {
  }
  // If no line has content, line is empty or blank here, does not look like finals2000A, and
  // parse_c04 reports that there is no data. Either parser starts again at the top, so its line
  // numbers include leading blank lines.
  if (looks_like_finals(line)) {
    parse_finals(text, r);
  } else {
    parse_c04(text, r);
  }
  // Only a finals2000A text gets here without days, when each of its records has a date but no
  // values; parse_c04 reports its own empty case.
  if (r.status == eop_read_status::ok && r.days.empty()) {
    fail(r, eop_read_status::unknown_format, 0, 0, "no day with values");
  }
  // A fault may come after many good days. They are dropped so that a caller cannot take a partial
  // table for a whole one.
  if (r.status != eop_read_status::ok) r.days.clear();
  return r;
}

namespace {

struct collected {
  std::string text;
  bool out_of_memory = false;
};

// The reader takes a noexcept callback: a failed allocation ends the read, and is thrown
// once the file is closed.
bool collect(void* context, std::string_view block) noexcept {
  auto& c = *static_cast<collected*>(context);
  try {
    c.text.append(block);
    // Nothing may escape a noexcept callback, or the process would end. The failure is noted for
    // read_eop_file, and false asks the reader to stop.
    return true;
  } catch (...) {
    c.out_of_memory = true;
    return false;
  }
}

}  // namespace

eop_read_result read_eop_file(const char* path) {
  collected c;
  const time::file_fault fault = time::read_regular_file(path, eop_max_bytes, collect, &c);
  // Comes before the fault is looked at, so that a read cut short by lack of memory is reported as
  // that and not as a fault of the file.
  if (c.out_of_memory) throw std::bad_alloc();
  eop_read_result r;
  switch (fault.kind) {
    case time::file_fault_kind::none:
      break;
    case time::file_fault_kind::cannot_open:
      // The message goes in as an argument and not as the format, so a percent sign in it is
      // copied as it stands.
      fail(r, eop_read_status::cannot_open, 0, 0, "%s", fault.message);
      return r;
    case time::file_fault_kind::not_regular_file:
      fail(r, eop_read_status::not_regular_file, 0, 0, "%s", fault.message);
      return r;
    case time::file_fault_kind::too_large:
      fail(r, eop_read_status::too_large, 0, 0, "%s", fault.message);
      return r;
    // Any other kind of fault becomes a read error, so a partly read text does not reach the
    // parser.
    default:
      fail(r, eop_read_status::read_error, 0, 0, "%s", fault.message);
      return r;
  }
  return parse_eop_text(c.text);
}

}  // namespace orvadel::eop
