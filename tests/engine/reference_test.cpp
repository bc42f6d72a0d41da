// The engine against the library's own path for GPS instants of 1980-2016: the
// reference day set with setjd0_, the Sun and the Moon from sunxyz_ and moonxyz_, the
// station from geoxyz_, the tide from detide_, turned by rge_.  Away from the first day
// of each leap second both look up the same GPS - UTC (the library steps it at 0h GPS of
// that day, the engine at the leap second's UTC instant), so the engine's contract is
// 1e-12 m and the build gives the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel.h"
#include "orvadel/engine.h"
#include "tolerance.hpp"

namespace {

using namespace engine_test;

constexpr double deg_per_rad = 57.29577951308232;

// First GPS days of the leap seconds from 1981 through 2015 (the library's table).
constexpr std::int32_t leap_first_days[] = {44786, 45151, 45516, 46247, 47161, 47892,
                                            48257, 48804, 49169, 49534, 50083, 50630,
                                            51179, 53736, 54832, 56109, 57204};

bool leap_day(std::int32_t mjd) {
  return std::find(std::begin(leap_first_days), std::end(leap_first_days), mjd) !=
         std::end(leap_first_days);
}

struct station_case {
  double lat, lon, height;
  const char* why;
};
constexpr station_case stations[] = {
    {48.2, 16.37, 0.0, "mid-latitude station of the examples"},
    {-33.9, 18.4, 120.0, "southern hemisphere, above the ellipsoid"},
    {0.0, 0.0, 0.0, "equator at Greenwich"},
    {89.99, -45.0, 2800.0, "near the north pole, west longitude"},
    {-90.0, 0.0, 0.0, "south pole"},
    {60.0, 200.0, -50.0, "longitude past 180, below the ellipsoid"},
    {-12.5, -77.0, 3500.0, "west longitude, high"},
    {35.7, 139.7, 40.0, "east Asia"},
};

// 40 GPS days from January 1980 to mid 2016, none the first day of a leap second, and
// instants across each day (24:00 left out: the engine carries it into the next day).
instants reference_instants() {
  instants t;
  constexpr double seconds[] = {0.0, 0.125, 3600.0, 43199.75, 61234.5, 86399.999};
  for (int k = 0; k < 40; ++k) {
    std::int32_t day = 44245 + 331 * k;
    if (leap_day(day)) ++day;
    for (double s : seconds) t.add(day, s);
  }
  return t;
}

struct library_tide {
  double xyz[3], neu[3];
};

library_tide through_library(const station_case& s, std::int32_t mjd, double seconds) {
  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0.0;
  const double midnight = 0.0;
  mjdciv_(&mjd, &midnight, &year, &month, &day, &hour, &minute, &second);
  setjd0_(&year, &month, &day);
  const double fraction = seconds / 86400.0;
  double sun[3], moon[3];
  sunxyz_(&mjd, &fraction, sun);
  moonxyz_(&mjd, &fraction, moon);
  const double lat = s.lat / deg_per_rad, lon = std::fmod(s.lon, 360.0) / deg_per_rad;
  double station[3];
  geoxyz_(&lat, &lon, &s.height, &station[0], &station[1], &station[2]);
  library_tide r{};
  detide_(station, &mjd, &fraction, sun, moon, r.xyz);
  rge_(&lat, &lon, &r.neu[0], &r.neu[1], &r.neu[2], &r.xyz[0], &r.xyz[1], &r.xyz[2]);
  return r;
}

std::string figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

TEST(EngineReference, SameAsTheLibraryPathIn1980To2016) {
  points p;
  for (const auto& s : stations) p.add(s.lat, s.lon, s.height);
  const instants t = reference_instants();
  const result neu = outer(options(1, ORVADEL_SCALE_GPS, ORVADEL_FRAME_NEU), p.view(), t.view());
  const result xyz = outer(options(1, ORVADEL_SCALE_GPS, ORVADEL_FRAME_XYZ), p.view(), t.view());
  ASSERT_TRUE(succeeded(neu));
  ASSERT_TRUE(succeeded(xyz));
  EXPECT_EQ(neu.report.warnings, 0u);

  double largest = 0.0;
  std::size_t identical = 0, total = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    SCOPED_TRACE(stations[i].why);
    for (std::size_t j = 0; j < t.size(); ++j) {
      const library_tide lib = through_library(stations[i], t.mjd[j], t.seconds[j]);
      const std::size_t row = i * t.size() + j;
      for (int k = 0; k < 3; ++k) {
        const double pairs[2][2] = {{xyz.at(row, k), lib.xyz[k]}, {neu.at(row, k), lib.neu[k]}};
        for (const auto& pair : pairs) {
          ASSERT_TRUE(std::isfinite(pair[0])) << "day " << t.mjd[j] << ", " << t.seconds[j] << " s";
          const double d = std::fabs(pair[0] - pair[1]);
          largest = std::max(largest, d);
          identical += orvadel_test::same_double(pair[0], pair[1]) ? 1 : 0;
          ++total;
          ASSERT_LE(d, orvadel::testing::displacement_tolerance_m)
              << "day " << t.mjd[j] << ", " << t.seconds[j] << " s, component " << k;
        }
      }
    }
  }
  RecordProperty("largest_deviation_m", figure(largest));
  RecordProperty("bit_identical", std::to_string(identical) + " of " + std::to_string(total));
  std::printf("engine against detide_ and rge_: largest deviation %s m, %zu of %zu bit-identical\n",
              figure(largest).c_str(), identical, total);
}

