#include "series/daily_series.hpp"

#include <cmath>

#include "constants.hpp"
#include "series/station_tide.hpp"

namespace orvadel::series {

double normalise_longitude_deg(double lon_deg) noexcept {
  if (lon_deg < 0.0) lon_deg += 360.0;
  if (lon_deg >= 360.0) lon_deg -= 360.0;
  return lon_deg;
}

double sample_day_fraction(std::size_t k) noexcept {
  return static_cast<double>(60 * k) / seconds_per_day;
}

double sample_seconds(std::size_t k) noexcept { return static_cast<double>(60 * k); }

std::optional<daily_series_effects> daily_series(time::civil_date date, double lat_deg,
                                                 double lon_deg, double* series,
                                                 const time::leap_second_table& table) noexcept {
  const auto mjd = time::civil_to_mjd(date.year, date.month, date.day);
  if (!mjd) return std::nullopt;  // year before 1900: nothing is computed or written
  const time::civil_time normal = time::time_pair_to_civil(*mjd, 0.0);
  // A date whose normal form lies before 1900, such as (1900, 0, 1), is refused the same
  // way: its series would hang on whatever reference day an earlier call left.
  if (normal.year < time::first_accepted_year) return std::nullopt;

  daily_series_effects fx{};
  fx.lon_deg = normalise_longitude_deg(lon_deg);
  fx.lon_changed = !(fx.lon_deg == lon_deg) && !std::isnan(lon_deg);
  fx.mjd_day = *mjd;
  fx.date = {normal.year, normal.month, normal.day};
  fx.reference_day = fx.mjd_day;

  // Without a destination the samples would only be thrown away; the effects on the
  // caller's arguments and on the reference day are the same either way.
  if (series == nullptr) return fx;

  // The station's latitude and longitude go to radians by division by deg_per_rad.
  const station s = station_at(radians_by_division(lat_deg), radians_by_division(fx.lon_deg), 0.0);
  for (std::size_t k = 0; k < samples_per_day; ++k) {
    // Sample k lies at 60 k seconds: sample_day_fraction and sample_seconds give what the
    // minute steps rounded to whole seconds and the civil clock of each sample give.
    const double day_fraction = sample_day_fraction(k);
    const double leap_seconds =
        time::gps_minus_utc_s(table, fx.reference_day, seconds_per_day * day_fraction);
    const vec3 neu = station_tide(s, instant_at(fx.mjd_day, day_fraction, leap_seconds)).neu;
    series[series_index(k, 1)] = sample_seconds(k);
    series[series_index(k, 2)] = neu[0];
    series[series_index(k, 3)] = neu[1];
    series[series_index(k, 4)] = neu[2];
  }
  return fx;
}

}  // namespace orvadel::series
