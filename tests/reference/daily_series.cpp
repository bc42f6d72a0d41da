// The one-day, one-minute series of the tide at a station in its north/east/up frame.
#include <cmath>
#include <cstdint>

#include "conversions.hpp"
#include "reference.hpp"

namespace orvadel::reference {

namespace {

constexpr double day_step = 0.0006944444444444445;           // the double nearest 1/1440
constexpr double clock_offset_days = 1.1574074074074074e-8;  // 0.001 s, so that a whole
                                                             // minute does not truncate
                                                             // to the one before

}  // namespace

void calctide(std::int32_t& year, std::int32_t& month, std::int32_t& day, double lat_deg,
              double& lon_deg, std::int32_t store_flag, double* series,
              std::int32_t& reference_day) {
  // A year before 1900 forms no day number: nothing is computed or written.  Nor for a
  // date whose normal form lies before 1900 ((1900, 0, 1) is 1 December 1899): its
  // series would take its leap seconds through whatever reference day was left.
  const auto mjd = civil_day_number(year, month, day);
  if (!mjd) return;
  const civil_time normal = mjdciv(*mjd, 0.0);
  if (normal.year < 1900) return;

  // The longitude by one step of 360 degrees at most each way, written back when changed.
  if (lon_deg < 0.0) lon_deg = lon_deg + 360.0;
  if (lon_deg >= 360.0) lon_deg = lon_deg - 360.0;
  const double phi = lat_deg / deg_per_rad;
  const double lambda = lon_deg / deg_per_rad;
  const vec3 station = geoxyz(phi, lambda, 0.0);  // on the ellipsoid

  const std::int32_t mjd_day = *mjd;
  double day_fraction = 0.0;
  // The date written back in normal form; the reference day set from it.
  year = normal.year;
  month = normal.month;
  day = normal.day;
  if (const auto n = civil_day_number(year, month, day)) reference_day = *n;

  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
  const double sin_lam = std::sin(lambda), cos_lam = std::cos(lambda);

  for (int k = 0; k < series_rows; ++k) {
    const vec3 sun = sunxyz(reference_day, mjd_day, day_fraction);
    const vec3 moon = moonxyz(reference_day, mjd_day, day_fraction);
    const vec3 d = detide(station, mjd_day, day_fraction, sun, moon);
    // Clock time and date of the sample; its seconds are not used.
    const civil_time clock = mjdciv(mjd_day, day_fraction + clock_offset_days);
    year = clock.year;
    month = clock.month;
    day = clock.day;
    if (store_flag != 0) {
      series[k] = 3600.0 * clock.hour + 60.0 * clock.minute;
      // The rotation of rge_ with the sines and cosines formed once.
      series[series_rows + k] =
          -sin_phi * cos_lam * d[0] - sin_phi * sin_lam * d[1] + cos_phi * d[2];
      series[2 * series_rows + k] = -sin_lam * d[0] + cos_lam * d[1];
      series[3 * series_rows + k] =
          cos_phi * cos_lam * d[0] + cos_phi * sin_lam * d[1] + sin_phi * d[2];
    }
    // One minute on, rounded to whole seconds (halves away from zero) so the grid does
    // not drift.
    const std::int32_t n = trunc_to_int32(std::round((day_fraction + day_step) * 86400.0));
    day_fraction = n / 86400.0;
  }
}

}  // namespace orvadel::reference
