// The constant blocks stuff_ and comgrs_ from the host's side: each re-storing routine
// puts the five constants back, and values a host writes there change no result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

// Overwrites the two constant blocks, then calls the library's routines to see what they leave
// there and what they return. One test fills the blocks with NaN before each of six routines and
// reads the blocks afterwards. The other makes two identical passes over the numeric routines, one
// with the constants in place and one with NaN, and compares the gathered results position by
// position. The blocks and mjdoff_ are global to the process, so both tests set the reference day
// before the first call.
void fill_blocks(double v) {
  stuff_.deg_per_rad = stuff_.pi = stuff_.two_pi = v;
  comgrs_.semi_major_axis = comgrs_.ecc_squared = v;
}

// The doubles nearest 180/pi, pi and 2*pi, and the published GRS80 values.
void expect_constants() {
  EXPECT_SAME_DOUBLE(stuff_.deg_per_rad, 57.29577951308232);
  EXPECT_SAME_DOUBLE(stuff_.pi, 3.141592653589793);
  EXPECT_SAME_DOUBLE(stuff_.two_pi, 6.283185307179586);
  EXPECT_SAME_DOUBLE(comgrs_.semi_major_axis, 6378137.0);
  EXPECT_SAME_DOUBLE(comgrs_.ecc_squared, 0.006694380022903416);
}

constexpr int32_t mjd = 51544;  // 1 January 2000, within the leap-second table
// Static storage lets the lambdas below pass these addresses without capturing them.
constexpr double fraction = 0.5, lat = 0.8, lon = 0.3, height = 0.0;

TEST(Blocks, EachRestoringRoutinePutsTheConstantsBack) {
  mjdoff_.reference_day = mjd;
  double x, y, z, angle, v[3];
  // Four columns of 1441 rows, one row a minute with both ends of the day: 24 * 60 + 1.
  std::vector<double> series(4 * 1441);
  struct restoring {
    const char* name;
    std::function<void()> call;
  };
  const restoring routines[] = {
      {"initialize_", [] { initialize_(); }},
      {"geoxyz_", [&] { geoxyz_(&lat, &lon, &height, &x, &y, &z); }},
      {"getghar_", [&] { getghar_(&mjd, &fraction, &angle); }},
      {"sunxyz_", [&] { sunxyz_(&mjd, &fraction, v); }},
      {"moonxyz_", [&] { moonxyz_(&mjd, &fraction, v); }},
      {"calctide_",
       [&] {
         // The date and longitude are not const, unlike the latitude and store flag: calctide_
         // writes the longitude back.
         int32_t year = 2000, month = 1, day = 1;
         const int32_t store = 1;
         const double lat_deg = 45.0;
         double lon_deg = 10.0;
         calctide_(&year, &month, &day, &lat_deg, &lon_deg, &store, series.data());
       }},
  };
  for (const auto& r : routines) {
    SCOPED_TRACE(r.name);
    // Refilled for each routine, or constants stored by the one before would let a routine that
    // stores nothing pass.
    fill_blocks(std::numeric_limits<double>::quiet_NaN());
    r.call();
    expect_constants();
  }
}

