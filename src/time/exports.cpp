// C entries of the calendar, the reference day and the time scales.
#include "blocks.hpp"
#include "time/calendar.hpp"
#include "time/leap_second_table.hpp"

namespace {

// Shared by mjdciv_ and jtsciv_. All six fields are stored unconditionally, so every pointer must
// be valid.
void write_civil(const orvadel::time::civil_time& t, int32_t* year, int32_t* month, int32_t* day,
                 int32_t* hour, int32_t* minute, double* second) noexcept {
  *year = t.year;
  *month = t.month;
  *day = t.day;
  *hour = t.hour;
  *minute = t.minute;
  *second = t.second;
}

}  // namespace

extern "C" {

// The fraction may leave [0, 1): hour 36 gives 36 * 3600 / 86400 = 1.5, and mjd_day stays that of
// the date passed.
ORVADEL_API void civmjd_(const int32_t* year, const int32_t* month, const int32_t* day,
                         const int32_t* hour, const int32_t* minute, const double* second,
                         int32_t* mjd_day, double* day_fraction) ORVADEL_NOEXCEPT {
  const auto t = orvadel::time::civil_to_time_pair(*year, *month, *day, *hour, *minute, *second);
  if (!t) return;  // year before 1900: both outputs keep what they held
  *mjd_day = t->mjd_day;
  *day_fraction = t->day_fraction;
}

// The fraction never moves the date: 1.5 comes back as hour 36 of mjd_day, and -0.25 as hour -6.
ORVADEL_API void mjdciv_(const int32_t* mjd_day, const double* day_fraction, int32_t* year,
                         int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                         double* second) ORVADEL_NOEXCEPT {
  write_civil(orvadel::time::time_pair_to_civil(*mjd_day, *day_fraction), year, month, day, hour,
              minute, second);
}

ORVADEL_API void setjd0_(const int32_t* year, const int32_t* month,
                         const int32_t* day) ORVADEL_NOEXCEPT {
  const auto mjd = orvadel::time::civil_to_mjd(*year, *month, *day);
  if (!mjd) return;  // year before 1900: the reference day stays
  // The day is kept in a shared block and so outlasts the call. Offsets computed before the change
  // are not rebased.
  mjdoff_.reference_day = *mjd;
}

ORVADEL_API void civjts_(const int32_t* year, const int32_t* month, const int32_t* day,
                         const int32_t* hour, const int32_t* minute, const double* second,
                         double* offset_seconds) ORVADEL_NOEXCEPT {
  const auto s = orvadel::time::civil_to_offset_seconds(*year, *month, *day, *hour, *minute,
                                                        *second, orvadel::abi::reference_day());
  // For a year before 1900 *offset_seconds keeps its old value; no status is returned.
  if (!s) return;
  *offset_seconds = *s;
}

// An offset of -43200 s gives noon of the day before the reference day. A non-finite offset gives
// the reference day's date with NaN seconds.
ORVADEL_API void jtsciv_(const double* offset_seconds, int32_t* year, int32_t* month, int32_t* day,
                         int32_t* hour, int32_t* minute, double* second) ORVADEL_NOEXCEPT {
  write_civil(
      orvadel::time::offset_seconds_to_civil(*offset_seconds, orvadel::abi::reference_day()), year,
      month, day, hour, minute, second);
}

// TT - GPS is constant, so neither a reference day nor a leap-second table is needed.
ORVADEL_API double gps2tt_(const double* offset_seconds) ORVADEL_NOEXCEPT {
  return orvadel::time::gps_to_tt_s(*offset_seconds);
}

ORVADEL_API double gps2utc_(const double* offset_seconds) ORVADEL_NOEXCEPT {
  // The leap-second count depends on the date, which an offset has only together with the
  // reference day. The table is always the built-in one.
  return orvadel::time::gps_to_utc_s(orvadel::time::builtin_leap_seconds,
                                     orvadel::abi::reference_day(), *offset_seconds);
}

ORVADEL_API double gpsleap_(const double* offset_seconds) ORVADEL_NOEXCEPT {
  return orvadel::time::gps_minus_utc_s(orvadel::time::builtin_leap_seconds,
                                        orvadel::abi::reference_day(), *offset_seconds);
}

}  // extern "C"
