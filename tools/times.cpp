#include "times.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "errors.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

std::string lead(std::string_view what) {
  return what.empty() ? std::string() : std::string(what) + ": ";
}

// The table of read_instants_with, NULL for the engine's default, the run's scale and
// the lengths of its days found so far.
struct reading_table {
  orvadel_leap_table* table = nullptr;
  orvadel_scale scale = ORVADEL_SCALE_GPS;
  std::map<std::int32_t, std::int32_t> day_lengths;
  ~reading_table() { orvadel_leap_table_free(table); }
} reading;

// The scale's name as --scale takes it: "utc".
std::string scale_value(orvadel_scale scale) {
  std::string name = orvadel_scale_name(scale);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Whether the engine reads text (without a NUL byte) on scale, with the run's list.
bool engine_reads(const std::string& text, orvadel_scale scale, instant& t,
                  orvadel_report& report) {
  orvadel_options options;
  orvadel_options_init(&options);
  options.scale = scale;
  options.leap_table = reading.table;
  return orvadel_parse_instant(&options, text.c_str(), &t.mjd, &t.seconds, &report) == ORVADEL_OK;
}

// What makes a text's form one scale's: "a zone", "Unix seconds", "a GPS week".
std::string form_of(const std::string& text, int form) {
  if (form == ORVADEL_SCALE_GPS) return "a GPS week";
  return !text.empty() && text[0] == '@' ? "Unix seconds" : "a zone";
}

}  // namespace

void scale_from_times::note(std::string_view text, const std::string& what) {
  if (given_) return;
  const std::string copy(text);
  const int form =
      copy.find('\0') == std::string::npos ? orvadel_instant_text_scale(copy.c_str()) : -1;
  if (first_) {
    first_ = false;
    form_ = form;
    first_text_ = copy;
    first_what_ = what;
    if (form >= 0) scale_ = static_cast<orvadel_scale>(form);
    return;
  }
  if (form == form_) return;
  const std::string it = what + " " + quote(text), other = first_what_ + " " + quote(first_text_);
  const auto a_time_of = [](int scale, const std::string& t) {
    return std::string("a ") + scale_name(static_cast<orvadel_scale>(scale)) + " time (" +
           form_of(t, scale) + ")";
  };
  if (form_ < 0) {
    throw input_error(it + " is " + a_time_of(form, copy) + ", where " + other +
                      " names no scale and reads on GPS, the default: write the times alike, "
                      "or give --scale " +
                      scale_value(static_cast<orvadel_scale>(form)) + " to read every one on " +
                      scale_name(static_cast<orvadel_scale>(form)));
  }
  if (form < 0) {
    throw input_error(it + " names no scale, where " + other + " is " +
                      a_time_of(form_, first_text_) + ": write the times alike, or give --scale " +
                      scale_value(static_cast<orvadel_scale>(form_)) + " to read every one on " +
                      scale_name(static_cast<orvadel_scale>(form_)));
  }
  throw input_error(it + " is " + a_time_of(form, copy) + ", where " + other + " is " +
                    a_time_of(form_, first_text_) + ": a run takes one scale");
}

std::int32_t mjd_of(const civil_date& d) {
  std::int32_t mjd = 0;
  orvadel_report report{};
  if (orvadel_mjd_of_date(d.year, d.month, d.day, &mjd, &report) != ORVADEL_OK) {
    throw failure(report.message);
  }
  return mjd;
}

civil_date date_of_mjd(std::int32_t mjd) {
  civil_date d{};
  orvadel_report report{};
  if (orvadel_date_of_mjd(mjd, &d.year, &d.month, &d.day, &report) != ORVADEL_OK) {
    throw failure(report.message);
  }
  return d;
}

orvadel_scale parse_scale(std::string_view text) {
  const std::string name(text);
  int scale = 0;
  orvadel_report report{};
  if (orvadel_scale_from_name(name.c_str(), &scale, &report) != ORVADEL_OK) {
    throw input_error(std::string("--") + report.message);  // "--scale 'x' is not one of ..."
  }
  return static_cast<orvadel_scale>(scale);
}

const char* scale_name(orvadel_scale scale) noexcept {
  const char* name = orvadel_scale_name(scale);
  return name != nullptr ? name : "?";
}

void read_instants_with(const std::string& leap_seconds_path, orvadel_scale scale) {
  orvadel_leap_table_free(reading.table);
  reading.table = nullptr;
  reading.scale = scale;
  reading.day_lengths.clear();
  if (!leap_seconds_path.empty()) {
    orvadel_report report{};
    if (orvadel_leap_table_load(leap_seconds_path.c_str(), &reading.table, &report) != ORVADEL_OK) {
      reading.table = nullptr;
    }
  }
}

