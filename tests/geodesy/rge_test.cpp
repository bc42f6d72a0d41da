// rge_ through the shared library: the local axes at stations where they coincide with
// Earth-fixed axes, the length of the vector, and agreement with the frame of geoxyz_.
#include <gtest/gtest.h>

#include <cmath>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double sentinel = -12345.678;

struct neu {
  double north, east, up;
};

neu rotate(double lat, double lon, double dx, double dy, double dz) {
  neu r{sentinel, sentinel, sentinel};
  rge_(&lat, &lon, &r.north, &r.east, &r.up, &dx, &dy, &dz);
  return r;
}

// The vector (dx, dy, dz) = (1.5, -2.25, 3.125); at each station the local axes point
// along Earth-fixed axes (up is the outward radius, north toward the pole along the
// meridian, east along the parallel), so the components are read off by hand.
constexpr double dx = 1.5, dy = -2.25, dz = 3.125;
struct axes_case {
  double lat, lon;
  neu want;
  double tol;  // residues of cos(pi/2) and sin(pi) times the vector's length
  const char* why;
};
constexpr axes_case axes_cases[] = {
    {0.0, 0.0, {dz, dy, dx}, 0.0, "equator at Greenwich: north = z, east = y, up = x"},
    {0.0, pi / 2, {dz, -dx, dy}, 1e-15, "equator at 90 E: east = -x, up = y"},
    {0.0, pi, {dz, -dy, -dx}, 1e-15, "equator at 180: east = -y, up = -x"},
    {pi / 2, 0.0, {-dx, dy, dz}, 1e-15, "north pole, Greenwich meridian: north = -x"},
    {-pi / 2, 0.0, {dx, dy, -dz}, 1e-15, "south pole: north = +x, up = -z"},
};

TEST(Rge, AxesAtSpecialStations) {
  for (const auto& c : axes_cases) {
    SCOPED_TRACE(c.why);
    const neu r = rotate(c.lat, c.lon, dx, dy, dz);
    EXPECT_NEAR_ABS(r.north, c.want.north, c.tol);
    EXPECT_NEAR_ABS(r.east, c.want.east, c.tol);
    EXPECT_NEAR_ABS(r.up, c.want.up, c.tol);
  }
}

TEST(Rge, PreservesLength) {
  // A spread of stations and vectors; a rotation keeps the length to rounding.
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    const double lat = -1.5 + 0.015 * i, lon = -3.1 + 0.031 * i;
    const double vx = std::sin(1.7 * i) * 3.0, vy = std::cos(2.3 * i) - 0.4, vz = 0.01 * i - 1.0;
    const neu r = rotate(lat, lon, vx, vy, vz);
    const double len_in = std::sqrt(vx * vx + vy * vy + vz * vz);
    const double len_out = std::sqrt(r.north * r.north + r.east * r.east + r.up * r.up);
    EXPECT_NEAR_REL(len_out, len_in, 4e-15);
  }
}

// The local frame is that of geoxyz_: raising a station moves it straight up, a step in
// latitude moves it north and a step in longitude moves it east.
TEST(Rge, AxesFollowTheGeodeticCoordinates) {
  const double stations[][2] = {{0.0, 0.0}, {0.6, 2.4}, {-1.1, -0.5}, {1.5, -2.9}};
  for (const auto& s : stations) {
    SCOPED_TRACE(testing::Message() << "lat " << s[0] << " lon " << s[1]);
    const double lat = s[0], lon = s[1], h0 = 0.0, h1 = 1000.0, step = 1e-6;
    const double lat_n = lat + step, lon_e = lon + step;
    double p[3], q[3];
    geoxyz_(&lat, &lon, &h0, &p[0], &p[1], &p[2]);

    geoxyz_(&lat, &lon, &h1, &q[0], &q[1], &q[2]);
    const neu up = rotate(lat, lon, q[0] - p[0], q[1] - p[1], q[2] - p[2]);
    EXPECT_NEAR_ABS(up.north, 0.0, 1e-8);  // m: rounding of coordinates near 6.4e6 m
    EXPECT_NEAR_ABS(up.east, 0.0, 1e-8);
    EXPECT_NEAR_ABS(up.up, 1000.0, 1e-8);

    // A step of 1e-6 rad along the meridian is 6.33 to 6.40 m (meridian radius of
    // curvature 6335439 m at the equator, 6399594 m at the pole); the up part is second
    // order, (6.4 m)^2 / 2R, a few micrometres.
    geoxyz_(&lat_n, &lon, &h0, &q[0], &q[1], &q[2]);
    const neu north = rotate(lat, lon, q[0] - p[0], q[1] - p[1], q[2] - p[2]);
    EXPECT_GT(north.north, 6.33);
    EXPECT_LT(north.north, 6.40);
    EXPECT_NEAR_ABS(north.east, 0.0, 1e-8);
    EXPECT_NEAR_ABS(north.up, 0.0, 1e-5);

    // A step along the parallel: east by N cos(lat) * 1e-6 > 0, at most 6.38 m.
    geoxyz_(&lat, &lon_e, &h0, &q[0], &q[1], &q[2]);
    const neu east = rotate(lat, lon, q[0] - p[0], q[1] - p[1], q[2] - p[2]);
    EXPECT_GT(east.east, 0.0);
    EXPECT_LT(east.east, 6.38);
    EXPECT_NEAR_ABS(east.north, 0.0, 1e-5);
    EXPECT_NEAR_ABS(east.up, 0.0, 1e-5);
  }
}

}  // namespace
