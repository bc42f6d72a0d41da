// One-day, one-minute series of the tide displacement at a station.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "time/calendar.hpp"
#include "time/leap_seconds.hpp"

namespace orvadel::series {

inline constexpr std::size_t samples_per_day = 1441;  // 0h through 24h, both included
inline constexpr std::size_t series_length = 4 * samples_per_day;

// Element of row k (0..1440) and column c (1..4) in the column-by-column layout.
constexpr std::size_t series_index(std::size_t k, std::size_t column) noexcept {
  return (column - 1) * samples_per_day + k;
}

// What a call leaves in the caller's arguments and in the reference day.
struct daily_series_effects {
  time::civil_date date;       // the requested date in normal form
  double lon_deg;              // the longitude after normalisation
  bool lon_changed;            // whether the normalisation changed it (only then written back)
  std::int32_t reference_day;  // the reference day after the call
  std::int32_t mjd_day;        // day number of the series
};

// Longitude brought toward [0, 360) by at most one step each way: below 0 add 360,
// then at or above 360 subtract 360.  NaN is left alone.
double normalise_longitude_deg(double lon_deg) noexcept;

// The GPS day fraction of sample k, 60 k / 86400: bit for bit what advancing from 0 by
// the double nearest 1/1440 and rounding to whole seconds at each step gives.
double sample_day_fraction(std::size_t k) noexcept;

// The time column of sample k, 60 k seconds: what 3600 hour + 60 minute of the civil
// clock of its day fraction, 0.001 s late, gives.
double sample_seconds(std::size_t k) noexcept;

// Fills series (when non-null) with 1441 rows: seconds 60k, then the displacement in
// north, east and up, metres, of a station on the ellipsoid at (lat_deg, lon_deg) for
// the GPS day (year, month, day).  The Sun and the Moon take their leap seconds from
// table through the reference day that the call sets, the requested day.  Nothing for
// a year before 1900, nor for a date whose normal form lies before 1900 (1900, 0, 1 is
// 1 December 1899): then nothing is computed or written.
std::optional<daily_series_effects> daily_series(time::civil_date date, double lat_deg,
                                                 double lon_deg, double* series,
                                                 const time::leap_second_table& table) noexcept;

}  // namespace orvadel::series