void read_instants_on(orvadel_scale scale) {
  reading.scale = scale;
  reading.day_lengths.clear();
}

civil_date parse_date(std::string_view text, std::string_view what) {
  if (text.size() != 10 || orvadel_instant_text_scale(std::string(text).c_str()) >= 0) {
    throw input_error(lead(what) + "invalid date " + quote(text) + ": expected YYYY-MM-DD");
  }
  return date_of_mjd(parse_instant(text, what, ORVADEL_SCALE_GPS).mjd);
}

instant parse_instant(std::string_view text, std::string_view what, orvadel_scale scale) {
  const std::string copy(text);
  // Text with a NUL byte in it is not read as its first part.
  if (copy.find('\0') != std::string::npos) {
    throw input_error(lead(what) + "invalid time " + quote(text) + ": it holds a NUL byte");
  }
  instant t{};
  orvadel_report report{};
  if (!engine_reads(copy, scale, t, report)) {
    std::string m = lead(what) + report.message;  // the text quoted, and why
    // Text that another scale reads (a zone, Unix seconds or 23:59:60 on UTC, a GPS week
    // on GPS): that scale is named.
    const int form = orvadel_instant_text_scale(copy.c_str());
    const orvadel_scale other = form >= 0 ? static_cast<orvadel_scale>(form) : ORVADEL_SCALE_UTC;
    instant u{};
    orvadel_report ignored{};
    if (report.status == ORVADEL_ERROR_DOMAIN && other != scale &&
        engine_reads(copy, other, u, ignored)) {
      m += ": give --scale " + scale_value(other);
    }
    throw input_error(m);
  }
  // The instant on its scale within the engine's domain, which a time of 1972 on TAI or
  // TT, or a zone's offset, may leave.
  check_instant(t, scale, text, what);
  return t;
}

std::string refusal_of(const instant& t, orvadel_scale scale, const std::string& engine_message) {
  const orvadel_limits& l = limits();
  std::string m = format_instant(t) + " " + scale_name(scale) + ", ";
  if (t.mjd > l.last_mjd) {
    return m + "after " + format_date(date_of_mjd(l.last_mjd)) + "T24:00, the end of the years " +
           std::to_string(l.first_year) + " to " + std::to_string(l.last_year);
  }
  if (t.mjd <= l.first_mjd) {
    return m + "before " + format_date(date_of_mjd(l.first_mjd)) +
           "T00:00:00 UTC, where the leap-second table begins";
  }
  return m + engine_message;
}

void check_instant(const instant& t, orvadel_scale scale, std::string_view text,
                   std::string_view what) {
  orvadel_options options;
  orvadel_options_init(&options);
  options.scale = scale;
  options.leap_table = reading.table;
  orvadel_report report{};
  if (orvadel_check_instant(&options, t.mjd, t.seconds, &report) != ORVADEL_OK) {
    throw input_error((what.empty() ? "" : std::string(what) + " ") + quote(text) + " is " +
                      refusal_of(t, scale, report.message));
  }
}

instant parse_bound(std::string_view text, std::string_view what, orvadel_scale scale,
                    bool end_of_day) {
  instant t = parse_instant(text, what, scale);
  // Ten characters can only be a bare date here, so an explicit 00:00 is left alone. The date
  // 2099-12-31 becomes day 88069, one past last_mjd.
  if (end_of_day && text.size() == 10) t = {t.mjd + 1, 0.0};
  return t;
}

double parse_duration(std::string_view text, std::string_view what) {
  std::size_t split = text.size();
  while (split > 0 && std::isalpha(static_cast<unsigned char>(text[split - 1]))) --split;
  const std::string_view unit = text.substr(split);
  double per = 0.0;
  if (unit.empty()) {
    parse_number(text, what);  // a number, or its own message
    const std::string n = text.size() <= 24 ? std::string(text) : "N";
    throw input_error(std::string(what) + " " + quote(text) + ": give a unit: " + n + "s or " + n +
                      "min (s, min, h or d)");
  }
  if (unit == "min") {
    per = 60.0;
  } else if (unit == "s") {
    per = 1.0;
  } else if (unit == "h") {
    per = 3600.0;
  } else if (unit == "d") {
    per = 86400.0;
  } else {
    throw input_error(std::string(what) + " " + quote(text) + ": the unit must be s, min, h or d");
  }
  const std::string_view number = text.substr(0, split);
  const double value = per * parse_number(number, what);
  // A millisecond at least, 100 years at most: the instants stay countable and apart.
  if (!(value >= 1e-3) || value > 100.0 * 366.0 * 86400.0) {
    throw input_error(std::string(what) + " " + quote(text) +
                      " must lie between 1 ms and 100 years");
  }
  return value;
}