// Every routine with a numeric result, called in turn; before each call the blocks hold
// either the constants or a host's NaNs.  Results are gathered in calling order.
std::vector<double> results_with_blocks_holding(double host_value) {
  std::vector<double> out;
  // Only NaN is ever written to the blocks; any other host_value, such as 0.0, just selects the
  // constants. It must run before each call, because routines such as geoxyz_ put the constants
  // back and later calls would then no longer meet the NaNs.
  const auto prepare = [host_value] {
    if (std::isnan(host_value)) {
      fill_blocks(host_value);
    } else {
      // This leaves mjdoff_ alone, so the reference day set below outlasts it.
      initialize_();
    }
  };
  const auto keep = [&out](const double* p, std::size_t n) { out.insert(out.end(), p, p + n); };
  mjdoff_.reference_day = mjd;

  const int32_t year = 2000, month = 1, day = 2, hour = 3, minute = 4;
  // The offset is the same instant as the date above, counted from the reference day: 86400 + 3 *
  // 3600 + 4 * 60 + 5.5 = 97445.5.
  const double second = 5.5, offset = 97445.5;
  int32_t day_number = 0, fields[5] = {};
  double d[3], second_out = 0.0, sun[3], moon[3], station[3], c[3];
  prepare();
  civmjd_(&year, &month, &day, &hour, &minute, &second, &day_number, d);
  // A 32-bit integer converts to double exactly, so whole numbers can share the vector.
  out.push_back(day_number);
  keep(d, 1);
  prepare();
  mjdciv_(&mjd, &fraction, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &second_out);
  out.insert(out.end(), fields, fields + 5);
  out.push_back(second_out);
  prepare();
  civjts_(&year, &month, &day, &hour, &minute, &second, d);
  keep(d, 1);
  prepare();
  jtsciv_(&offset, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &second_out);
  out.insert(out.end(), fields, fields + 5);
  out.push_back(second_out);
  prepare();
  out.push_back(gps2tt_(&offset));
  prepare();
  out.push_back(gps2utc_(&offset));
  prepare();
  out.push_back(gpsleap_(&offset));

  prepare();
  // The station feeds most calls below, so this call has to come before them.
  geoxyz_(&lat, &lon, &height, &station[0], &station[1], &station[2]);
  keep(station, 3);
  prepare();
  // The outputs come before the difference vector, for which the station merely serves as input;
  // the values need only be the same in both passes.
  rge_(&lat, &lon, &d[0], &d[1], &d[2], &station[0], &station[1], &station[2]);
  keep(d, 3);
  prepare();
  lhsaaz_(&station[0], &station[1], &station[2], &d[0], &d[1], &d[2]);
  keep(d, 3);
  prepare();
  // Here d still holds the three outputs of lhsaaz_.
  sprod_(station, d, &c[0], &c[1], &c[2]);
  keep(c, 3);
  prepare();
  out.push_back(enorm8_(station));
  prepare();
  rot1_(&lat, &station[0], &station[1], &station[2], &d[0], &d[1], &d[2]);
  keep(d, 3);
  prepare();
  rot3_(&lon, &station[0], &station[1], &station[2], &d[0], &d[1], &d[2]);
  keep(d, 3);

  prepare();
  getghar_(&mjd, &fraction, &d[0]);
  keep(d, 1);
  prepare();
  // The sun and moon vectors are kept apart from d, as the tide routines below read them.
  sunxyz_(&mjd, &fraction, sun);
  keep(sun, 3);
  prepare();
  moonxyz_(&mjd, &fraction, moon);
  keep(moon, 3);

  const double sun_factor = 0.2, moon_factor = 0.4, hour_tt = 12.0, centuries = 0.01;
  prepare();
  st1idiu_(station, sun, moon, &sun_factor, &moon_factor, c);
  keep(c, 3);
  prepare();
  st1isem_(station, sun, moon, &sun_factor, &moon_factor, c);
  keep(c, 3);
  prepare();
  st1l1_(station, sun, moon, &sun_factor, &moon_factor, c);
  keep(c, 3);
  prepare();
  step2diu_(station, &hour_tt, &centuries, c);
  keep(c, 3);
  prepare();
  step2lon_(station, &hour_tt, &centuries, c);
  keep(c, 3);
  prepare();
  detide_(station, &mjd, &fraction, sun, moon, c);
  keep(c, 3);

  std::vector<double> series(4 * 1441);
  int32_t y = 2000, mo = 1, dd = 1;
  const int32_t store = 1;
  const double lat_deg = 45.0;
  double lon_deg = 370.0;  // brought to 10 and written back
  prepare();
  calctide_(&y, &mo, &dd, &lat_deg, &lon_deg, &store, series.data());
  keep(series.data(), series.size());
  // The longitude written back is a result too, and is compared like the others.
  out.push_back(lon_deg);
  return out;
}

TEST(Blocks, HostValuesInTheConstantBlocksChangeNoResult) {
  const std::vector<double> with_constants = results_with_blocks_holding(0.0);
  const std::vector<double> with_nans =
      results_with_blocks_holding(std::numeric_limits<double>::quiet_NaN());
  // The loop indexes both vectors by the size of one.
  ASSERT_EQ(with_nans.size(), with_constants.size());
  for (std::size_t i = 0; i < with_constants.size(); ++i) {
    // The index tells the routine: 0 to 61 are the single calls in order, 62 to 5825 the daily
    // series, 5826 the longitude.
    SCOPED_TRACE(i);
    ASSERT_SAME_DOUBLE_OR_FAIL(with_nans[i], with_constants[i]);
  }
  // The results are real ones, not NaNs that would match anyway.
  std::size_t finite = 0;
  for (const double r : with_constants) finite += std::isfinite(r) ? 1 : 0;
  EXPECT_EQ(finite, with_constants.size());
}

}  // namespace
