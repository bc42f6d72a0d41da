// The C entries that give what the interface holds true (include/orvadel/engine.h,
// "Facts of the interface"): the domain's bounds, single points and instants checked as
// the tide calls check them, the time scales by name, Gregorian dates and ISO 8601 text.
// Each is a thin wrapper over the core (time/) and the engine's own checks (inputs.hpp).
#include <cstdint>
#include <cstring>

#include "engine/inputs.hpp"
#include "engine/outcome.hpp"
#include "engine/settings.hpp"
#include "orvadel/engine.h"
#include "time/civil_dates.hpp"
#include "time/iso8601.hpp"
#include "time/time_scales.hpp"

namespace {

using namespace orvadel::engine;
namespace time = orvadel::time;

// The quotation of text in a message: at most 48 characters, escaped.
constexpr std::size_t quoted_chars = 48;

// Indexed by month - 1, so a month must already be known to lie in 1 to 12 before it is looked up
// here; both users of the table come after such a check.
constexpr const char* month_names[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

// Folds ASCII letters without consulting the locale: 'G' becomes 'g', while digits, punctuation
// and bytes above 127 come back unchanged.
char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equality without regard to ASCII case. Neither pointer may be NULL.
bool same_name(const char* a, const char* b) noexcept {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
  }
  // The loop stops at the first terminator of either string, so this last comparison holds if both
  // ended together: "TT" equals "tt", but "tt" against "ttx" leaves '\0' against 'x' and fails.
  return *a == *b;
}

// The names of the scales in lower case, "gps, utc, tai, tt".
const char* scale_list() noexcept {
  // Built once, on the first call, and shared by later ones; C++ makes the initialisation of a
  // local static thread-safe. The text must fit 64 bytes with its terminator, as the writes below
  // do not test the remaining room, so check this size when a scale is added or renamed.
  static const struct list {
    char text[64] = {};
    list() noexcept {
      char* p = text;
      for (std::size_t k = 0; k < time::scale_count; ++k) {
        // The separator goes before each name but the first. The size 4 covers two characters and
        // a terminator, and the return value 2 moves p onto that terminator, which the next name
        // overwrites.
        if (k > 0) p += std::snprintf(p, 4, ", ");
        for (const char* c = time::named_scales[k].name; *c != '\0'; ++c) *p++ = lower(*c);
      }
      *p = '\0';
    }
  } names;
  return names.text;
}

// Does the work of orvadel_parse_instant, apart from it so that faults can simply be returned.
// Options are judged first, then the pointers, then the text; *mjd and *seconds are written on
// success alone, so a refused text leaves the caller's values as they were.
outcome parse(const orvadel_options* options, const char* text, std::int32_t* mjd,
              double* seconds) {
  settings s;
  outcome o = read_settings(options, s);
  if (!o.ok()) return o;
  if (text == nullptr) return failure(ORVADEL_ERROR_ARGUMENT, -1, "text is NULL");
  if (mjd == nullptr || seconds == nullptr) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "%s is NULL", mjd == nullptr ? "mjd" : "seconds");
  }
  const time::iso_result r = time::parse_iso8601(text, s.scale, s.table);
  // Leaves room for four output characters per quoted one, plus the terminator: 4 * 48 + 1 = 193
  // bytes.
  char q[4 * quoted_chars + 1];
  escaped(text, quoted_chars, q);
  // Puts the quoted text in front of the reason. The index 0 names the one element there is,
  // unlike the -1 given for argument faults. The reason is passed through %s, so it needs no
  // escaping of its own.
  const auto refused = [&q](const char* why) {
    return failure(ORVADEL_ERROR_DOMAIN, 0, "'%s'%s", q, why);
  };
  char why[160];
  // There is no default label, so that a compiler can warn of a fault added without a message; a
  // value outside the cases drops to the general refusal after the switch.
  switch (r.fault) {
    case time::iso_fault::none:
      *mjd = r.mjd;
      *seconds = r.seconds;
      return {};
    case time::iso_fault::shape:
      // The parser reports which form it took the text for even when the shape is wrong, so the
      // message can explain that form alone instead of all of them.
      if (r.form == time::iso_form::unix_seconds) {
        return refused(
            " is no Unix time: expected @SECONDS[.fff], seconds since 1970-01-01 0h UTC");
      }
      if (r.form == time::iso_form::gps_week) {
        return refused(
            " is no GPS week and second: expected WEEK:SECONDS[.fff], the week from "
            "1980-01-06");
      }
      return refused(
          " is not an ISO 8601 date and time: expected YYYY-MM-DD[THH:MM[:SS[.fff]]], on the "
          "UTC scale with a zone (Z, +HH:MM) if any; or @SECONDS (Unix time, UTC) or "
          "WEEK:SECONDS (GPS week)");
    case time::iso_fault::month:
      return refused(": the month must be 01 to 12");
    case time::iso_fault::day:
      // The month was accepted before the day was judged, which keeps the lookup in range. For
      // 2023-02-30 this reads ": February 2023 has 28 days".
      std::snprintf(why, sizeof why, ": %s %d has %d days", month_names[r.date.month - 1],
                    static_cast<int>(r.date.year), static_cast<int>(r.month_days));
      return refused(why);
    case time::iso_fault::year:
      // Year 0 stands for "no date to show": the message then gives the permitted years alone,
      // since printing the date would show a meaningless one.
      if (r.date.year == 0) {  // a count far beyond the calendar
        std::snprintf(why, sizeof why, ": the day lies outside the years %d to %d",
                      static_cast<int>(time::first_instant_year),
                      static_cast<int>(time::last_instant_year));
      } else {
        std::snprintf(why, sizeof why, ": %04d-%02d-%02d lies outside the years %d to %d",
                      static_cast<int>(r.date.year), static_cast<int>(r.date.month),
                      static_cast<int>(r.date.day), static_cast<int>(time::first_instant_year),
                      static_cast<int>(time::last_instant_year));
      }
      return refused(why);
    case time::iso_fault::week_second:
      std::snprintf(why, sizeof why, ": the second of the week must lie below %d",
                    static_cast<int>(time::seconds_per_week));
      return refused(why);
    case time::iso_fault::hour:
      return refused(": the hour must be 00 to 23 (or 24:00, the day's end)");
    case time::iso_fault::minute:
      return refused(": the minute must be 00 to 59");
    case time::iso_fault::second:
      // The limit depends on the scale in the options: UTC can have a reading 23:59:60, the other
      // scales have no such second, and the message says so to whoever pastes a UTC time under
      // another scale.
      return refused(s.scale == time::time_scale::utc
                         ? ": the second must lie below 60 (below 61 at 23:59 UTC)"
                         : ": the second must lie below 60 (a 60th second exists only on the "
                           "UTC scale)");
    case time::iso_fault::zone:
      return refused(": the zone's offset must lie within 23:59 of UTC");
    case time::iso_fault::form_scale:
      // The form is fine but contradicts the scale in the options. Zoned and Unix texts belong to
      // UTC, and the remaining form, week and second, to GPS; both conditionals must agree on that
      // split.
      std::snprintf(why, sizeof why, " %s, which only the %s scale takes (the scale is %s)",
                    r.form == time::iso_form::zoned          ? "carries a time zone"
                    : r.form == time::iso_form::unix_seconds ? "is a Unix time"
                                                             : "is a GPS week and second",
                    r.form == time::iso_form::gps_week ? "GPS" : "UTC", time::scale_name(s.scale));
      return refused(why);
    case time::iso_fault::not_leap_day: {
      const auto day = time::mjd_to_gregorian(r.mjd);  // the UTC day, after a zone's offset
      // The conversion gives an optional, so the fallback zeros print 0000-00-00 instead of
      // reading an empty value.
      std::snprintf(why, sizeof why,
                    ": the UTC day %04d-%02d-%02d does not end with a leap second in the "
                    "leap-second table",
                    static_cast<int>(day ? day->year : 0), static_cast<int>(day ? day->month : 0),
                    static_cast<int>(day ? day->day : 0));
      return refused(why);
    }
    case time::iso_fault::no_such_second: {
      const auto day = time::mjd_to_gregorian(r.mjd);
      std::snprintf(why, sizeof why,
                    ": the UTC day %04d-%02d-%02d ends with a negative leap second in the "
                    "leap-second table: it has no 23:59:59",
                    static_cast<int>(day ? day->year : 0), static_cast<int>(day ? day->month : 0),
                    static_cast<int>(day ? day->day : 0));
      return refused(why);
    }
    case time::iso_fault::too_long:
      std::snprintf(why, sizeof why, ": more than %d decimals of the second",
                    static_cast<int>(time::max_decimals));
      return refused(why);
  }
  return failure(ORVADEL_ERROR_DOMAIN, 0, "'%s' could not be read", q);
}

}  // namespace

