/*
 * Parses station blocks of ocean-loading coefficients from text into a blq_table and looks
 * stations up by name without regard to case. parse_blq walks the text line by line and alternates
 * between two states: waiting for a station name, and collecting the six rows that must follow it.
 * The first fault ends the parse through refuse, which records the line and a message. Once the
 * text is accepted, an index sorted by folded name is built, and blq_table::find depends on that
 * order for its binary search. read_blq_file loads the file into memory first and hands it to the
 * same parser.
 */
#include "loading/blq.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "time/regular_file.hpp"

namespace orvadel::loading {

namespace {

// A carriage return counts as blank, so lines ending in CR LF trim to the same text as lines
// ending in LF.
bool blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view t) noexcept {
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}

// Changes a to z only, whatever the locale; the index and the lookup must both fold through this
// function to agree.
char upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string fold(std::string_view t) {
  std::string f(t);
  for (char& c : f) c = upper(c);
  return f;
}

// Folds t but not prefix, so the prefix has to be given in capitals.
bool starts_folded(std::string_view t, std::string_view prefix) noexcept {
  if (t.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if (upper(t[k]) != prefix[k]) return false;
  return true;
}

// The next run of non-blank bytes of t from `at`, moving `at` past it; empty at the end.
std::string_view next_token(std::string_view t, std::size_t& at) noexcept {
  while (at < t.size() && blank(t[at])) ++at;
  const std::size_t from = at;
  while (at < t.size() && !blank(t[at])) ++at;
  return t.substr(from, at - from);
}

// A whole token as a decimal number (an optional '+' or '-', digits with an optional
// point, an optional exponent; "nan" and "inf" too, which every range refuses).
bool number(std::string_view t, double& v) noexcept {
  // std::from_chars accepts a leading minus but no plus, so one plus is dropped first; "++5" is
  // still refused.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return false;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // Requiring the end pointer to reach the end of the token refuses "12abc", and the error code
  // refuses values out of range such as 1e999.
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

void refuse(blq_result& r, std::size_t line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void refuse(blq_result& r, std::size_t line, const char* format, ...) {
  r.ok = false;
  r.line = line;
  int n = 0;
  if (line != 0) n = std::snprintf(r.message, sizeof r.message, "line %zu: ", line);
  va_list args;
  va_start(args, format);
  // Appends after the line prefix, cutting the text to the space that is left.
  std::vsnprintf(r.message + n, sizeof r.message - static_cast<std::size_t>(n), format, args);
  va_end(args);
}

// Text for a message in the shortest form that reads back as the same double.
struct shortest {
  char text[32];
  explicit shortest(double v) noexcept {
    // std::to_chars writes no terminator, so one byte is held back for it.
    const auto r = std::to_chars(text, text + sizeof text - 1, v);
    *r.ptr = '\0';
  }
};

// The position of a "lon/lat:" comment: two or three numbers after it; false when the
// text after it is not that.
bool header_position(std::string_view comment, double& lon, double& lat, double& height) {
  // The search is case-sensitive, and the 8 below is the length of "lon/lat:".
  const std::size_t at = comment.find("lon/lat:");
  if (at == std::string_view::npos) return false;
  const std::string_view rest = comment.substr(at + 8);
  std::size_t k = 0;
  double v[3] = {0.0, 0.0, 0.0};
  int n = 0;
  for (std::string_view t = next_token(rest, k); !t.empty() && n < 3; t = next_token(rest, k)) {
    // A word after the numbers ends the list without spoiling it: "11.9 57.4 m" gives two numbers
    // and leaves the height at 0.
    if (!number(t, v[n])) break;
    ++n;
  }
  // The ranges are written as negated tests so that NaN, which fails every comparison, is refused
  // too. The outputs are assigned only after this check, so a refused comment leaves them
  // unchanged.
  if (n < 2 || !(v[0] >= -360.0 && v[0] <= 360.0) || !(v[1] >= -90.0 && v[1] <= 90.0) ||
      !std::isfinite(v[2]))
    return false;
  lon = v[0];
  lat = v[1];
  height = v[2];
  return true;
}

}  // namespace

// Makes bytes from the input fit to print in a message. The limit counts input bytes, not output:
// an escaped byte grows to two or four characters. The dots for a cut text stand after the closing
// quote, so they cannot be taken for part of it.
std::string quoted(std::string_view text, std::size_t limit) {
  std::string q = "'";
  const std::size_t n = std::min(text.size(), limit);
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c == '\'' || c == '\\') {
      q += '\\';
      q += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7e) {
      char e[8];
      std::snprintf(e, sizeof e, "\\x%02x", c);
      q += e;
    } else {
      q += static_cast<char>(c);
    }
  }
  q += '\'';
  if (n < text.size()) q += "...";
  return q;
}

// Returns an index into stations, or -1. Folding byte by byte avoids building a folded copy of the
// query. An empty by_name, as a refused parse leaves it, gives -1 for any name.
std::ptrdiff_t blq_table::find(std::string_view name) const noexcept {
  const std::string_view t = trim(name);
  std::size_t lo = 0, hi = by_name.size();
  // Binary search over the folded names, folding the query byte by byte.
  auto compare = [&t](const std::string& s) noexcept {
    const std::size_t n = std::min(s.size(), t.size());
    for (std::size_t k = 0; k < n; ++k) {
      // Compares as unsigned char, as std::string's operator< does in the sort that built by_name;
      // a different order here would make the search miss names.
      const auto a = static_cast<unsigned char>(upper(s[k]));
      const auto b = static_cast<unsigned char>(upper(t[k]));
      if (a != b) return a < b ? -1 : 1;
    }
    // With equal leading bytes the shorter name comes first, again as in std::string.
    return s.size() == t.size() ? 0 : s.size() < t.size() ? -1 : 1;
  };
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = compare(stations[by_name[mid]].name);
    if (c == 0) return static_cast<std::ptrdiff_t>(by_name[mid]);
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

// Clears the table before reading. After a refusal, stations may still hold the blocks read so
// far, the last perhaps incomplete, while by_name stays empty; callers have to test ok first.
blq_result parse_blq(std::string_view text, blq_table& out) {
  blq_result r{true, 0, ""};
  out.stations.clear();
  out.by_name.clear();
  std::unordered_map<std::string, std::size_t> seen;  // folded name -> line
  bool open = false;                                  // a station's rows are due
  int rows = 0;
  std::size_t line = 0;
  // Needs at least one station in the table, since it describes the last one.
  auto station_text = [&out]() {
    const blq_station& s = out.stations.back();
    char t[128];
    std::snprintf(t, sizeof t, "station %s (line %zu)", quoted(s.name).c_str(), s.line);
    return std::string(t);
  };
  for (std::size_t at = 0; at <= text.size();) {
    // A final newline does not open another line: "a\n" is one line, and so is "a". Empty text has
    // none.
    if (at == text.size() && (at == 0 || text[at - 1] == '\n')) break;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(at, end - at);
    // Advancing before the checks lets each continue below go on to the next line. Without a final
    // newline this goes one past the size, which ends the loop.
    at = end + 1;
    ++line;
    if (raw.find('\0') != std::string_view::npos) {
      refuse(r, line, "a NUL byte: not a text file");
      return r;
    }
    const std::string_view t = trim(raw);
    if (t.empty()) continue;
    if (t.size() >= 2 && t[0] == '$' && t[1] == '$') {
      // Comments outside a block are skipped whatever they say, so END TABLE is an error only
      // while rows are due.
      if (!open) continue;
      const std::string_view body = trim(t.substr(2));
      if (starts_folded(body, "END TABLE")) {
        refuse(r, line, "the table ends within %s, after %d of its 6 rows", station_text().c_str(),
               rows);
        return r;
      }
      blq_station& s = out.stations.back();
      // Only comments between the name and the first row can give the position, and the first
      // valid one wins.
      if (rows == 0 && !s.has_position && header_position(body, s.lon, s.lat, s.height))
        s.has_position = true;
      continue;
    }
    // The line's numbers, as far as they are numbers.
    std::size_t k = 0;
    // Counts numbers beyond the eleventh as well, though they are not stored, so that the message
    // can give the true count.
    int count = 0;
    bool all_numbers = true;
    std::string_view bad;
    double values[blq_constituent_count] = {};
    for (std::string_view tok = next_token(t, k); !tok.empty(); tok = next_token(t, k)) {
      double v;
      if (!number(tok, v)) {
        // Keeps the first token that is not a number, for the message.
        if (all_numbers) bad = tok;
        all_numbers = false;
        continue;
      }
      if (count < blq_constituent_count) values[count] = v;
      ++count;
    }
    if (!open) {
      // A line of numbers alone is taken as a surplus row, so a station cannot be named "7105";
      // "ONSALA 7105" is accepted.
      if (all_numbers) {
        refuse(r, line, "a row of %d numbers where a station's name is due%s%s", count,
               out.stations.empty() ? "" : ": the last block, of ",
               out.stations.empty() ? "" : station_text().c_str());
        if (!out.stations.empty())
          std::snprintf(r.message + std::strlen(r.message),
                        sizeof r.message - std::strlen(r.message), ", has its 6 rows");
        return r;
      }
      if (t.size() > max_name_bytes) {
        refuse(r, line, "a station name of %zu bytes (at most %zu): %s", t.size(), max_name_bytes,
               quoted(t).c_str());
        return r;
      }
      for (const char c : t) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e) {
          refuse(r, line, "the station name %s has a byte outside printable ASCII",
                 quoted(t).c_str());
          return r;
        }
      }
      // The key is folded, so "Onsala" repeats "ONSALA". On a repeat emplace keeps the first
      // entry, whose line the message reports.
      const auto [where, added] = seen.emplace(fold(t), line);
      if (!added) {
        refuse(r, line, "station %s again: its block is on line %zu", quoted(t).c_str(),
               where->second);
        return r;
      }
      blq_station s{};
      s.name = std::string(t);
      s.line = line;
      out.stations.push_back(std::move(s));
      open = true;
      rows = 0;
      continue;
    }
    // A line without any number is more likely the next station's name than a damaged row, so it
    // is reported as missing rows; a mix of words and numbers falls to the next check.
    if (count == 0) {
      refuse(r, line, "%s has %d of its 6 rows where %s stands", station_text().c_str(), rows,
             quoted(t).c_str());
      return r;
    }
    if (!all_numbers) {
      refuse(r, line, "row %d of %s: %s is not a number", rows + 1, station_text().c_str(),
             quoted(bad).c_str());
      return r;
    }
    if (count != blq_constituent_count) {
      refuse(r, line, "row %d of %s has %d numbers, 11 expected", rows + 1, station_text().c_str(),
             count);
      return r;
    }
    blq_station& s = out.stations.back();
    for (int c = 0; c < blq_constituent_count; ++c) {
      const double v = values[c];
      // Rows 0 to 2 are amplitudes and rows 3 to 5 phases, each with its own range. NaN satisfies
      // neither range and is refused.
      const bool amplitude = rows < 3;
      const bool sound =
          amplitude ? (v >= 0.0 && v <= max_amplitude) : (v >= -max_phase && v <= max_phase);
      if (!sound) {
        refuse(r, line, "row %d of %s, column %s (%s): %s outside %s", rows + 1,
               station_text().c_str(), blq_column_names[c], blq_row_names[rows], shortest(v).text,
               amplitude ? "[0, 1] m" : "[-360, 360] degrees");
        return r;
      }
      // Stored row by row: with 11 columns, row 3, column 2 goes to index 35.
      s.coefficients[rows * blq_constituent_count + c] = v;
    }
    if (++rows == 6) open = false;
  }
  // The text ran out before the sixth row closed the block.
  if (open) {
    refuse(r, line, "the file ends within %s, after %d of its 6 rows", station_text().c_str(),
           rows);
    return r;
  }
  if (out.stations.empty()) {
    refuse(r, 0, "no station in the file (%zu lines)", line);
    return r;
  }
  // Sorts indices instead of the stations, which keep the order of the file. The keys are folded
  // once here, not at each comparison, and are distinct because repeated names were refused above.
  out.by_name.resize(out.stations.size());
  std::vector<std::string> keys(out.stations.size());
  for (std::size_t k = 0; k < out.stations.size(); ++k) {
    out.by_name[k] = k;
    keys[k] = fold(out.stations[k].name);
  }
  std::sort(out.by_name.begin(), out.by_name.end(),
            [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return r;
}

// Leaves out untouched when the file cannot be read, since only parse_blq clears it. The table
// does not refer to the local text afterwards, as station names are copied.
blq_result read_blq_file(const char* path, blq_table& out) {
  blq_result r{true, 0, ""};
  std::string text;
  const time::file_fault f = time::read_regular_file(
      path, blq_max_bytes,
      [](void* context, std::string_view block) {
        static_cast<std::string*>(context)->append(block);
        return true;
      },
      &text);
  if (f.kind != time::file_fault_kind::none) {
    refuse(r, 0, "%s %s: %s",
           f.kind == time::file_fault_kind::cannot_open ? "cannot open" : "cannot read",
           quoted(path == nullptr ? "" : path).c_str(), f.message);
    return r;
  }
  return parse_blq(text, out);
}

}  // namespace orvadel::loading
