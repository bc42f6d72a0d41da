// The low-precision Sun and Moon over a lane type (phasor_wide.hpp), one instant per
// lane: the Sun of a Keplerian orbit with the equation of centre to the second harmonic,
// the Moon of its periodic series (moon_tables.hpp), both in the celestial equatorial
// frame (mean equator and equinox of J2000.0), and both turned into the Earth-fixed
// frame by the sidereal angle.  The scalar routines of bodies.hpp are these in one lane.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

#include "constants.hpp"
#include "ephemeris/moon_tables.hpp"
#include "ephemeris/sidereal_lanes.hpp"
#include "phasor_wide.hpp"
#include "time/tide_time_lanes.hpp"

namespace orvadel::ephemeris::lanes {

using wide::vphasor;

namespace detail {

// ---- the Moon's series (moon_tables.hpp) ----

// e^(i k a) for k = -2..2 of each argument.
template <class V>
struct moon_powers {
  vphasor<V> l[5], lp[5], f[5], d[5];  // k = -2..2 at k + 2
};

template <class V>
void fill_powers(vphasor<V> (&p)[5], const vphasor<V>& e1) noexcept {
  const vphasor<V> e2 = wide::twice(e1);
  p[0] = wide::conj(e2);
  p[1] = wide::conj(e1);
  p[2] = {V::all(1.0), V::all(0.0)};
  p[3] = e1;
  p[4] = e2;
}

// e^(i (n_l l + n_lp l' + n_f F + n_d D)): the product of the powers the multipliers
// name, in the order l, l', F, D, starting from the first that is not zero.
template <class V, int nl, int nlp, int nf, int nd>
vphasor<V> combination(const moon_powers<V>& e) noexcept {
  static_assert(nl != 0 || nlp != 0 || nf != 0 || nd != 0, "a term without an argument");
  constexpr int first = nl != 0 ? 0 : nlp != 0 ? 1 : nf != 0 ? 2 : 3;
  vphasor<V> z = first == 0   ? e.l[nl + 2]
                 : first == 1 ? e.lp[nlp + 2]
                 : first == 2 ? e.f[nf + 2]
                              : e.d[nd + 2];
  if constexpr (first < 1 && nlp != 0) z = z * e.lp[nlp + 2];
  if constexpr (first < 2 && nf != 0) z = z * e.f[nf + 2];
  if constexpr (first < 3 && nd != 0) z = z * e.d[nd + 2];
  return z;
}

template <class V, const auto& table, std::size_t i>
vphasor<V> term_phasor(const moon_powers<V>& e) noexcept {
  constexpr ephemeris::moon_term t = table[i];
  return combination<V, t.n_l, t.n_lp, t.n_f, t.n_d>(e);
}

template <class V, const auto& table, std::size_t... i>
V sine_series_deg(const moon_powers<V>& e, std::index_sequence<i...>) noexcept {
  V sum = V::all(0.0);
  ((sum = sum + V::all(table[i].coefficient / 3600.0) * term_phasor<V, table, i>(e).s), ...);
  return sum;
}

template <class V, const auto& table, std::size_t... i>
V cosine_series(const moon_powers<V>& e, std::index_sequence<i...>) noexcept {
  V sum = V::all(0.0);
  ((sum = sum + V::all(table[i].coefficient) * term_phasor<V, table, i>(e).c), ...);
  return sum;
}

template <const auto& table>
constexpr auto rows_of = std::make_index_sequence<std::size(table)>{};

}  // namespace detail
// ---- the Sun and the Moon --------------------------------------------------------------

template <class V>
struct bodies_lanes {
  V sun_x, sun_y, sun_z, moon_x, moon_y, moon_z;  // m
};

// Julian centuries of TT from J2000.0 of a GPS time pair (the day number a double).
// The Sun's mean anomaly (deg, not reduced to one turn).
template <class V>
ORVADEL_LANES_INLINE V sun_mean_anomaly(V t) noexcept {
  return V::all(357.5256) + V::all(35999.049) * t;
}

// The Moon as its series give it: the sum of the longitude terms (deg), the ecliptic
// latitude (deg) and the distance (m).
template <class V>
struct moon_series_lanes {
  V sum_lon, beta, r;
};

// The celestial equatorial Sun (m) and the Moon's series at t Julian centuries of TT,
// from the Sun's mean anomaly m (deg) and e^(i m).
template <class V>
struct bodies_series_lanes {
  V sun_x, sun_y, sun_z;
  moon_series_lanes<V> moon;
};

template <class V>
ORVADEL_LANES_INLINE bodies_series_lanes<V> bodies_series(V t, V m,
                                                          const vphasor<V>& e_m) noexcept {
  using A = V;
  using namespace detail;
  // The Moon's fundamental arguments (deg).
  const V al = A::all(134.96292) + A::all(477198.86753) * t;
  const V alp = A::all(357.52543) + A::all(35999.04944) * t;
  const V af = A::all(93.27283) + A::all(483202.01873) * t;
  const V ad = A::all(297.85027) + A::all(445267.11135) * t;
  const auto l_lp = wide::phasor_pair_lanes(al * A::all(rad_per_deg), alp * A::all(rad_per_deg));
  const auto f_d = wide::phasor_pair_lanes(af * A::all(rad_per_deg), ad * A::all(rad_per_deg));
  const vphasor<V> e_l = l_lp.first, e_lp = l_lp.second, e_f = f_d.first, e_d = f_d.second;
  // The Sun's ecliptic longitude (deg, mean equinox of J2000.0: the equation of centre
  // in arc-seconds, then the precession) and distance.
  const vphasor<V> e_2m = wide::twice(e_m);
  const V sun_lambda = m + A::all(282.94) +
                       (A::all(6892.0) * e_m.s + A::all(72.0) * e_2m.s) / A::all(3600.0) +
                       A::all(1.3972) * t;
  const V sun_r =
      ((A::all(149.619) - A::all(2.499) * e_m.c) - A::all(0.021) * e_2m.c) * A::all(1000000000.0);
  // The Moon's series.
  moon_powers<V> e;
  fill_powers(e.l, e_l);
  fill_powers(e.lp, e_lp);
  fill_powers(e.f, e_f);
  fill_powers(e.d, e_d);
  using ephemeris::moon_distance_terms;
  using ephemeris::moon_latitude_terms;
  using ephemeris::moon_longitude_terms;
  const V sum_lon = sine_series_deg<V, moon_longitude_terms>(e, rows_of<moon_longitude_terms>);
  const V moon_s = af + sum_lon + A::all(ephemeris::moon_s_sin_2f_arcsec / 3600.0) * e.f[4].s +
                   A::all(ephemeris::moon_s_sin_lp_arcsec / 3600.0) * e_lp.s;
  const V other_latitude = sine_series_deg<V, moon_latitude_terms>(e, rows_of<moon_latitude_terms>);
  const V moon_r = A::all(ephemeris::moon_mean_distance_m) +
                   cosine_series<V, moon_distance_terms>(e, rows_of<moon_distance_terms>);
  const auto lambda_s =
      wide::phasor_pair_lanes(sun_lambda * A::all(rad_per_deg), moon_s * A::all(rad_per_deg));
  const vphasor<V> e_lambda_sun = lambda_s.first, e_s = lambda_s.second;
  // The Sun to the equator by the mean obliquity of J2000.0 (ecliptic latitude zero).
  const V r_sin = sun_r * e_lambda_sun.s;
  // The main latitude term waits on the sine of S: it is added last.
  const V beta = A::all(ephemeris::moon_main_latitude_arcsec / 3600.0) * e_s.s + other_latitude;
  return {sun_r * e_lambda_sun.c,
          r_sin * A::all(cos_obliquity),
          r_sin * A::all(sin_obliquity),
          {sum_lon, beta, moon_r}};
}

// The Moon's longitude of date back to the mean equinox of J2000.0 (deg) at t Julian
// centuries of TT, from the sum of its longitude terms.  The precession rate 1.3972
// degrees per century enters the mean longitude in single precision (11720563 / 2^23);
// the output longitude adds back the double 1.3972, so the two do not cancel exactly.
// The mean longitude, some 10^5 degrees, is rounded as it is formed: the Moon follows
// that rounding.
template <class V>
ORVADEL_LANES_INLINE V moon_longitude(V t, V sum_lon) noexcept {
  using A = V;
  const V l0 =
      A::all(218.31617) + A::all(481267.88088) * t - A::all(static_cast<double>(1.3972f)) * t;
  return (l0 + sum_lon) + A::all(1.3972) * t;
}

// The celestial equatorial Moon (m) from e^(i longitude) and its distances from the
// ecliptic's axis and plane (m).
template <class V>
ORVADEL_LANES_INLINE void moon_from_longitude(const vphasor<V>& e_lambda, V from_axis, V from_plane,
                                              V& x, V& y, V& z) noexcept {
  using A = V;
  const V mx = from_axis * e_lambda.c;
  const V my = from_axis * e_lambda.s;
  x = mx;
  y = my * A::all(cos_obliquity) - from_plane * A::all(sin_obliquity);
  z = my * A::all(sin_obliquity) + from_plane * A::all(cos_obliquity);
}

// The celestial equatorial Moon (m) at t Julian centuries of TT from its series.
template <class V>
ORVADEL_LANES_INLINE void moon_equatorial(V t, const moon_series_lanes<V>& s, V& x, V& y,
                                          V& z) noexcept {
  using A = V;
  const auto beta_lambda = wide::phasor_pair_lanes(
      s.beta * A::all(rad_per_deg), moon_longitude(t, s.sum_lon) * A::all(rad_per_deg));
  const vphasor<V> e_beta = beta_lambda.first, e_lambda = beta_lambda.second;
  moon_from_longitude(e_lambda, s.r * e_beta.c, s.r * e_beta.s, x, y, z);
}

// The celestial equatorial Sun and Moon (m, mean equator and equinox of J2000.0) at t
// Julian centuries of TT, from the Sun's mean anomaly m (deg) and e^(i m).  The Sun:
// Montenbruck and Gill, Satellite Orbits (Springer, 2000), section 3.3.2, eqs. (3.43)
// to (3.46), a Keplerian orbit with the equation of centre to the second harmonic,
// longitude of perihelion 282.94 degrees.  The Moon: the periodic series of
// moon_tables.hpp, every combination of the four arguments a product of their phasors.
template <class V>
ORVADEL_LANES_INLINE bodies_lanes<V> bodies_equatorial(V t, V m, const vphasor<V>& e_m) noexcept {
  const bodies_series_lanes<V> b = bodies_series(t, m, e_m);
  bodies_lanes<V> out{b.sun_x, b.sun_y, b.sun_z, V::all(0.0), V::all(0.0), V::all(0.0)};
  moon_equatorial(t, b.moon, out.moon_x, out.moon_y, out.moon_z);
  return out;
}

// Equatorial components seen in the Earth-fixed frame: the turn about z by the sidereal
// angle theta, given as e^(i theta).
template <class V>
ORVADEL_LANES_INLINE bodies_lanes<V> equatorial_to_ecef(const bodies_lanes<V>& e,
                                                        const vphasor<V>& theta) noexcept {
  const V tc = theta.c, ts = theta.s;
  return {e.sun_x * tc + e.sun_y * ts,   e.sun_y * tc - e.sun_x * ts,   e.sun_z,
          e.moon_x * tc + e.moon_y * ts, e.moon_y * tc - e.moon_x * ts, e.moon_z};
}

// The Earth-fixed Sun and Moon (m) of a GPS time pair (day number held as a double,
// exactly) and GPS - UTC.  A NaN leap second gives NaN x and y and a finite z for both.
template <class V>
ORVADEL_LANES_INLINE bodies_lanes<V> bodies_at(V mjd_day, V day_fraction, V leap_seconds) noexcept {
  const V t = time::lanes::centuries_tt(mjd_day, day_fraction);
  const V theta = sidereal_lanes(mjd_day, day_fraction, leap_seconds);
  const V m = sun_mean_anomaly(t);
  const auto m_theta = wide::phasor_pair_lanes(m * V::all(rad_per_deg), theta);
  return equatorial_to_ecef(bodies_equatorial(t, m, m_theta.first), m_theta.second);
}

// What of the Sun and the Moon varies slowly, over days, at t Julian centuries of TT: the
// celestial equatorial Sun (m), the sum of the Moon's longitude terms (deg) and its
// distances from the ecliptic's axis and plane (m).  With the Moon's longitude formed at
// an instant (moon_longitude) they give both bodies there.
template <class V>
struct slow_bodies_lanes {
  V sun_x, sun_y, sun_z, moon_sum_lon, moon_from_axis, moon_from_plane;
};

template <class V>
ORVADEL_LANES_INLINE slow_bodies_lanes<V> slow_bodies(V t) noexcept {
  const V m = sun_mean_anomaly(t);
  const bodies_series_lanes<V> b = bodies_series(t, m, wide::phasor_lanes(m * V::all(rad_per_deg)));
  const vphasor<V> e_beta = wide::phasor_lanes(b.moon.beta * V::all(rad_per_deg));
  return {b.sun_x, b.sun_y, b.sun_z, b.moon.sum_lon, b.moon.r * e_beta.c, b.moon.r * e_beta.s};
}

}  // namespace orvadel::ephemeris::lanes