// The Sun and the Moon as the tide takes them are sunxyz_ and moonxyz_'s.
TEST(EngineReference, SunAndMoonAreThoseOfTheLibrary) {
  const instants t = reference_instants();
  std::vector<double> sun(3 * t.size(), sentinel), moon(3 * t.size(), sentinel);
  const orvadel_options o = options();
  const orvadel_instants v = t.view();
  orvadel_report report;
  ASSERT_EQ(orvadel_sun_moon(&o, &v, sun.data(), moon.data(), sun.size(), &report), ORVADEL_OK)
      << report.message;
  for (std::size_t j = 0; j < t.size(); ++j) {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    const double midnight = 0.0;
    mjdciv_(&t.mjd[j], &midnight, &year, &month, &day, &hour, &minute, &second);
    setjd0_(&year, &month, &day);
    const double fraction = t.seconds[j] / 86400.0;
    double s[3], m[3];
    sunxyz_(&t.mjd[j], &fraction, s);
    moonxyz_(&t.mjd[j], &fraction, m);
    for (int k = 0; k < 3; ++k) {
      ASSERT_SAME_DOUBLE_OR_FAIL(sun[3 * j + static_cast<std::size_t>(k)], s[k]);
      ASSERT_SAME_DOUBLE_OR_FAIL(moon[3 * j + static_cast<std::size_t>(k)], m[k]);
    }
  }
}

// The sidereal angle is getghar_'s at the same instants (whose leap seconds the two
// tables agree on), and NaN for a NaN instant.
TEST(EngineReference, SiderealAngleIsGetgharsAndNanForANanInstant) {
  instants t = reference_instants();
  t.add(55000, std::nan(""));
  std::vector<double> angle(t.size(), sentinel);
  const orvadel_options o = options();
  const orvadel_instants v = t.view();
  orvadel_report report;
  ASSERT_EQ(orvadel_sidereal_angle(&o, &v, angle.data(), angle.size(), &report), ORVADEL_OK)
      << report.message;
  for (std::size_t j = 0; j + 1 < t.size(); ++j) {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    const double midnight = 0.0;
    mjdciv_(&t.mjd[j], &midnight, &year, &month, &day, &hour, &minute, &second);
    setjd0_(&year, &month, &day);
    const double fraction = t.seconds[j] / 86400.0;
    double theta = 0.0;
    getghar_(&t.mjd[j], &fraction, &theta);
    ASSERT_SAME_DOUBLE_OR_FAIL(angle[j], theta);
  }
  EXPECT_TRUE(std::isnan(angle.back()));
  std::vector<double> short_out(t.size() - 1);
  EXPECT_EQ(orvadel_sidereal_angle(&o, &v, short_out.data(), short_out.size(), &report),
            ORVADEL_ERROR_ARGUMENT);
}

// GPS - UTC through the engine's table is the library's on every day of the library's
// table but the first day of a leap second, and on that day from the leap second on.
TEST(EngineReference, GpsMinusUtcIsTheLibrarysAwayFromTheStep) {
  instants t;
  for (std::int32_t day = 44244; day <= 57569; day += 7) t.add(day, 43200.0);
  for (std::int32_t first : leap_first_days) {
    t.add(first - 1, 86399.5);
    t.add(first, 86399.5);
  }
  const result r = gps_minus_utc(options(), t.view());
  ASSERT_TRUE(succeeded(r));
  for (std::size_t j = 0; j < t.size(); ++j) {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    const double midnight = 0.0;
    mjdciv_(&t.mjd[j], &midnight, &year, &month, &day, &hour, &minute, &second);
    setjd0_(&year, &month, &day);
    ASSERT_SAME_DOUBLE_OR_FAIL(r.out[j], gpsleap_(&t.seconds[j]));
  }
}

}  // namespace
