// Measures the low-precision Sun and Moon of the core (sun_and_moon_ecef) against the
// precise bodies from ERFA (ephemeris/precise.hpp), and what the difference does to the
// tide.  Prints its figures; asserts nothing.
//
// Like is compared with like: both bodies in the Earth-fixed frame at the same GPS time
// pair, with the same leap seconds (the core's built-in table) and UTC standing in for
// UT1 on both sides (dut1 = 0), polar motion zero.  What remains is the error of the
// series themselves plus what they leave out of the Earth's orientation: precession
// beyond the linear term in longitude, nutation, and the GMST terms beyond the linear
// one.
//
//   1. the angle between the two positions (arc-seconds) and the relative distance
//      error, median and maximum, over 6 January 1980 to 30 June 2016 every 2 hours
//      (the span of the built-in leap-second table);
//   2. the largest tide difference (north, east, up and the length of the vector, mm)
//      between the series and the precise bodies at a few stations over 2009 every
//      10 minutes, and over the whole span of 1. every 3 h 7 min; then on a grid of 64
//      stations through single years from 1972 to 2099;
//   3. the tide difference that light time would make (the Sun and the Moon taken where
//      they were when the light now arriving left them), and light time with
//      aberration (where the moving Earth sees them), over the same stations every 6 h
//      of 2009.
#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ephemeris/bodies.hpp"
#include "ephemeris/precise.hpp"
#include "series/station_tide.hpp"
#include "time/leap_second_table.hpp"
#include "time/leap_seconds.hpp"

