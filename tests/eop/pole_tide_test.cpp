// The solid Earth pole tide: hand-worked values of IERS Conventions (2010) (7.26) at a
// few stations, the secular pole of 2026, and the station form (two vectors per station)
// against the formula evaluated as written, in both frames.
#include "pole/pole_tide.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geodesy/geodetic.hpp"

namespace orvadel::pole {
namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

// (7.26) as written, metres: radial, south, east at colatitude theta, east longitude
// lambda.
struct spherical {
  double radial, south, east;
};
spherical formula(double theta, double lambda, double m1, double m2) {
  return {-33.0 * std::sin(2.0 * theta) * (m1 * std::cos(lambda) + m2 * std::sin(lambda)) / 1000.0,
          -9.0 * std::cos(2.0 * theta) * (m1 * std::cos(lambda) + m2 * std::sin(lambda)) / 1000.0,
          9.0 * std::cos(theta) * (m1 * std::sin(lambda) - m2 * std::cos(lambda)) / 1000.0};
}

// A point of geocentric latitude and longitude at radius r, and the spherical unit
// vectors there.
vec3 on_sphere(double lat, double lon, double r) {
  return {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
}
spherical project(const vec3& v, double lat, double lon) {
  const vec3 up = on_sphere(lat, lon, 1.0);
  const vec3 south = {std::sin(lat) * std::cos(lon), std::sin(lat) * std::sin(lon), -std::cos(lat)};
  const vec3 east = {-std::sin(lon), std::cos(lon), 0.0};
  const auto dot = [](const vec3& a, const vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  return {dot(v, up), dot(v, south), dot(v, east)};
}

TEST(PoleTide, SecularPoleAndWobbleOf2026) {
  // 2026-01-01 0h is 26.0 years from 2000.0 (9496.5 days): x_s = 55.0 + 1.677 * 26 =
  // 98.602 mas, y_s = 320.5 + 3.460 * 26 = 410.46 mas.
  const double years = years_since_2000(61041, 0.0);
  EXPECT_EQ(years, 26.0);
  const pole_position s = secular_pole(years);
  EXPECT_NEAR(s.x_as, 0.098602, 1e-15);
  EXPECT_NEAR(s.y_as, 0.41046, 1e-15);
  const wobble w = wobble_of(0.1, 0.4, years);
  EXPECT_NEAR(w.m1_as, 0.001398, 1e-15);
  EXPECT_NEAR(w.m2_as, 0.01046, 1e-15);  // m2 = -(y_p - y_s)
  EXPECT_NEAR(secular_pole(0.0).x_as, 0.055, 1e-17);
  EXPECT_NEAR(secular_pole(0.0).y_as, 0.3205, 1e-17);
}

TEST(PoleTide, HandWorkedValuesAtStations) {
  // m1 = 0.001398", m2 = 0.01046" (the wobble above); millimetres from (7.26) worked by
  // hand: at 45 N on the prime meridian sin 2 theta = 1, cos 2 theta = 0, so S_r =
  // -33 m1 and S_lambda = -9 cos 45 m2; on the equator at 90 E S_theta = 9 m2.
  struct station {
    double lat, lon;             // geocentric, deg
    double radial, south, east;  // mm
  };
  const station cases[] = {
      {45.0, 0.0, -0.046134, 0.0, -0.0665670323809016},
      {0.0, 90.0, 0.0, 0.09414, 0.0},
      {-33.9, 18.5, 0.14191483673546498, 0.015794828756964332, 0.047566099000899},
      {78.9, 11.9, -0.043950475928132754, -0.02937200554731524, -0.08784764965128475},
      {-77.8, 166.7, 0.014257032885742846, -0.00857166942209895, -0.09237513132407117},
  };
  const wobble w{0.001398, 0.01046};
  for (const station& c : cases) {
    SCOPED_TRACE(c.lat);
    // Any radius: the model takes the direction alone.
    for (const double r : {6.356e6, 6.378e6, 6.5e6}) {
      const pole_station s =
          pole_station_ecef(direction_of(on_sphere(c.lat * deg, c.lon * deg, r)));
      const spherical got = project(pole_displacement(s, w), c.lat * deg, c.lon * deg);
      EXPECT_NEAR(got.radial * 1000.0, c.radial, 1e-13);
      EXPECT_NEAR(got.south * 1000.0, c.south, 1e-13);
      EXPECT_NEAR(got.east * 1000.0, c.east, 1e-13);
    }
  }
}

TEST(PoleTide, StationFormIsTheFormulaInBothFrames) {
  std::mt19937_64 random(25);
  std::uniform_real_distribution<double> lat(-90.0, 90.0), lon(-180.0, 360.0), h(-500.0, 9000.0),
      m(-0.6, 0.6);
  double worst = 0.0;
  for (int k = 0; k < 20000; ++k) {
    const double phi = lat(random) * deg, lambda = lon(random) * deg;
    const vec3 p = geodesy::geodetic_to_ecef(phi, lambda, h(random));
    const wobble w{m(random), m(random)};
    const double gc = std::atan2(p[2], std::hypot(p[0], p[1]));
    const spherical f = formula(90.0 * deg - gc, std::atan2(p[1], p[0]), w.m1_as, w.m2_as);
    // The formula's vector, Earth-fixed, and in the station's north, east, up.
    const vec3 up = on_sphere(gc, std::atan2(p[1], p[0]), 1.0);
    const double l = std::atan2(p[1], p[0]);
    const vec3 south = {std::sin(gc) * std::cos(l), std::sin(gc) * std::sin(l), -std::cos(gc)};
    const vec3 east = {-std::sin(l), std::cos(l), 0.0};
    vec3 ecef;
    for (int i = 0; i < 3; ++i) ecef[i] = f.radial * up[i] + f.south * south[i] + f.east * east[i];
    const geodesy::local_frame frame = geodesy::make_local_frame(phi, lambda);
    const vec3 neu = geodesy::ecef_to_local(frame, ecef);
    const vec3 got_ecef = pole_displacement(pole_station_ecef(direction_of(p)), w);
    const vec3 got_neu =
        pole_displacement(pole_station_neu(direction_of(p), std::sin(phi), std::cos(phi)), w);
    for (int i = 0; i < 3; ++i) {
      worst = std::max(worst, std::fabs(got_ecef[i] - ecef[i]));
      worst = std::max(worst, std::fabs(got_neu[i] - neu[i]));
    }
  }
  // Displacements up to 0.03 m; the two orders of evaluation agree to rounding.
  EXPECT_LT(worst, 1e-16);
  // NaN coordinates give NaN.
  const vec3 nan =
      pole_displacement(pole_station_ecef(direction_of({std::nan(""), 0.0, 6.4e6})), {0.1, 0.1});
  EXPECT_TRUE(std::isnan(nan[0]) && std::isnan(nan[1]) && std::isnan(nan[2]));
}

}  // namespace
}  // namespace orvadel::pole
