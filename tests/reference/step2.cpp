// Step-2 corrections of the solid-tide displacement: the frequency dependence of the Love
// and Shida numbers in the diurnal and the long-period band, summed constituent by
// constituent.  IERS Conventions (2003), chapter 7, Tables 7.5a and 7.5b.
#include <cmath>
#include <iterator>

#include "reference.hpp"
#include "station_frame.hpp"

namespace orvadel::reference {

namespace {

constexpr double k = 0.017453292519943295;  // pi/180: the angles are multiplied, not divided

// A row: the multipliers of s', h, p, N' and ps, and four amplitudes in mm, published at
// single precision and widened where they are used.  The meaning of the amplitudes
// differs between the two tables (see each).
struct row {
  double n_s, n_h, n_p, n_np, n_ps;
  float a6, a7, a8, a9;
};

// Table 7.5a, diurnal band, in printed order; tau enters every row with multiplier 1.
// a6, a7: radial in-phase (times sin theta) and out-of-phase (times cos theta);
// a8, a9: transverse in-phase and out-of-phase.
constexpr row diurnal_table[] = {
    /*  1 */ {-3, 0, 2, 0, 0, -0.01f, -0.01f, 0.0f, 0.0f},
    /*  2 */ {-3, 2, 0, 0, 0, -0.01f, -0.01f, 0.0f, 0.0f},
    /*  3 */ {-2, 0, 1, -1, 0, -0.02f, -0.01f, 0.0f, 0.0f},
    /*  4 */ {-2, 0, 1, 0, 0, -0.08f, 0.0f, 0.01f, 0.01f},
    /*  5 */ {-2, 2, -1, 0, 0, -0.02f, -0.01f, 0.0f, 0.0f},
    /*  6 */ {-1, 0, 0, -1, 0, -0.1f, 0.0f, 0.0f, 0.0f},
    /*  7 */ {-1, 0, 0, 0, 0, -0.51f, 0.0f, -0.02f, 0.03f},
    /*  8 */ {-1, 2, 0, 0, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /*  9 */ {0, -2, 1, 0, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 10 */ {0, 0, -1, 0, 0, 0.02f, 0.01f, 0.0f, 0.0f},
    /* 11 */ {0, 0, 1, 0, 0, 0.06f, 0.0f, 0.0f, 0.0f},
    /* 12 */ {0, 0, 1, 1, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 13 */ {0, 2, -1, 0, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 14 */ {1, -3, 0, 0, 1, -0.06f, 0.0f, 0.0f, 0.0f},
    /* 15 */ {1, -2, 0, 1, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 16 */ {1, -2, 0, 0, 0, -1.23f, -0.07f, 0.06f, 0.01f},
    /* 17 */ {1, -1, 0, 0, -1, 0.02f, 0.0f, 0.0f, 0.0f},
    /* 18 */ {1, -1, 0, 0, 1, 0.04f, 0.0f, 0.0f, 0.0f},
    /* 19 */ {1, 0, 0, -1, 0, -0.22f, 0.01f, 0.01f, 0.0f},
    /* 20 */ {1, 0, 0, 0, 0, 12.0f, -0.78f, -0.67f, -0.03f},
    /* 21 */ {1, 0, 0, 1, 0, 1.73f, -0.12f, -0.1f, 0.0f},
    /* 22 */ {1, 0, 0, 2, 0, -0.04f, 0.0f, 0.0f, 0.0f},
    /* 23 */ {1, 1, 0, 0, -1, -0.5f, -0.01f, 0.03f, 0.0f},
    /* 24 */ {1, 1, 0, 0, 1, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 25 */ {1, 1, 0, 1, -1, -0.01f, 0.0f, 0.0f, 0.0f},
    /* 26 */ {1, 2, -2, 0, 0, -0.01f, 0.0f, 0.0f, 0.0f},
    /* 27 */ {1, 2, 0, 0, 0, -0.11f, 0.01f, 0.01f, 0.0f},
    /* 28 */ {2, -2, 1, 0, 0, -0.01f, 0.0f, 0.0f, 0.0f},
    /* 29 */ {2, 0, -1, 0, 0, -0.02f, 0.02f, 0.0f, 0.01f},
    /* 30 */ {3, 0, 0, 0, 0, 0.0f, 0.01f, 0.0f, 0.01f},
    /* 31 */ {3, 0, 0, 1, 0, 0.0f, 0.01f, 0.0f, 0.0f},
};
static_assert(std::size(diurnal_table) == 31, "Table 7.5a has 31 diurnal rows");

// Table 7.5b, long-period band, in printed order.  a6: radial in-phase (times cos theta),
// a7: transverse in-phase (times cos theta), a8: radial out-of-phase (times sin theta),
// a9: transverse out-of-phase (times sin theta).
constexpr row long_period_table[] = {
    /* 1 */ {0, 0, 0, 1, 0, 0.47f, 0.23f, 0.16f, 0.07f},
    /* 2 */ {0, 2, 0, 0, 0, -0.2f, -0.12f, -0.11f, -0.05f},
    /* 3 */ {1, 0, -1, 0, 0, -0.11f, -0.08f, -0.09f, -0.04f},
    /* 4 */ {2, 0, 0, 0, 0, -0.13f, -0.11f, -0.15f, -0.07f},
    /* 5 */ {2, 0, 0, 1, 0, -0.05f, -0.05f, -0.06f, -0.03f},
};
static_assert(std::size(long_period_table) == 5, "Table 7.5b has 5 long-period rows");

// The fundamental arguments in degrees as polynomials in t, Julian centuries of TT.  The
// general precession and the two highest terms of h are published to single precision and
// used at that width.
double moon_mean_longitude(double t) {
  return 218.31664563 + 481267.88194 * t - 0.0014663889 * (t * t) + 1.85139e-6 * (t * t * t);
}

double mean_lunar_time(double hour_tt, double t, double s) {
  return 15.0 * hour_tt + 280.4606184 + 36000.7700536 * t + 0.00038793 * (t * t) -
         2.58e-8 * (t * t * t) - s;
}

double general_precession(double t) {
  return static_cast<double>(1.3969712f) * t + static_cast<double>(0.000308889f) * (t * t) +
         static_cast<double>(2.1e-8f) * (t * t * t) + static_cast<double>(7e-9f) * (t * t * t * t);
}

double sun_mean_longitude(double t) {
  return 280.46645 + 36000.7697489 * t + 0.00030322222 * (t * t) +
         static_cast<double>(2e-8f) * (t * t * t) - static_cast<double>(6.54e-9f) * (t * t * t * t);
}

double moon_perigee(double t) {
  return 83.35324312 + 4069.01363525 * t - 0.01032172222 * (t * t) - 1.24991e-5 * (t * t * t) +
         5.263e-8 * (t * t * t * t);
}

double negative_moon_node(double t) {
  return 234.95544499 + 1934.13626197 * t - 0.00207561111 * (t * t) - 2.13944e-6 * (t * t * t) +
         1.65e-8 * (t * t * t * t);
}

double sun_perigee(double t) {
  return 282.93734098 + 1.71945766667 * t + 0.00045688889 * (t * t) - 1.778e-8 * (t * t * t) -
         3.34e-9 * (t * t * t * t);
}

}  // namespace

vec3 step2diu(const vec3& station, double hour_tt, double tide_centuries) {
  const double t = tide_centuries;
  const double s = moon_mean_longitude(t);
  const double tau = mean_lunar_time(hour_tt, t, s);  // s before the precession is added
  const double pr = general_precession(t);
  const double s_prime = s + pr;
  const double h = sun_mean_longitude(t);
  const double p = moon_perigee(t);
  const double n_prime = negative_moon_node(t);
  const double ps = sun_perigee(t);
  // Floating remainders: a negative angle keeps its sign and is not shifted into [0, 360).
  const double s_r = std::fmod(s_prime, 360.0), tau_r = std::fmod(tau, 360.0);
  const double h_r = std::fmod(h, 360.0), p_r = std::fmod(p, 360.0);
  const double n_r = std::fmod(n_prime, 360.0), ps_r = std::fmod(ps, 360.0);

  const station_frame g = make_station_frame(station);
  // The longitude itself enters the angle; 0 on the polar axis, as sin and cos above.
  const double lambda = g.on_polar_axis ? 0.0 : std::atan2(station[1], station[0]);

  double x = 0.0, y = 0.0, z = 0.0;
  for (const row& w : diurnal_table) {
    const double a6 = w.a6, a7 = w.a7, a8 = w.a8, a9 = w.a9;
    const double theta =
        (w.n_s * s_r + tau_r + w.n_h * h_r + w.n_p * p_r + w.n_np * n_r + w.n_ps * ps_r) * k +
        lambda;
    const double sin_t = std::sin(theta), cos_t = std::cos(theta);
    const double dr =
        2.0 * a6 * g.sin_phi * g.cos_phi * sin_t + 2.0 * a7 * g.sin_phi * g.cos_phi * cos_t;
    const double dn = (g.cos_phi * g.cos_phi - g.sin_phi * g.sin_phi) * (a8 * sin_t + a9 * cos_t);
    const double de = g.sin_phi * (a8 * cos_t - a9 * sin_t);
    x += dr * g.cos_phi * g.cos_lam - de * g.sin_lam - dn * g.sin_phi * g.cos_lam;
    y += dr * g.cos_phi * g.sin_lam + de * g.cos_lam - dn * g.sin_phi * g.sin_lam;
    z += dr * g.sin_phi + dn * g.cos_phi;
  }
  return {x / 1000.0, y / 1000.0, z / 1000.0};  // mm to m
}

vec3 step2lon(const vec3& station, double /*hour_tt: not read*/, double tide_centuries) {
  const double t = tide_centuries;
  const double s = moon_mean_longitude(t);
  const double pr = general_precession(t);
  const double s_prime = s + pr;
  const double h = sun_mean_longitude(t);
  const double p = moon_perigee(t);
  const double n_prime = negative_moon_node(t);
  const double ps = sun_perigee(t);
  const double s_r = std::fmod(s_prime, 360.0);
  const double h_r = std::fmod(h, 360.0), p_r = std::fmod(p, 360.0);
  const double n_r = std::fmod(n_prime, 360.0), ps_r = std::fmod(ps, 360.0);

  const station_frame g = make_station_frame(station);

  double x = 0.0, y = 0.0, z = 0.0;
  for (const row& w : long_period_table) {
    const double a6 = w.a6, a7 = w.a7, a8 = w.a8, a9 = w.a9;
    const double theta =
        (w.n_s * s_r + w.n_h * h_r + w.n_p * p_r + w.n_np * n_r + w.n_ps * ps_r) * k;
    const double sin_t = std::sin(theta), cos_t = std::cos(theta);
    const double dr = ((3.0 * (g.sin_phi * g.sin_phi) - 1.0) / 2.0) * (a6 * cos_t + a8 * sin_t);
    const double dn = 2.0 * g.sin_phi * g.cos_phi * (a7 * cos_t + a9 * sin_t);
    const double de = 0.0;
    x += dr * g.cos_phi * g.cos_lam - de * g.sin_lam - dn * g.sin_phi * g.cos_lam;
    y += dr * g.cos_phi * g.sin_lam + de * g.cos_lam - dn * g.sin_phi * g.sin_lam;
    z += dr * g.sin_phi + dn * g.cos_phi;
  }
  return {x / 1000.0, y / 1000.0, z / 1000.0};
}

}  // namespace orvadel::reference