extern "C" {

// Fills a zeroed local copy first and assigns it whole, so a field left unset here would reach the
// caller as 0 and not as leftover memory. A NULL pointer is ignored, there being no status to
// report it with.
ORVADEL_ENGINE_API void orvadel_limits_get(orvadel_limits* limits) ORVADEL_ENGINE_NOEXCEPT {
  if (limits == nullptr) return;
  orvadel_limits l{};
  l.min_latitude = min_latitude_deg;
  l.max_latitude = max_latitude_deg;
  l.min_height = min_height_m;
  l.max_height = max_height_m;
  l.min_geocentric_distance = min_geocentric_distance_m;
  l.max_geocentric_distance = max_geocentric_distance_m;
  l.max_abs_dut1 = max_abs_dut1_s;
  l.first_mjd = time::utc_leap_first_mjd;
  l.last_mjd = time::scale_last_mjd;
  l.first_year = time::first_instant_year;
  l.last_year = time::last_instant_year;
  l.first_date_mjd = time::gregorian_first_mjd;
  l.last_date_mjd = time::gregorian_last_mjd;
  l.min_incidence = min_incidence_deg;
  l.max_incidence = max_incidence_deg;
  *limits = l;
}

// Wraps the three values as arrays of length one, so that a single point meets the same rules as
// an element of a large array, including the pass given to NaN.
ORVADEL_ENGINE_API orvadel_status orvadel_check_point(const orvadel_options* options, double a,
                                                      double b, double c, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT {
  outcome o;
  try {
    settings s;
    o = read_settings(options, s);
    if (o.ok()) {
      const double pa[] = {a}, pb[] = {b}, pc[] = {c};
      const point_layout layout = layout_of(orvadel_points{1, pa, pb, pc});
      int coordinate = -1;
      // The report's index is reused to tell which value failed: 0, 1 or 2 for a, b or c, and 3
      // when an Earth-fixed point fails by its distance and no single coordinate is to blame. The
      // NULL noun keeps an element number out of the message.
      if (!point_reader(layout, s).check(a, b, c, 0, nullptr, o, &coordinate)) o.index = coordinate;
    }
  } catch (...) {
    // Exceptions must not cross into C callers, so whatever is thrown becomes a status here.
    o = failure(ORVADEL_ERROR_RESOURCES, -1, "out of memory");
  }
  return deliver(o, report);
}

// A valid instant past the leap-second table's expiry still succeeds; the expiry travels to the
// report as a warning.
ORVADEL_ENGINE_API orvadel_status orvadel_check_instant(const orvadel_options* options, int32_t mjd,
                                                        double seconds, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT {
  outcome o;
  try {
    settings s;
    o = read_settings(options, s);
    if (o.ok()) {
      // One instant in the explicit form, with both arrays given; the last three values describe
      // even spacing and stay at zero because that form does not use them.
      const orvadel_instants one{1, &mjd, &seconds, 0, 0.0, 0.0};
      instant_reader(one, s).check(0, 0, nullptr, o);
    }
  } catch (...) {
    o = failure(ORVADEL_ERROR_RESOURCES, -1, "out of memory");
  }
  return deliver(o, report);
}

// Scale codes run from 0 to this count less one and are positions in named_scales, so reordering
// that table changes the codes callers hold.
ORVADEL_ENGINE_API int orvadel_scale_count(void) ORVADEL_ENGINE_NOEXCEPT {
  return static_cast<int>(time::scale_count);
}

ORVADEL_ENGINE_API const char* orvadel_scale_name(int scale) ORVADEL_ENGINE_NOEXCEPT {
  // Tested before the lookup; a code outside the table gives NULL.
  if (scale < 0 || scale >= static_cast<int>(time::scale_count)) return nullptr;
  return time::named_scales[scale].name;
}

// The inverse of orvadel_scale_name, ignoring ASCII case. *scale is written on a match alone.
ORVADEL_ENGINE_API orvadel_status orvadel_scale_from_name(
    const char* name, int* scale, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  if (name == nullptr || scale == nullptr) {
    return deliver(
        failure(ORVADEL_ERROR_ARGUMENT, -1, "%s is NULL", name == nullptr ? "name" : "scale"),
        report);
  }
  for (std::size_t k = 0; k < time::scale_count; ++k) {
    if (same_name(name, time::named_scales[k].name)) {
      *scale = static_cast<int>(k);
      return deliver({}, report);
    }
  }
  char q[4 * quoted_chars + 1];
  // The refused name is quoted in escaped and shortened form, followed by the names that would
  // have been accepted.
  return deliver(failure(ORVADEL_ERROR_ARGUMENT, -1, "scale '%s' is not one of %s",
                         escaped(name, quoted_chars, q), scale_list()),
                 report);
}

// Refuses in three steps, from a bad month to a bad day to a real date out of range, and each step
// relies on the one before. *mjd is written after all three.
ORVADEL_ENGINE_API orvadel_status orvadel_mjd_of_date(int32_t year, int32_t month, int32_t day,
                                                      int32_t* mjd, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT {
  if (mjd == nullptr) return deliver(failure(ORVADEL_ERROR_ARGUMENT, -1, "mjd is NULL"), report);
  const int y = static_cast<int>(year), m = static_cast<int>(month), d = static_cast<int>(day);
  // Must come first: the next message indexes month_names and asks for the days of this month.
  if (month < 1 || month > 12) {
    return deliver(failure(ORVADEL_ERROR_DOMAIN, 0,
                           "%d-%02d-%02d is no date: the month must be 1 to 12", y, m, d),
                   report);
  }
  // With the month known to be good, the day is what remains to blame. 1900-02-29 stops here,
  // "February 1900 has 28 days", because 1900 was no leap year.
  if (!time::is_gregorian_date(year, month, day)) {
    return deliver(
        failure(ORVADEL_ERROR_DOMAIN, 0, "%d-%02d-%02d is no date: %s %d has %d days", y, m, d,
                month_names[month - 1], y, static_cast<int>(time::days_in_month(year, month))),
        report);
  }
  // Empty for a real date outside the covered span, such as 1900-02-28, one day before its start.
  const auto n = time::gregorian_to_mjd(year, month, day);
  if (!n) {
    return deliver(
        failure(ORVADEL_ERROR_DOMAIN, 0,
                "%04d-%02d-%02d lies outside the dates 1900-03-01 to 2100-02-28", y, m, d),
        report);
  }
  *mjd = *n;
  return deliver({}, report);
}

// The inverse of orvadel_mjd_of_date. All three outputs are required, and none is written unless
// the day converts.
ORVADEL_ENGINE_API orvadel_status orvadel_date_of_mjd(int32_t mjd, int32_t* year, int32_t* month,
                                                      int32_t* day, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT {
  if (year == nullptr || month == nullptr || day == nullptr) {
    return deliver(failure(ORVADEL_ERROR_ARGUMENT, -1, "%s is NULL",
                           year == nullptr    ? "year"
                           : month == nullptr ? "month"
                                              : "day"),
                   report);
  }
  const auto d = time::mjd_to_gregorian(mjd);
  if (!d) {
    return deliver(failure(ORVADEL_ERROR_DOMAIN, 0,
                           "day %d (MJD) lies outside %d to %d (1900-03-01 to 2100-02-28)",
                           static_cast<int>(mjd), static_cast<int>(time::gregorian_first_mjd),
                           static_cast<int>(time::gregorian_last_mjd)),
                   report);
  }
  *year = d->year;
  *month = d->month;
  *day = d->day;
  return deliver({}, report);
}

ORVADEL_ENGINE_API orvadel_status
orvadel_parse_instant(const orvadel_options* options, const char* text, int32_t* mjd,
                      double* seconds, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  outcome o;
  try {
    o = parse(options, text, mjd, seconds);
  } catch (...) {
    o = failure(ORVADEL_ERROR_RESOURCES, -1, "out of memory");
  }
  return deliver(o, report);
}

// Tells from the form of the text which scale it demands, as a code for orvadel_scale_name; -1
// means NULL text or a form that names no scale.
ORVADEL_ENGINE_API int orvadel_instant_text_scale(const char* text) ORVADEL_ENGINE_NOEXCEPT {
  if (text == nullptr) return -1;
  const auto scale = time::form_scale(text);
  // An empty optional ends the loop before its first step, so *scale is not read without a value.
  for (std::size_t k = 0; scale && k < time::scale_count; ++k) {
    if (time::named_scales[k].scale == *scale) return static_cast<int>(k);  // its code
  }
  return -1;
}

// Gives the sizes this library was built with, so a caller in another language can compare its own
// struct layouts before passing any. An unknown kind gives 0, which no C++ struct has as its size.
ORVADEL_ENGINE_API size_t orvadel_struct_size(int kind) ORVADEL_ENGINE_NOEXCEPT {
  switch (kind) {
    case ORVADEL_STRUCT_REPORT:
      return sizeof(orvadel_report);
    case ORVADEL_STRUCT_OPTIONS:
      return sizeof(orvadel_options);
    case ORVADEL_STRUCT_POINTS:
      return sizeof(orvadel_points);
    case ORVADEL_STRUCT_POINT_ARRAY:
      return sizeof(orvadel_point_array);
    case ORVADEL_STRUCT_INSTANTS:
      return sizeof(orvadel_instants);
    case ORVADEL_STRUCT_TICK_INSTANTS:
      return sizeof(orvadel_tick_instants);
    case ORVADEL_STRUCT_LIMITS:
      return sizeof(orvadel_limits);
    case ORVADEL_STRUCT_OUTPUT:
      return sizeof(orvadel_output);
    default:
      return 0;
  }
}

}  // extern "C"
