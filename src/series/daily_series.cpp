#include "series/daily_series.hpp"

#include <cmath>

#include "constants.hpp"
#include "ephemeris/bodies.hpp"
#include "geodesy/geodetic.hpp"
#include "numeric.hpp"
#include "tide/displacement.hpp"

namespace orvadel::series {

namespace {

constexpr double day_step = 0.0006944444444444445;         // nearest double to 1/1440
constexpr double clock_offset_days = 1.1574074074074074e-8;  // 0.001 s: keeps whole minutes
                                                             // from truncating to the one before

}  // namespace

double normalise_longitude_deg(double lon_deg) noexcept {
  if (lon_deg < 0.0) lon_deg += 360.0;
  if (lon_deg >= 360.0) lon_deg -= 360.0;
  return lon_deg;
}

std::optional<daily_series_effects> daily_series(time::civil_date date, double lat_deg,
                                                 double lon_deg, double* series,
                                                 std::int32_t reference_day,
                                                 const time::leap_second_table& table) noexcept {
  const auto mjd = time::civil_to_mjd(date.year, date.month, date.day);
  if (!mjd) return std::nullopt;  // year before 1900: nothing is computed or written

  daily_series_effects fx{};
  fx.lon_deg = normalise_longitude_deg(lon_deg);
  fx.lon_changed = !(fx.lon_deg == lon_deg) && !std::isnan(lon_deg);
  fx.mjd_day = *mjd;

  const double lat_rad = lat_deg / deg_per_rad;
  const double lon_rad = fx.lon_deg / deg_per_rad;
  const vec3 station = geodesy::geodetic_to_ecef(lat_rad, lon_rad, 0.0);

  const time::civil_time normal = time::time_pair_to_civil(fx.mjd_day, 0.0);
  fx.date = {normal.year, normal.month, normal.day};
  // (1900, 0, 1) is 1 December 1899 in normal form: the reference day then stays.
  fx.reference_day = fx.date.year >= time::first_accepted_year ? fx.mjd_day : reference_day;

  // Without a destination the samples would only be thrown away; the effects on the
  // caller's arguments and on the reference day are the same either way.
  if (series == nullptr) return fx;

  const geodesy::local_frame frame = geodesy::make_local_frame(lat_rad, lon_rad);
  const tide::station_geometry geometry = tide::make_station_geometry(station);

  double day_fraction = 0.0;
  for (std::size_t k = 0; k < samples_per_day; ++k) {
    const double leap_seconds =
        time::gps_minus_utc_s(table, fx.reference_day, seconds_per_day * day_fraction);
    const auto bodies = ephemeris::sun_and_moon_ecef(fx.mjd_day, day_fraction, leap_seconds);
    const vec3 d =
        tide::tide_displacement(station, geometry, fx.mjd_day, day_fraction, bodies.sun, bodies.moon);
    const time::time_of_day clock =
        time::fraction_to_time_of_day(day_fraction + clock_offset_days);
    const vec3 neu = geodesy::ecef_to_local(frame, d);
    series[series_index(k, 1)] = 3600.0 * clock.hour + 60.0 * clock.minute;
    series[series_index(k, 2)] = neu[0];
    series[series_index(k, 3)] = neu[1];
    series[series_index(k, 4)] = neu[2];
    // Advance by one minute, rounded to whole seconds so that the grid does not drift.
    const double n = std::round((day_fraction + day_step) * seconds_per_day);
    day_fraction = trunc_to_int32(n) / seconds_per_day;
  }
  return fx;
}

}  // namespace orvadel::series