namespace {

using orvadel::vec3;
namespace eph = orvadel::ephemeris;
namespace ser = orvadel::series;

constexpr double arcsec_per_rad = 206264.80624709636;
constexpr double rad_per_deg = 0.017453292519943295;

double norm(const vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double angle_between(const vec3& a, const vec3& b) {
  const vec3 c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(norm(c), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

struct summary {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  double median() {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  }
  double max() const { return *std::max_element(values.begin(), values.end()); }
};

double leap_on(std::int32_t mjd) {
  return orvadel::time::gps_minus_utc_on_day_s(orvadel::time::builtin_leap_seconds, mjd);
}

ser::instant instant_with(std::int32_t mjd, double fraction, const eph::sun_and_moon& b) {
  ser::instant t{};
  t.bodies = b;
  t.terms = orvadel::tide::make_instant_terms(mjd, fraction, b.sun, b.moon);
  return t;
}

struct station_site {
  const char* name;
  double lat_deg, lon_deg;
};
constexpr station_site sites[] = {{"equator 0E", 0.0, 0.0},          {"45N 90E", 45.0, 90.0},
                                  {"45S 150W", -45.0, -150.0},       {"35N 135E", 35.0, 135.0},
                                  {"49.1N 12.9E", 49.1442, 12.8789}, {"20S 60W", -20.0, -60.0},
                                  {"70N 30W", 70.0, -30.0},          {"89S 0E", -89.0, 0.0}};

struct tide_maxima {
  double n = 0, e = 0, u = 0, length = 0;
  void add(const vec3& a, const vec3& b) {
    const vec3 d = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    n = std::max(n, std::fabs(d[0]));
    e = std::max(e, std::fabs(d[1]));
    u = std::max(u, std::fabs(d[2]));
    length = std::max(length, norm(d));
  }
  void print(const char* what) const {
    std::printf("%s: north %.4f mm, east %.4f mm, up %.4f mm, vector %.4f mm\n", what, n * 1e3,
                e * 1e3, u * 1e3, length * 1e3);
  }
};

// The geocentric Sun and Moon where they were when the light that reaches the
// geocentre at the instant left them, celestial frame (m).  The Sun: its barycentric
// position at t - tau less the Earth's at t, tau = distance / c, iterated.  The Moon:
// its geocentric position at t - tau.  With aberration as well, each is also seen as
// the moving Earth sees it: shifted along the Earth's barycentric velocity v by
// |p| v / c (first order; the second-order term is 1e-8 of a radian).
struct late_bodies {
  eph::celestial_bodies light_time, apparent;
};
late_bodies retarded(std::int32_t mjd_tt, double seconds_tt) {
  const double jd1 = ERFA_DJM0 + mjd_tt;
  double h[2][3], b[2][3];
  eraEpv00(jd1, seconds_tt / 86400.0, h, b);
  const vec3 earth_bary_now = {b[0][0], b[0][1], b[0][2]};
  const vec3 beta = {b[1][0] * ERFA_DAU / 86400.0 / ERFA_CMPS,
                     b[1][1] * ERFA_DAU / 86400.0 / ERFA_CMPS,
                     b[1][2] * ERFA_DAU / 86400.0 / ERFA_CMPS};
  vec3 sun{}, moon{};
  double tau = 0.0;
  for (int i = 0; i < 3; ++i) {
    eraEpv00(jd1, (seconds_tt - tau) / 86400.0, h, b);
    // Sun barycentric = Earth barycentric - Earth heliocentric.
    for (int k = 0; k < 3; ++k) sun[k] = ((b[0][k] - h[0][k]) - earth_bary_now[k]) * ERFA_DAU;
    tau = norm(sun) / ERFA_CMPS;
  }
  double m[2][3];
  tau = 0.0;
  for (int i = 0; i < 3; ++i) {
    eraMoon98(jd1, (seconds_tt - tau) / 86400.0, m);
    for (int k = 0; k < 3; ++k) moon[k] = m[0][k] * ERFA_DAU;
    tau = norm(moon) / ERFA_CMPS;
  }
  late_bodies out{{sun, moon}, {sun, moon}};
  const double rs = norm(sun), rm = norm(moon);
  for (int k = 0; k < 3; ++k) {
    out.apparent.sun[k] += rs * beta[k];
    out.apparent.moon[k] += rm * beta[k];
  }
  return out;
}

eph::sun_and_moon to_ecef(const eph::matrix3& r, const eph::celestial_bodies& c) {
  eph::sun_and_moon out{};
  for (int i = 0; i < 3; ++i) {
    out.sun[i] = r[i][0] * c.sun[0] + r[i][1] * c.sun[1] + r[i][2] * c.sun[2];
    out.moon[i] = r[i][0] * c.moon[0] + r[i][1] * c.moon[1] + r[i][2] * c.moon[2];
  }
  return out;
}

}  // namespace

int main() {
  // 1. The bodies, 1980-01-06 (MJD 44244) through 2016-06-30 (MJD 57569).
  summary sun_angle, moon_angle, sun_dist, moon_dist;
  double sun_worst_at = 0, moon_worst_at = 0, sun_worst = -1, moon_worst = -1;
  for (std::int32_t mjd = 44244; mjd <= 57569; ++mjd) {
    const double leap = leap_on(mjd);
    for (int k = 0; k < 12; ++k) {
      const double fraction = k / 12.0;
      const eph::sun_and_moon s = eph::sun_and_moon_ecef(mjd, fraction, leap);
      const eph::sun_and_moon p =
          eph::precise_sun_and_moon_ecef(eph::precise_instant_of_gps(mjd, fraction, leap, 0.0));
      const double as = angle_between(s.sun, p.sun) * arcsec_per_rad;
      const double am = angle_between(s.moon, p.moon) * arcsec_per_rad;
      sun_angle.add(as);
      moon_angle.add(am);
      sun_dist.add(std::fabs(norm(s.sun) / norm(p.sun) - 1.0));
      moon_dist.add(std::fabs(norm(s.moon) / norm(p.moon) - 1.0));
      if (as > sun_worst) sun_worst = as, sun_worst_at = mjd + fraction;
      if (am > moon_worst) moon_worst = am, moon_worst_at = mjd + fraction;
    }
  }
  std::printf("Earth-fixed, 1980-01-06 to 2016-06-30 every 2 h (%zu instants), dut1 = 0:\n",
              sun_angle.values.size());
  std::printf(
      "  Sun  direction: median %.1f\", max %.1f\" (MJD %.3f); distance: median %.2e, "
      "max %.2e relative\n",
      sun_angle.median(), sun_angle.max(), sun_worst_at, sun_dist.median(), sun_dist.max());
  std::printf(
      "  Moon direction: median %.1f\", max %.1f\" (MJD %.3f); distance: median %.2e, "
      "max %.2e relative\n",
      moon_angle.median(), moon_angle.max(), moon_worst_at, moon_dist.median(), moon_dist.max());

  // 2. The tide, series against precise bodies, 2009 (MJD 54832 to 55196) every 10 min.
  std::vector<ser::station> stations;
  for (const station_site& site : sites)
    stations.push_back(
        ser::station_at(site.lat_deg * rad_per_deg, site.lon_deg * rad_per_deg, 0.0));
  std::vector<tide_maxima> per_station(stations.size());
  tide_maxima all;
  for (std::int32_t mjd = 54832; mjd <= 55196; ++mjd) {
    const double leap = leap_on(mjd);
    for (int k = 0; k < 144; ++k) {
      const double fraction = k / 144.0;
      const ser::instant s = ser::instant_at(mjd, fraction, leap);
      const ser::instant p = instant_with(
          mjd, fraction,
          eph::precise_sun_and_moon_ecef(eph::precise_instant_of_gps(mjd, fraction, leap, 0.0)));
      for (std::size_t i = 0; i < stations.size(); ++i) {
        const vec3 a = ser::station_tide(stations[i], s).neu;
        const vec3 b = ser::station_tide(stations[i], p).neu;
        per_station[i].add(a, b);
        all.add(a, b);
      }
    }
  }
  std::printf("\nTide, series minus precise bodies, 2009 every 10 min, largest |difference|:\n");
  for (std::size_t i = 0; i < stations.size(); ++i) {
    std::printf("  %-12s ", sites[i].name);
    per_station[i].print("");
  }
  all.print("  all stations");

  // 2b. The same over the whole span of the built-in table, coarser: 3 h 7 min, which
  // walks through the hours of the day.
  tide_maxima span;
  for (double t = 44244.0; t < 57570.0; t += 187.0 / 1440.0) {
    const auto mjd = static_cast<std::int32_t>(t);
    const double fraction = t - mjd;
    const double leap = leap_on(mjd);
    const ser::instant s = ser::instant_at(mjd, fraction, leap);
    const ser::instant p = instant_with(
        mjd, fraction,
        eph::precise_sun_and_moon_ecef(eph::precise_instant_of_gps(mjd, fraction, leap, 0.0)));
    for (const ser::station& st : stations)
      span.add(ser::station_tide(st, s).neu, ser::station_tide(st, p).neu);
  }
  span.print("  1980-2016 every 3 h 7 min, all stations");

  // 2c. Years outside the built-in table, on a grid of 64 stations (every 22.5 degrees
  // of latitude from -90 to 90, every 45 degrees of longitude) every 5 h 17 min.  The
  // table has no leap seconds there: both sides take the same GPS - UTC (the 1972 value,
  // -9 s, and the 2017 one, 18 s), so like is still compared with like.
  std::vector<ser::station> grid;
  for (double lat = -90.0; lat <= 90.0; lat += 22.5)
    for (double lon = -180.0; lon < 180.0; lon += 45.0)
      grid.push_back(ser::station_at(lat * rad_per_deg, lon * rad_per_deg, 0.0));
  struct year_case {
    int year;
    std::int32_t first_mjd;
    double leap;
  };
  for (const year_case y : {year_case{1972, 41317, -9.0}, year_case{2009, 54832, 15.0},
                            year_case{2050, 69807, 18.0}, year_case{2099, 87704, 18.0}}) {
    tide_maxima m;
    double sun_max = 0, moon_max = 0;
    for (double t = y.first_mjd; t < y.first_mjd + 365.0; t += 317.0 / 1440.0) {
      const auto mjd = static_cast<std::int32_t>(t);
      const double fraction = t - mjd;
      const ser::instant s = ser::instant_at(mjd, fraction, y.leap);
      const ser::instant p = instant_with(
          mjd, fraction,
          eph::precise_sun_and_moon_ecef(eph::precise_instant_of_gps(mjd, fraction, y.leap, 0.0)));
      sun_max = std::max(sun_max, angle_between(s.bodies.sun, p.bodies.sun) * arcsec_per_rad);
      moon_max = std::max(moon_max, angle_between(s.bodies.moon, p.bodies.moon) * arcsec_per_rad);
      for (const ser::station& st : grid)
        m.add(ser::station_tide(st, s).neu, ser::station_tide(st, p).neu);
    }
    std::printf("  %d, 64 stations every 5 h 17 min: Sun up to %.0f\", Moon up to %.0f\"; ", y.year,
                sun_max, moon_max);
    m.print("tide");
  }

  // 3. Light time, and light time with aberration: against the geometric bodies, 2009
  // every 6 h.
  struct effect {
    const char* name;
    double shift_sun = 0, shift_moon = 0;
    tide_maxima sun, moon;
  };
  effect effects[2] = {{"light time", 0, 0, {}, {}}, {"light time and aberration", 0, 0, {}, {}}};
  for (std::int32_t mjd = 54832; mjd <= 55196; ++mjd) {
    const double leap = leap_on(mjd);
    for (int k = 0; k < 4; ++k) {
      const double fraction = k / 4.0;
      const eph::precise_instant in = eph::precise_instant_of_gps(mjd, fraction, leap, 0.0);
      const eph::matrix3 r = eph::celestial_to_terrestrial(in);
      const eph::celestial_bodies g = eph::precise_sun_and_moon_gcrs(in.mjd_tt, in.seconds_tt);
      const late_bodies late = retarded(in.mjd_tt, in.seconds_tt);
      const ser::instant base = instant_with(mjd, fraction, to_ecef(r, g));
      for (int e = 0; e < 2; ++e) {
        const eph::celestial_bodies& l = e == 0 ? late.light_time : late.apparent;
        effect& f = effects[e];
        f.shift_sun = std::max(f.shift_sun, angle_between(g.sun, l.sun) * arcsec_per_rad);
        f.shift_moon = std::max(f.shift_moon, angle_between(g.moon, l.moon) * arcsec_per_rad);
        const ser::instant sun_late = instant_with(mjd, fraction, to_ecef(r, {l.sun, g.moon}));
        const ser::instant moon_late = instant_with(mjd, fraction, to_ecef(r, {g.sun, l.moon}));
        for (const ser::station& st : stations) {
          const vec3 a = ser::station_tide(st, base).neu;
          f.sun.add(a, ser::station_tide(st, sun_late).neu);
          f.moon.add(a, ser::station_tide(st, moon_late).neu);
        }
      }
    }
  }
  for (const effect& f : effects) {
    std::printf("\n%s, 2009 every 6 h: the Sun moves up to %.2f\", the Moon up to %.2f\"\n", f.name,
                f.shift_sun, f.shift_moon);
    f.sun.print("  tide change from the Sun's");
    f.moon.print("  tide change from the Moon's");
  }
  return 0;
}