void learn_day_lengths(std::int32_t first, std::int32_t last) {
  if (reading.scale != ORVADEL_SCALE_UTC) return;
  first = std::max(first, limits().first_mjd);
  last = std::min(last, limits().last_mjd);
  if (first > last) return;
  // GPS - UTC at the noon of each day and at the next day's 0h: a leap second at the end
  // of the day is the step between them, in one call for all days.
  const std::size_t n = static_cast<std::size_t>(last - first) + 1;
  std::vector<std::int32_t> mjd(2 * n);
  std::vector<double> seconds(2 * n), offset(2 * n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    mjd[2 * k] = first + static_cast<std::int32_t>(k);
    mjd[2 * k + 1] = mjd[2 * k] + 1;
    seconds[2 * k] = 43200.0;
    seconds[2 * k + 1] = 0.0;
  }
  orvadel_options options;
  orvadel_options_init(&options);
  options.scale = ORVADEL_SCALE_UTC;
  options.leap_table = reading.table;
  const orvadel_instants instants{2 * n, mjd.data(), seconds.data(), 0, 0.0, 0.0};
  orvadel_report report{};
  const bool known = orvadel_gps_minus_utc(&options, &instants, offset.data(), offset.size(),
                                           &report) == ORVADEL_OK;
  for (std::size_t k = 0; k < n; ++k) {
    const double step = known ? offset[2 * k + 1] - offset[2 * k] : 0.0;
    reading.day_lengths[mjd[2 * k]] = step == 1.0 ? 86401 : step == -1.0 ? 86399 : 86400;
  }
}

std::int32_t day_length(std::int32_t mjd) {
  if (reading.scale != ORVADEL_SCALE_UTC) return 86400;
  auto found = reading.day_lengths.find(mjd);
  if (found == reading.day_lengths.end()) {
    learn_day_lengths(mjd, mjd);
    found = reading.day_lengths.find(mjd);
  }
  return found != reading.day_lengths.end() ? found->second : 86400;
}

std::string format_date(const civil_date& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(d.year),
                static_cast<int>(d.month), static_cast<int>(d.day));
  return buf;
}

char* format_instant(char* out, const instant& t) {
  std::int32_t mjd = t.mjd;
  // Nanoseconds of the day, rounded: the seconds lie in [0, 86401], far within range.
  long long ns = std::llround(t.seconds * 1e9);
  // Rounded up to the day's end (24:00, or the end of a longer or shorter UTC day): the
  // next day's 0h, the same instant, and what lies past the end (86400 s, 24:00, on a
  // day that ends with a negative leap second) goes on from there.
  constexpr long long per_second = 1000000000;
  if (ns >= 86399 * per_second) {
    const long long end = day_length(mjd) * per_second;
    if (ns >= end) {
      ns = std::max(0LL, ns - std::max(end, 86400 * per_second));
      ++mjd;
    }
  }
  const civil_date d = date_of_mjd(mjd);
  const long long s = ns / per_second, fraction = ns % per_second;
  long long hour = s / 3600, minute = (s / 60) % 60, second = s % 60;
  if (s >= 86400) {  // within a leap second: 23:59:60
    hour = 23;
    minute = 59;
    second = 60 + (s - 86400);
  }
  char* p = out;
  p += std::snprintf(p, 40, "%04d-%02d-%02dT%02lld:%02lld:%02lld", static_cast<int>(d.year),
                     static_cast<int>(d.month), static_cast<int>(d.day), hour, minute, second);
  if (fraction > 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%09lld", fraction);
    std::size_t n = std::strlen(buf);
    while (buf[n - 1] == '0') --n;
    std::memcpy(p, buf, n);
    p += n;
  }
  return p;
}

std::string format_instant(const instant& t) {
  char buf[48];
  return std::string(buf, format_instant(buf, t));
}

double seconds_between(const instant& a, const instant& b) noexcept {
  // Days are subtracted as integers, which keeps the fraction of the seconds precise. From {54934,
  // 86399} to {54935, 1} is 86400 - 86398 = 2; the result is negative when b comes first.
  return 86400.0 * static_cast<double>(b.mjd - a.mjd) + (b.seconds - a.seconds);
}

instant advance(const instant& t, double seconds) noexcept {
  // The start itself as given: on UTC within a leap second too, whose seconds pass 86400.
  if (seconds == 0.0) return t;
  const double total = t.seconds + seconds;
  const double days = std::floor(total / 86400.0);
  instant r{t.mjd + static_cast<std::int32_t>(days), total - 86400.0 * days};
  if (r.seconds >= 86400.0) {  // rounding at a day's end
    r.seconds -= 86400.0;
    ++r.mjd;
  }
  if (r.seconds < 0.0) r.seconds = 0.0;
  return r;
}

}  // namespace orvadel::cli
