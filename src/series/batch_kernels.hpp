// The model, written once over a lane type (phasor_wide.hpp), one element per lane: the
// station part of a point, the Sun and the Moon, the terms of an instant and the
// displacement of a point at an instant, and each correction on its own.  The core's
// routines are these in one lane (wide::w1: bodies.cpp, displacement.cpp, step1.cpp,
// step2.cpp), the batch loops in two or four; the parts that depend on the station alone
// or on the instant alone are formed once and kept.  Every operation is one IEEE
// operation per lane, so every element has the bits of the one-lane evaluation,
// whatever the width and the lane it falls in.
//
// Only templates over the lane type live here (and nothing of the standard library that
// would be compiled as a function of its own): a source compiled for a wider instruction
// set instantiates them with its own type, and no function compiled there is shared
// with the baseline code.  The rare elements that leave the common path
// (zero or huge angles, days beyond 32 bits, NaN) go through the out-of-line scalar
// helpers declared below, lane by lane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "constants.hpp"
#include "ephemeris/moon_tables.hpp"
#include "phasor_wide.hpp"
#include "series/batch.hpp"
#include "tide/body_constants.hpp"
#include "tide/step2_tables.hpp"

namespace orvadel::batch {

// Out-of-line scalar helpers (batch.cpp): the sidereal angle, the hour of the TT day
// and the remainder of an angle in degrees by whole turns, exactly as the core forms
// them.
double sidereal_angle_outline(double mjd_day, double day_fraction, double leap_seconds) noexcept;
double hour_tt_outline(double mjd_tt) noexcept;
double nearest_turn_rest_outline(double deg) noexcept;
double longitude_rest_outline(double deg) noexcept;  // std::fmod(deg, 360.0)

namespace kernel {

using wide::vphasor;

// ---- what a station brings -------------------------------------------------------------

// The station's position and geometry, and every product of them that the displacement
// forms before it meets an instant's numbers, in the order it forms them.
template <class V>
struct station_lanes {
  V x, y, z;                      // Earth-fixed, m
  V inverse_r, sin_phi, cos_phi;  // geocentric
  V sin_lon, cos_lon;
  V love_p2, love_h2_half, love_x2;  // 3 (h2/2 - l2), h2/2, 3 l2
  V cos_2lon, sin_2lon;
  V k_dr_diu, k_dn_diu, k_de_diu;            // step 1, out of phase, diurnal
  V k_dr_sem, k_dn_sem, k_de_sem;            // step 1, out of phase, semidiurnal
  V k_dn1, k_de1, k_dn2, k_de2;              // step 1, l(1)
  V k_2sc, k_cos_2phi, k_lp_dr;              // step 2: 2 sin cos, cos 2phi, (3 sin^2 - 1)/2
  V n_x, n_y, n_z, e_x, e_y, u_x, u_y, u_z;  // rows of the turn into north, east, up
  V perm_x, perm_y, perm_z;                  // the permanent deformation, m (when asked for)
  typename V::mask nan_point;                // a NaN coordinate: every element NaN
};

// Latitude-dependent degree-2 Love and Shida numbers at geocentric latitude phi, from
// cos(phi): h2 = 0.6078 - 0.0006 P2, l2 = 0.0847 + 0.0002 P2, P2 = 1 - 1.5 cos^2(phi)
// (IERS Conventions 2003, section 7.1.2).
template <class V>
struct degree2_lanes {
  V h2, l2;
};

#define ORVADEL_LANES_INLINE __attribute__((always_inline)) inline

template <class V>
ORVADEL_LANES_INLINE degree2_lanes<V> degree2_love_shida(V cos_phi) noexcept {
  using A = V;
  const V p2 = A::all(1.0) - A::all(1.5) * (cos_phi * cos_phi);
  return {A::all(0.6078) + A::all(-0.0006) * p2, A::all(0.0847) + A::all(0.0002) * p2};
}

template <class V>
struct tide_lanes {
  V x, y, z;  // Earth-fixed, m
};

// The permanent deformation (tide/permanent_deformation.hpp) at geocentric latitude phi
// and longitude lambda, from their sines and cosines: radial and north, turned into the
// Earth-fixed frame as every correction is (m).
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> permanent_deformation(V sp, V cp, V sl, V cl) noexcept {
  using A = V;
  const V p2 = A::all(1.5) * sp * sp - A::all(0.5);
  const V sin_2phi = A::all(2.0) * sp * cp;
  const V dr = (A::all(-0.1206) + A::all(0.0001) * p2) * p2;
  const V dn = (A::all(-0.0252) - A::all(0.0001) * p2) * sin_2phi;
  const V de = A::all(0.0);
  return {dr * cp * cl - dn * sp * cl - de * sl, dr * cp * sl - dn * sp * sl + de * cl,
          dr * sp + dn * cp};
}

// The station of an Earth-fixed position and the sines and cosines of its geodetic
// latitude and longitude (for the north-east-up frame).

template <class V>
ORVADEL_LANES_INLINE station_lanes<V> station_from_ecef(V x, V y, V z, V sin_lat, V cos_lat,
                                                        V sin_lon, V cos_lon,
                                                        bool mean_tide) noexcept {
  using A = V;
  station_lanes<V> s;
  s.x = x;
  s.y = y;
  s.z = z;
  // The geocentric distance, latitude and longitude.  On the polar axis (x = y = 0 off
  // the geocentre) the longitude is 0/0; it is taken as 0 there, which gives the finite
  // displacement that the limit toward the axis has.  A station at the geocentre keeps
  // its NaN geometry, and so does one off the axis but so close to it that x*x + y*y
  // underflows to 0.
  const V r = sqrt((x * x + y * y) + z * z);
  s.inverse_r = A::all(1.0) / r;
  const V rho = sqrt(x * x + y * y);
  const V inverse_rho = A::all(1.0) / rho;
  const V zero = A::all(0.0), nan = A::all(__builtin_nan(""));
  const auto off_centre = r != zero;
  const auto axis = (x == zero) & (y == zero) & off_centre;
  const auto underflow = (rho == zero) & off_centre & !axis;
  s.sin_phi = select(underflow, nan, z * s.inverse_r);
  s.cos_phi = select(underflow, nan, rho * s.inverse_r);
  s.sin_lon = select(axis, zero, select(underflow, nan, y * inverse_rho));
  s.cos_lon = select(axis, A::all(1.0), select(underflow, nan, x * inverse_rho));

  const V sp = s.sin_phi, cp = s.cos_phi, sl = s.sin_lon, cl = s.cos_lon;
  // The degree-2 numbers and the factors of p2 and x2.
  const degree2_lanes<V> love = degree2_love_shida(cp);
  const V h2 = love.h2, l2 = love.l2;
  // Halves by the product with 0.5, which is the quotient by 2 exactly (no value here
  // is near the subnormal range).
  const V h2_half = h2 * A::all(0.5);
  s.love_p2 = A::all(3.0) * (h2_half - l2);
  s.love_h2_half = h2_half;
  s.love_x2 = A::all(3.0) * l2;
  s.cos_2lon = cl * cl - sl * sl;
  s.sin_2lon = A::all(2.0) * sl * cl;
  // The station's factors of the step-1 corrections (IERS Conventions 2003, 7.1.2).
  const V cos_2phi = cp * cp - sp * sp;
  const V sin_sq = sp * sp;
  s.k_dr_diu = A::all(0.0075) * sp * cp;
  s.k_dn_diu = A::all(0.0021) * cos_2phi;
  s.k_de_diu = A::all(0.0021) * sp;
  s.k_dr_sem = A::all(0.00165) * (cp * cp);
  s.k_dn_sem = A::all(-0.00105) * sp * cp;
  s.k_de_sem = A::all(0.00105) * cp;
  s.k_dn1 = A::all(-0.0012) * sin_sq;
  s.k_de1 = A::all(0.0012) * sp * (cp * cp - sin_sq);
  s.k_dn2 = A::all(-0.0012) * sp * cp;
  s.k_de2 = A::all(-0.0012) * sin_sq * cp;
  // And of the step-2 corrections.
  s.k_2sc = A::all(2.0) * sp * cp;
  s.k_cos_2phi = cos_2phi;
  s.k_lp_dr = (A::all(3.0) * (sp * sp) - A::all(1.0)) * A::all(0.5);
  // ecef_to_local.
  s.n_x = -sin_lat * cos_lon;
  s.n_y = sin_lat * sin_lon;
  s.n_z = cos_lat;
  s.e_x = -sin_lon;
  s.e_y = cos_lon;
  s.u_x = cos_lat * cos_lon;
  s.u_y = cos_lat * sin_lon;
  s.u_z = sin_lat;
  if (mean_tide) {
    const tide_lanes<V> p = permanent_deformation(sp, cp, sl, cl);
    s.perm_x = p.x;
    s.perm_y = p.y;
    s.perm_z = p.z;
  } else {
    s.perm_x = s.perm_y = s.perm_z = zero;
  }
  s.nan_point = (x != x) | (y != y) | (z != z);
  return s;
}

// A station at geodetic latitude and longitude (deg, the longitude less whole turns by
// the remainder of the C library, both to radians by division as the series takes
// them) and ellipsoidal height (m) on GRS80; the kernel's sines and cosines serve both
// the position and the frame.
template <class V>
ORVADEL_LANES_INLINE station_lanes<V> station_from_geodetic(V lat_deg, V lon_deg, V height,
                                                            bool mean_tide) noexcept {
  using A = V;
  // fmod(x, 360) is x itself below 360 in size; larger (and non-finite) longitudes go
  // through the C library lane by lane.
  V lon_rest = lon_deg;
  if (__builtin_expect(bits(abs(lon_deg) < A::all(360.0)) != wide::full_mask<V>, 0)) {
    double v[V::n];
    lon_deg.store(v);
    for (int i = 0; i < V::n; ++i) v[i] = longitude_rest_outline(v[i]);
    lon_rest = V::load(v);
  }
  const vphasor<V> lat = wide::phasor_lanes(lat_deg / A::all(deg_per_rad));
  const vphasor<V> lon = wide::phasor_lanes(lon_rest / A::all(deg_per_rad));
  // geodetic_to_ecef.
  const V n =
      A::all(grs80_semi_major_axis) / sqrt(A::all(1.0) - A::all(grs80_ecc_squared) * lat.s * lat.s);
  const V x = (n + height) * lat.c * lon.c;
  const V y = (n + height) * lat.c * lon.s;
  const V z = (n * A::all(grs80_one_minus_ecc_squared) + height) * lat.s;
  station_lanes<V> s = station_from_ecef(x, y, z, lat.s, lat.c, lon.s, lon.c, mean_tide);
  s.nan_point = (lat_deg != lat_deg) | (lon_deg != lon_deg) | (height != height) |
                (abs(lon_deg) == A::all(__builtin_inf()));
  return s;
}

// ---- what an instant brings ------------------------------------------------------------

// One body as the displacement takes it.
template <class V>
struct body_lanes {
  V x, y, z;           // Earth-fixed, m
  V inverse_distance;  // 1/m
  V f2, f3;            // degree-2 and degree-3 scale factors, m
  V f_over_r2, f_z;    // F2 / r^2 and F2 Z / r^2 of step 1
  V xx_yy, xy2;        // X^2 - Y^2 and 2 X Y of step 1
};

template <class V>
struct instant_lanes {
  typename V::mask nan_instant;  // a NaN day fraction: every element NaN
  body_lanes<V> sun, moon;
  vphasor<V> diurnal_radial, diurnal_transverse;  // step 2, mm
  V long_radial, long_transverse;                 // step 2, mm
};

namespace detail {

// What the step-1 corrections take of a body at (x, y, z) with degree-2 scale factor f.
template <class V>
ORVADEL_LANES_INLINE void set_step1_factors(body_lanes<V>& b, V f) noexcept {
  using A = V;
  const V x = b.x, y = b.y, z = b.z;
  b.f_over_r2 = f / (x * x + y * y + z * z);
  b.f_z = b.f_over_r2 * z;
  b.xx_yy = x * x - y * y;
  b.xy2 = A::all(2.0) * x * y;
}

template <class V>
body_lanes<V> make_body(V x, V y, V z, double mass_ratio_times_radius) noexcept {
  using A = V;
  body_lanes<V> b;
  b.x = x;
  b.y = y;
  b.z = z;
  b.inverse_distance = A::all(1.0) / sqrt((x * x + y * y) + z * z);
  const V q = A::all(tide::earth_radius) * b.inverse_distance;
  b.f2 = A::all(mass_ratio_times_radius) * (q * q * q);
  b.f3 = b.f2 * q;
  set_step1_factors(b, b.f2);
  return b;
}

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

// ---- the step-2 sums (step2_tables.hpp) ----

template <class V>
struct argument_lanes {
  vphasor<V> tau;
  vphasor<V> s_prime[4], h[4], p[3], n_prime[3], ps[2];
};

template <int k, class V, std::size_t n>
vphasor<V> power(const vphasor<V> (&multiples)[n]) noexcept {
  if constexpr (k >= 0) {
    return multiples[k];
  } else {
    return wide::conj(multiples[-k]);
  }
}

// The phasors of the diurnal sums and what they are multiplied by.  In lanes of V: a
// vector of cosines and one of sines.  In one lane with SSE2: the cosine and the sine
// of one phasor side by side in a register, and a factor f as (cos f, cos f) and
// (-sin f, sin f), so that one packed product and one packed sum do the work of four
// scalar products and two sums.  Each operation gives the same bits in both forms (the
// sum with the product by -sin f has the bits of the difference).
template <class V>
struct diurnal_ops {
  using value = vphasor<V>;
  using factor = vphasor<V>;
  static factor as_factor(const vphasor<V>& p) noexcept { return p; }
  static factor conj(const factor& f) noexcept { return wide::conj(f); }
  static value as_value(const factor& f) noexcept { return f; }
  static vphasor<V> as_phasor(const value& z) noexcept { return z; }
  static value one() noexcept { return {V::all(1.0), V::all(0.0)}; }
  static value minus_zero() noexcept { return {V::all(-0.0), V::all(-0.0)}; }
  static value mul(const value& z, const factor& f) noexcept { return z * f; }
  static value add(const value& a, const value& b) noexcept { return {a.c + b.c, a.s + b.s}; }
  // a + (z.c p, z.s q), and a + (z.s p, z.c q).
  static value add_straight(const value& a, const value& z, double p, double q) noexcept {
    return {a.c + z.c * V::all(p), a.s + z.s * V::all(q)};
  }
  static value add_swapped(const value& a, const value& z, double p, double q) noexcept {
    return {a.c + z.s * V::all(p), a.s + z.c * V::all(q)};
  }
};

#if defined(ORVADEL_SSE2_KERNELS)
template <>
struct diurnal_ops<wide::w1> {
  struct value {
    __m128d v;  // (cos, sin)
  };
  struct factor {
    __m128d cc, ms;  // (cos, cos), (-sin, sin)
  };
  static factor as_factor(const vphasor<wide::w1>& p) noexcept {
    return {_mm_set1_pd(p.c.v), _mm_set_pd(p.s.v, -p.s.v)};
  }
  static factor conj(const factor& f) noexcept {
    return {f.cc, _mm_xor_pd(f.ms, _mm_set1_pd(-0.0))};
  }
  static value as_value(const factor& f) noexcept { return {_mm_move_sd(f.ms, f.cc)}; }
  static vphasor<wide::w1> as_phasor(const value& z) noexcept {
    double v[2];
    _mm_storeu_pd(v, z.v);
    return {{v[0]}, {v[1]}};
  }
  static value one() noexcept { return {_mm_set_pd(0.0, 1.0)}; }
  static value minus_zero() noexcept { return {_mm_set1_pd(-0.0)}; }
  static __m128d swapped(const value& z) noexcept { return _mm_shuffle_pd(z.v, z.v, 1); }
  // z f = (zc fc + zs (-fs), zs fc + zc fs).
  static value mul(const value& z, const factor& f) noexcept {
    return {_mm_add_pd(_mm_mul_pd(z.v, f.cc), _mm_mul_pd(swapped(z), f.ms))};
  }
  static value add(const value& a, const value& b) noexcept { return {_mm_add_pd(a.v, b.v)}; }
  static value add_straight(const value& a, const value& z, double p, double q) noexcept {
    return {_mm_add_pd(a.v, _mm_mul_pd(z.v, _mm_set_pd(q, p)))};
  }
  static value add_swapped(const value& a, const value& z, double p, double q) noexcept {
    return {_mm_add_pd(a.v, _mm_mul_pd(swapped(z), _mm_set_pd(q, p)))};
  }
};
#endif

template <class V>
struct diurnal_factors {
  using factor = typename diurnal_ops<V>::factor;
  factor s_prime;
  factor h[7];        // k = -3..3
  factor p[5];        // k = -2..2
  factor n_prime[4];  // k = -1..2
  factor ps[3];       // k = -1..1
};

template <class V>
diurnal_factors<V> make_diurnal_factors(const argument_lanes<V>& e) noexcept {
  using ops = diurnal_ops<V>;
  // k = 0 stays unset: no row multiplies by it.  Negative k as conjugates.
  diurnal_factors<V> f;
  f.s_prime = ops::as_factor(e.s_prime[1]);
  for (int k = 1; k <= 3; ++k) {
    f.h[3 + k] = ops::as_factor(e.h[k]);
    f.h[3 - k] = ops::conj(f.h[3 + k]);
  }
  for (int k = 1; k <= 2; ++k) {
    f.p[2 + k] = ops::as_factor(e.p[k]);
    f.p[2 - k] = ops::conj(f.p[2 + k]);
  }
  f.n_prime[2] = ops::as_factor(e.n_prime[1]);
  f.n_prime[3] = ops::as_factor(e.n_prime[2]);
  f.n_prime[0] = ops::conj(f.n_prime[2]);
  f.ps[2] = ops::as_factor(e.ps[1]);
  f.ps[0] = ops::conj(f.ps[2]);
  return f;
}

// e^(i(n_h h + n_p p + n_np N' + n_ps ps)) of a diurnal row: the first multiple it
// names, times the others.
template <class V, std::size_t i>
typename diurnal_ops<V>::value diurnal_phasor_without_s(const diurnal_factors<V>& f) noexcept {
  using ops = diurnal_ops<V>;
  constexpr auto row = tide::diurnal_table[i];
  constexpr int h = static_cast<int>(row.n_h) + 3, p = static_cast<int>(row.n_p) + 2;
  constexpr int n = static_cast<int>(row.n_np) + 1, ps = static_cast<int>(row.n_ps) + 1;
  if constexpr (row.n_h != 0) {
    auto z = ops::as_value(f.h[h]);
    if constexpr (row.n_p != 0) z = ops::mul(z, f.p[p]);
    if constexpr (row.n_np != 0) z = ops::mul(z, f.n_prime[n]);
    if constexpr (row.n_ps != 0) z = ops::mul(z, f.ps[ps]);
    return z;
  } else if constexpr (row.n_p != 0) {
    auto z = ops::as_value(f.p[p]);
    if constexpr (row.n_np != 0) z = ops::mul(z, f.n_prime[n]);
    if constexpr (row.n_ps != 0) z = ops::mul(z, f.ps[ps]);
    return z;
  } else if constexpr (row.n_np != 0) {
    auto z = ops::as_value(f.n_prime[n]);
    if constexpr (row.n_ps != 0) z = ops::mul(z, f.ps[ps]);
    return z;
  } else if constexpr (row.n_ps != 0) {
    return ops::as_value(f.ps[ps]);
  } else {
    return ops::one();
  }
}

// The diurnal sums are w1 = sum (a7 - i a6) z and w2 = sum (a8 + i a9) z over the rows,
// z being e^(i theta) of a row's argument without tau and the longitude, formed as
// polynomials in e^(i s') by Horner's rule from the highest multiplier of s' down; each
// row adds only its product of the other arguments, and every row is its own instance,
// so zero amplitudes and multipliers cost nothing.
template <class V>
struct diurnal_acc {
  typename diurnal_ops<V>::value w1, w2;
};

template <class V, std::size_t i>
void add_diurnal_row(const diurnal_factors<V>& f, diurnal_acc<V>& q) noexcept {
  using ops = diurnal_ops<V>;
  constexpr auto row = tide::diurnal_table[i];
  constexpr double a6 = row.radial_in, a7 = row.radial_out;
  constexpr double a8 = row.transverse_in, a9 = row.transverse_out;
  const auto z = diurnal_phasor_without_s<V, i>(f);
  // w1 + (a7 - i a6) z: (a7 zc + a6 zs, a7 zs - a6 zc); w2 + (a8 + i a9) z:
  // (a8 zc - a9 zs, a8 zs + a9 zc).
  if constexpr (a7 != 0.0) q.w1 = ops::add_straight(q.w1, z, a7, a7);
  if constexpr (a6 != 0.0) q.w1 = ops::add_swapped(q.w1, z, a6, -a6);
  if constexpr (a8 != 0.0) q.w2 = ops::add_straight(q.w2, z, a8, a8);
  if constexpr (a9 != 0.0) q.w2 = ops::add_swapped(q.w2, z, -a9, a9);
}

// The rows whose multiplier of s' is k.  The sums start at -0, which added to anything
// leaves it unchanged.
template <class V, int k, std::size_t... i>
diurnal_acc<V> diurnal_level(const diurnal_factors<V>& f, std::index_sequence<i...>) noexcept {
  diurnal_acc<V> q{diurnal_ops<V>::minus_zero(), diurnal_ops<V>::minus_zero()};
  const auto add_if = [&](auto row_index) {
    constexpr std::size_t r = decltype(row_index)::value;
    if constexpr (static_cast<int>(tide::diurnal_table[r].n_s) == k) add_diurnal_row<V, r>(f, q);
  };
  (add_if(std::integral_constant<std::size_t, i>{}), ...);
  return q;
}

constexpr int lowest_s = -3, highest_s = 3;
static_assert(
    [] {
      for (const auto& row : tide::diurnal_table)
        if (row.n_s < lowest_s || row.n_s > highest_s) return false;
      return true;
    }(),
    "every multiplier of s' lies in [-3, 3]");

// Horner's rule over k = highest_s .. lowest_s: multiply by e^(i s'), then add the rows
// of k.  The result still carries e^(i lowest_s s').
template <class V, int k>
diurnal_acc<V> diurnal_horner(const diurnal_factors<V>& f, const diurnal_acc<V>& above) noexcept {
  using ops = diurnal_ops<V>;
  const diurnal_acc<V> level =
      diurnal_level<V, k>(f, std::make_index_sequence<std::size(tide::diurnal_table)>{});
  const diurnal_acc<V> w{ops::add(ops::mul(above.w1, f.s_prime), level.w1),
                         ops::add(ops::mul(above.w2, f.s_prime), level.w2)};
  if constexpr (k == lowest_s) {
    return w;
  } else {
    return diurnal_horner<V, k - 1>(f, w);
  }
}

template <class V, std::size_t i>
vphasor<V> long_period_phasor(const argument_lanes<V>& e) noexcept {
  constexpr auto row = tide::long_period_table[i];
  vphasor<V> z = power<static_cast<int>(row.n_s)>(e.s_prime);
  if constexpr (row.n_h != 0) z = z * power<static_cast<int>(row.n_h)>(e.h);
  if constexpr (row.n_p != 0) z = z * power<static_cast<int>(row.n_p)>(e.p);
  if constexpr (row.n_np != 0) z = z * power<static_cast<int>(row.n_np)>(e.n_prime);
  if constexpr (row.n_ps != 0) z = z * power<static_cast<int>(row.n_ps)>(e.ps);
  return z;
}

template <class V, std::size_t... i>
void long_period_sums(const argument_lanes<V>& e, V& radial, V& transverse,
                      std::index_sequence<i...>) noexcept {
  const auto add = [&](auto row_index) {
    constexpr std::size_t r = decltype(row_index)::value;
    constexpr auto row = tide::long_period_table[r];
    const vphasor<V> z = long_period_phasor<V, r>(e);
    constexpr double r_in = row.radial_in, r_out = row.radial_out;
    constexpr double t_in = row.transverse_in, t_out = row.transverse_out;
    radial = radial + (V::all(r_in) * z.c + V::all(r_out) * z.s);
    transverse = transverse + (V::all(t_in) * z.c + V::all(t_out) * z.s);
  };
  (add(std::integral_constant<std::size_t, i>{}), ...);
}

// nearest_turn_rest of turns.hpp in lanes, then to radians by the product.
template <class V>
V step2_radians(V deg) noexcept {
  const V shift = V::all(0x1.8p52);
  const auto small = abs(deg) < V::all(0x1p44);
  V rest;
  if (__builtin_expect(bits(small) != wide::full_mask<V>, 0)) {
    double v[V::n];
    deg.store(v);
    for (int i = 0; i < V::n; ++i) v[i] = nearest_turn_rest_outline(v[i]);
    rest = V::load(v);
  } else {
    const V q = (deg * V::all(1.0 / 360.0) + shift) - shift;
    rest = deg - q * V::all(360.0);
  }
  return rest * V::all(rad_per_deg);
}

template <class V>
V pr_single(float c) noexcept {
  return V::all(static_cast<double>(c));
}

}  // namespace detail

// The step-2 sums of an instant (mm), from the hour of the TT day and Julian centuries
// of TT: the diurnal band's (with tau) only when with_diurnal is set.
template <class V>
struct step2_lanes {
  vphasor<V> diurnal_radial, diurnal_transverse;
  V long_radial, long_transverse;
};

// The fundamental arguments of the step-2 tables in degrees, as their polynomials give
// them (Doodson's s, tau, h, p, N' = -N and ps, with s' = s plus the general precession
// in longitude), in Julian centuries of TT and the hour of the TT day (IERS Conventions
// 2003, chapter 7, Tables 7.5a and 7.5b): not reduced to one turn.  The general
// precession and the two highest terms of h are given to single precision and used at
// that width; tau takes s before the precession is added.
template <class V>
struct step2_argument_lanes {
  V s_prime, tau, h, p, n_prime, ps;
};

// s and tau alone (deg).
template <class V>
struct s_tau_lanes {
  V s, tau;
};

template <class V>
ORVADEL_LANES_INLINE s_tau_lanes<V> step2_s_tau(V hour, V centuries) noexcept {
  using A = V;
  const V t1 = centuries;
  const V t2 = t1 * t1;
  const V t3 = t1 * t1 * t1;
  const V a_s = A::all(218.31664563) + A::all(481267.88194) * t1 - A::all(0.0014663889) * t2 +
                A::all(1.85139e-6) * t3;
  const V a_tau = A::all(15.0) * hour + A::all(280.4606184) + A::all(36000.7700536) * t1 +
                  A::all(0.00038793) * t2 - A::all(2.58e-8) * t3 - a_s;
  return {a_s, a_tau};
}

template <class V>
ORVADEL_LANES_INLINE step2_argument_lanes<V> step2_arguments(V hour, V centuries) noexcept {
  using A = V;
  using detail::pr_single;
  const V t1 = centuries;
  const V t2 = t1 * t1;
  const V t3 = t1 * t1 * t1;
  const V t4 = t1 * t1 * t1 * t1;
  const s_tau_lanes<V> st = step2_s_tau(hour, centuries);
  const V a_s = st.s, a_tau = st.tau;
  const V a_pr = pr_single<V>(1.3969712f) * t1 + pr_single<V>(0.000308889f) * t2 +
                 pr_single<V>(2.1e-8f) * t3 + pr_single<V>(7e-9f) * t4;
  const V a_h = A::all(280.46645) + A::all(36000.7697489) * t1 + A::all(0.00030322222) * t2 +
                pr_single<V>(2e-8f) * t3 - pr_single<V>(6.54e-9f) * t4;
  const V a_p = A::all(83.35324312) + A::all(4069.01363525) * t1 - A::all(0.01032172222) * t2 -
                A::all(1.24991e-5) * t3 + A::all(5.263e-8) * t4;
  const V a_n = A::all(234.95544499) + A::all(1934.13626197) * t1 - A::all(0.00207561111) * t2 -
                A::all(2.13944e-6) * t3 + A::all(1.65e-8) * t4;
  const V a_ps = A::all(282.93734098) + A::all(1.71945766667) * t1 + A::all(0.00045688889) * t2 -
                 A::all(1.778e-8) * t3 - A::all(3.34e-9) * t4;
  return {a_s + a_pr, a_tau, a_h, a_p, a_n, a_ps};
}

// The step-2 sums before the diurnal band's turn by tau: that band's sums turned by
// -3 s' instead, which leaves them slowly varying (periods of some days and longer),
// and the long-period sums.
template <class V>
struct step2_slow_lanes {
  vphasor<V> diurnal_radial, diurnal_transverse;
  V long_radial, long_transverse;
};

namespace detail {

// The phasors of the step-2 arguments brought within half a turn of zero, two at a
// time; tau's only when with_tau is set.
template <bool with_tau, class V>
ORVADEL_LANES_INLINE argument_lanes<V> argument_phasors(const step2_argument_lanes<V>& a) noexcept {
  using A = V;
  argument_lanes<V> g;
  const auto s_h = wide::phasor_pair_lanes(step2_radians(a.s_prime), step2_radians(a.h));
  const auto p_n = wide::phasor_pair_lanes(step2_radians(a.p), step2_radians(a.n_prime));
  vphasor<V> e_ps;
  if constexpr (with_tau) {
    const auto ps_tau = wide::phasor_pair_lanes(step2_radians(a.ps), step2_radians(a.tau));
    e_ps = ps_tau.first;
    g.tau = ps_tau.second;
  } else {
    e_ps = wide::phasor_lanes(step2_radians(a.ps));
  }
  const vphasor<V> e_sp = s_h.first, e_h = s_h.second, e_p = p_n.first, e_n = p_n.second;
  const vphasor<V> one{A::all(1.0), A::all(0.0)};
  g.s_prime[0] = one;
  g.s_prime[1] = e_sp;
  g.s_prime[2] = wide::twice(e_sp);
  g.s_prime[3] = g.s_prime[2] * e_sp;
  g.h[0] = one;
  g.h[1] = e_h;
  g.h[2] = wide::twice(e_h);
  g.h[3] = g.h[2] * e_h;
  g.p[0] = one;
  g.p[1] = e_p;
  g.p[2] = wide::twice(e_p);
  g.n_prime[0] = one;
  g.n_prime[1] = e_n;
  g.n_prime[2] = wide::twice(e_n);
  g.ps[0] = one;
  g.ps[1] = e_ps;
  return g;
}

// The diurnal sums by Horner's rule in e^(i s'), still carrying e^(i lowest_s s').
template <class V>
ORVADEL_LANES_INLINE diurnal_acc<V> diurnal_sums(const argument_lanes<V>& g) noexcept {
  const diurnal_factors<V> f = make_diurnal_factors(g);
  return diurnal_horner<V, highest_s - 1>(
      f,
      diurnal_level<V, highest_s>(f, std::make_index_sequence<std::size(tide::diurnal_table)>{}));
}

}  // namespace detail

template <bool with_diurnal, class V>
ORVADEL_LANES_INLINE step2_lanes<V> step2_sums(V hour, V centuries) noexcept {
  using A = V;
  using namespace detail;
  const argument_lanes<V> g = argument_phasors<with_diurnal>(step2_arguments(hour, centuries));
  step2_lanes<V> out;
  if constexpr (with_diurnal) {
    // Horner's rule in e^(i s'), then the turn by tau and -3 s'.
    const diurnal_acc<V> w = diurnal_sums(g);
    const vphasor<V> turn = g.tau * power<lowest_s>(g.s_prime);
    out.diurnal_radial = turn * diurnal_ops<V>::as_phasor(w.w1);
    out.diurnal_transverse = turn * diurnal_ops<V>::as_phasor(w.w2);
  } else {
    out.diurnal_radial = out.diurnal_transverse = {A::all(1.0), A::all(0.0)};
  }
  out.long_radial = A::all(0.0);
  out.long_transverse = A::all(0.0);
  long_period_sums(g, out.long_radial, out.long_transverse,
                   std::make_index_sequence<std::size(tide::long_period_table)>{});
  return out;
}

// The slowly varying step-2 sums at Julian centuries of TT: what step2_sums gives with
// the diurnal band's turn by -3 s' alone, tau left for the caller.
template <class V>
ORVADEL_LANES_INLINE step2_slow_lanes<V> step2_slow(V centuries) noexcept {
  using A = V;
  using namespace detail;
  const argument_lanes<V> g = argument_phasors<false>(step2_arguments(A::all(0.0), centuries));
  const diurnal_acc<V> w = diurnal_sums(g);
  const vphasor<V> turn = power<lowest_s>(g.s_prime);
  step2_slow_lanes<V> out;
  out.diurnal_radial = turn * diurnal_ops<V>::as_phasor(w.w1);
  out.diurnal_transverse = turn * diurnal_ops<V>::as_phasor(w.w2);
  out.long_radial = A::all(0.0);
  out.long_transverse = A::all(0.0);
  long_period_sums(g, out.long_radial, out.long_transverse,
                   std::make_index_sequence<std::size(tide::long_period_table)>{});
  return out;
}

// The TT time arguments of a GPS time pair: the TT instant as a fractional MJD, Julian
// centuries of TT from MJD 51544.0 and the hour of the TT day (NaN beyond the 32-bit
// day range or not finite).
template <class V>
struct tide_time_lanes {
  V mjd_tt, centuries, hour;
};

// The hour of the TT day of a fractional TT MJD; lanes beyond the 32-bit day range by the
// scalar function.
template <class V>
ORVADEL_LANES_INLINE V hour_of_tt_day(V mjd_tt) noexcept {
  using A = V;
  V hour = (mjd_tt - trunc_small(mjd_tt)) * A::all(hours_per_day);
  if (__builtin_expect(bits(abs(mjd_tt) < A::all(2147483647.0)) != wide::full_mask<V>, 0)) {
    double v[V::n], h[V::n];
    mjd_tt.store(v);
    hour.store(h);
    for (int i = 0; i < V::n; ++i)
      if (!(__builtin_fabs(v[i]) < 2147483647.0)) h[i] = hour_tt_outline(v[i]);
    hour = V::load(h);
  }
  return hour;
}

// tide_time_at by products with the reciprocals of 86400 and 36525 in place of the
// quotients: within a few units in the last place of it, which moves the step-2
// corrections by less than 1e-15 m.  For the terms formed from spans, where only tau
// and the step-2 sums take them.
template <class V>
ORVADEL_LANES_INLINE tide_time_lanes<V> tide_time_fast(V mjd_day, V day_fraction) noexcept {
  using A = V;
  const V mjd_tt = mjd_day + (day_fraction * A::all(seconds_per_day) + A::all(tt_minus_gps_s)) *
                                 A::all(1.0 / seconds_per_day);
  const V centuries = (mjd_tt - A::all(51544.0)) * A::all(1.0 / days_per_julian_century);
  return {mjd_tt, centuries, hour_of_tt_day(mjd_tt)};
}

template <class V>
ORVADEL_LANES_INLINE tide_time_lanes<V> tide_time_at(V mjd_day, V day_fraction) noexcept {
  using A = V;
  const V mjd_tt = mjd_day + (day_fraction * A::all(seconds_per_day) + A::all(tt_minus_gps_s)) /
                                 A::all(seconds_per_day);
  const V centuries = (mjd_tt - A::all(51544.0)) / A::all(days_per_julian_century);
  return {mjd_tt, centuries, hour_of_tt_day(mjd_tt)};
}

// The terms of an instant of a GPS time pair and the Earth-fixed Sun and Moon (m): the
// bodies' distances and scale factors, the TT time arguments and the step-2 sums.
template <class V>
ORVADEL_LANES_INLINE void terms_from_bodies(instant_lanes<V>& out, V mjd_day, V day_fraction,
                                            V sun_x, V sun_y, V sun_z, V moon_x, V moon_y,
                                            V moon_z) noexcept {
  using namespace detail;
  out.nan_instant = day_fraction != day_fraction;
  out.sun = make_body(sun_x, sun_y, sun_z, tide::sun_mass_ratio * tide::earth_radius);
  out.moon = make_body(moon_x, moon_y, moon_z, tide::moon_mass_ratio * tide::earth_radius);
  const tide_time_lanes<V> time = tide_time_at(mjd_day, day_fraction);
  const step2_lanes<V> w = step2_sums<true>(time.hour, time.centuries);
  out.diurnal_radial = w.diurnal_radial;
  out.diurnal_transverse = w.diurnal_transverse;
  out.long_radial = w.long_radial;
  out.long_transverse = w.long_transverse;
}

// ---- the Sun and the Moon --------------------------------------------------------------

template <class V>
struct bodies_lanes {
  V sun_x, sun_y, sun_z, moon_x, moon_y, moon_z;  // m
};

// Julian centuries of TT from J2000.0 of a GPS time pair (the day number a double).
template <class V>
ORVADEL_LANES_INLINE V centuries_tt(V mjd_day, V day_fraction) noexcept {
  using A = V;
  const V s = A::all(seconds_per_day) * day_fraction;
  return (mjd_day + (s + A::all(tt_minus_gps_s)) / A::all(seconds_per_day) + A::all(2400000.5) -
          A::all(2451545.0)) /
         A::all(days_per_julian_century);
}

// The sidereal angle (rad, in [0, 2 pi]) of sidereal.cpp: days of UTC from J2000.0, the
// angle in degrees, less whole turns; the irregular lanes by the scalar function.
template <class V>
ORVADEL_LANES_INLINE V sidereal_lanes(V mjd_day, V day_fraction, V leap_seconds) noexcept {
  using A = V;
  const V s = A::all(seconds_per_day) * day_fraction;
  const V d =
      (mjd_day - A::all(51544.0)) + ((s - leap_seconds) / A::all(seconds_per_day) - A::all(0.5));
  const V theta_deg = A::all(280.46061837504) + A::all(360.9856473662862) * d;
  const V q = theta_deg / A::all(360.0);
  V x = (theta_deg - A::all(360.0) * trunc_small(q)) / A::all(deg_per_rad);
  x = select(x > A::all(two_pi), x - A::all(two_pi), x);
  x = select(x < A::all(0.0), x + A::all(two_pi), x);
  const auto regular = (abs(q) < A::all(2147483647.0)) & !(x > A::all(two_pi)) & !(x < A::all(0.0));
  if (__builtin_expect(bits(regular) != wide::full_mask<V>, 0)) {
    double m[V::n], f[V::n], l[V::n], out[V::n];
    mjd_day.store(m);
    day_fraction.store(f);
    leap_seconds.store(l);
    for (int i = 0; i < V::n; ++i) out[i] = sidereal_angle_outline(m[i], f[i], l[i]);
    x = V::load(out);
  }
  return x;
}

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

// The celestial equatorial Moon (m) at t Julian centuries of TT from its series: the
// longitude from the mean longitude and the sum of the longitude terms.  The precession
// rate 1.3972 degrees per century enters the mean longitude in single precision
// (11720563 / 2^23); the output longitude adds back the double 1.3972, so the two do not
// cancel exactly.  The mean longitude, some 10^5 degrees, is rounded as it is formed:
// the Moon follows that rounding.
template <class V>
ORVADEL_LANES_INLINE void moon_equatorial(V t, const moon_series_lanes<V>& s, V& x, V& y,
                                          V& z) noexcept {
  using A = V;
  using namespace detail;
  const V l0 =
      A::all(218.31617) + A::all(481267.88088) * t - A::all(static_cast<double>(1.3972f)) * t;
  // Longitude of date back to the mean equinox of J2000.0 (the double 1.3972).
  const V moon_lambda = (l0 + s.sum_lon) + A::all(1.3972) * t;
  const auto beta_lambda =
      wide::phasor_pair_lanes(s.beta * A::all(rad_per_deg), moon_lambda * A::all(rad_per_deg));
  const vphasor<V> e_beta = beta_lambda.first, e_lambda = beta_lambda.second;
  const V r_cos_beta = s.r * e_beta.c;
  const V mx = r_cos_beta * e_lambda.c;
  const V my = r_cos_beta * e_lambda.s;
  const V mz = s.r * e_beta.s;
  x = mx;
  y = my * A::all(cos_obliquity) - mz * A::all(sin_obliquity);
  z = my * A::all(sin_obliquity) + mz * A::all(cos_obliquity);
}

// The Moon's longitude (deg) at t Julian centuries of TT from the sum of its longitude
// terms, formed as moon_equatorial forms it, rounding and all.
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
  using namespace detail;
  const V mx = from_axis * e_lambda.c;
  const V my = from_axis * e_lambda.s;
  x = mx;
  y = my * A::all(cos_obliquity) - from_plane * A::all(sin_obliquity);
  z = my * A::all(sin_obliquity) + from_plane * A::all(cos_obliquity);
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
  const V t = centuries_tt(mjd_day, day_fraction);
  const V theta = sidereal_lanes(mjd_day, day_fraction, leap_seconds);
  const V m = sun_mean_anomaly(t);
  const auto m_theta = wide::phasor_pair_lanes(m * V::all(rad_per_deg), theta);
  return equatorial_to_ecef(bodies_equatorial(t, m, m_theta.first), m_theta.second);
}

// The Sun, the Moon and the instant terms of a GPS time pair and GPS - UTC.
template <class V>
__attribute__((flatten)) instant_lanes<V> instant_at(V mjd_day, V day_fraction,
                                                     V leap_seconds) noexcept {
  const bodies_lanes<V> b = bodies_at(mjd_day, day_fraction, leap_seconds);
  instant_lanes<V> out;
  terms_from_bodies(out, mjd_day, day_fraction, b.sun_x, b.sun_y, b.sun_z, b.moon_x, b.moon_y,
                    b.moon_z);
  return out;
}

// The instant terms of a GPS time pair whose Sun and Moon (Earth-fixed, m) come from
// elsewhere.
template <class V>
__attribute__((flatten)) instant_lanes<V> instant_with_bodies(V mjd_day, V day_fraction, V sun_x,
                                                              V sun_y, V sun_z, V moon_x, V moon_y,
                                                              V moon_z) noexcept {
  instant_lanes<V> out;
  terms_from_bodies(out, mjd_day, day_fraction, sun_x, sun_y, sun_z, moon_x, moon_y, moon_z);
  return out;
}

// ---- instants from their slowly varying terms --------------------------------------------

// What of an instant varies slowly, over days: the celestial equatorial Sun (m; x, y,
// z) and the Moon's series (the sum of its longitude terms, deg; its distances from the
// ecliptic's axis and from its plane, m) at Julian centuries t of TT from J2000.0, and
// the step-2 sums before the diurnal band's turn by tau (mm; the cosine and sine of its
// radial and transverse sums, then the long-period radial and transverse sums) at the
// centuries t2 of the step-2 arguments, slow_term_count values in this order.  Within
// a few hours they are smooth enough to be taken from polynomials in t and t2.
template <class V>
struct slow_lanes {
  V v[slow_term_count];
};

template <class V>
__attribute__((flatten)) void slow_bodies_at(V t, slow_lanes<V>& out) noexcept {
  const V m = sun_mean_anomaly(t);
  using A = V;
  const bodies_series_lanes<V> b = bodies_series(t, m, wide::phasor_lanes(m * V::all(rad_per_deg)));
  const vphasor<V> e_beta = wide::phasor_lanes(b.moon.beta * A::all(rad_per_deg));
  const V v[] = {
      b.sun_x, b.sun_y, b.sun_z, b.moon.sum_lon, b.moon.r * e_beta.c, b.moon.r * e_beta.s};
  for (int k = 0; k < slow_body_terms; ++k) out.v[k] = v[k];
}

template <class V>
__attribute__((flatten)) void slow_step2_at(V t2, slow_lanes<V>& out) noexcept {
  const step2_slow_lanes<V> w = step2_slow(t2);
  const V v[] = {w.diurnal_radial.c,     w.diurnal_radial.s, w.diurnal_transverse.c,
                 w.diurnal_transverse.s, w.long_radial,      w.long_transverse};
  for (int k = 0; k < slow_term_count - slow_body_terms; ++k) out.v[slow_body_terms + k] = v[k];
}

// The instant terms of a GPS time pair and GPS - UTC from its Julian centuries of TT, its
// TT time arguments and its slowly varying terms q: the Moon from its series, the Sun
// and the Moon turned into the Earth-fixed frame by the sidereal angle, the
// diurnal sums by tau.
template <class V>
__attribute__((flatten)) instant_lanes<V> instant_from_slow(V mjd_day, V day_fraction,
                                                            V leap_seconds, V centuries,
                                                            const tide_time_lanes<V>& time,
                                                            const slow_lanes<V>& q) noexcept {
  const V theta = sidereal_lanes(mjd_day, day_fraction, leap_seconds);
  const V tau = step2_s_tau(time.hour, time.centuries).tau;
  vphasor<V> e_theta, e_tau, e_lambda;
  wide::phasor_three_lanes(theta, detail::step2_radians(tau),
                           moon_longitude(centuries, q.v[3]) * V::all(rad_per_deg), e_theta, e_tau,
                           e_lambda);
  bodies_lanes<V> celestial{q.v[0], q.v[1], q.v[2], V::all(0.0), V::all(0.0), V::all(0.0)};
  moon_from_longitude(e_lambda, q.v[4], q.v[5], celestial.moon_x, celestial.moon_y,
                      celestial.moon_z);
  const bodies_lanes<V> e = equatorial_to_ecef(celestial, e_theta);
  instant_lanes<V> out;
  out.nan_instant = day_fraction != day_fraction;
  out.sun = detail::make_body(e.sun_x, e.sun_y, e.sun_z, tide::sun_mass_ratio * tide::earth_radius);
  out.moon =
      detail::make_body(e.moon_x, e.moon_y, e.moon_z, tide::moon_mass_ratio * tide::earth_radius);
  out.diurnal_radial = e_tau * vphasor<V>{q.v[6], q.v[7]};
  out.diurnal_transverse = e_tau * vphasor<V>{q.v[8], q.v[9]};
  out.long_radial = q.v[10];
  out.long_transverse = q.v[11];
  return out;
}

// ---- the displacement ------------------------------------------------------------------

// A correction in the station's frame: radial, north and east.
template <class V>
struct local_lanes {
  V dr, dn, de;
};

namespace detail {

template <class V>
struct body_terms {
  V along_body, along_station;
};

// One body's degree-2 and degree-3 terms: the displacement is f2 (x2 v + p2 u) +
// f3 (x3 v + p3 u) with v and u the unit vectors toward the body and the station,
// gathered as a multiple of the body's position and one of u (IERS Conventions 2003,
// 7.1.2; h3 = 0.292, l3 = 0.015).
template <class V>
ORVADEL_LANES_INLINE body_terms<V> make_body_terms(const station_lanes<V>& s,
                                                   const body_lanes<V>& b) noexcept {
  using A = V;
  const V inverse_rb = b.inverse_distance;
  const V sc = (s.x * b.x + s.y * b.y + s.z * b.z) * s.inverse_r * inverse_rb;
  const V sc2 = sc * sc;
  const V p2 = s.love_p2 * sc2 - s.love_h2_half;
  const V x2 = s.love_x2 * sc;
  constexpr double h3 = 0.292, l3 = 0.015;
  const V p3 = A::all(2.5 * (h3 - 3.0 * l3)) * (sc2 * sc) + A::all(1.5 * (l3 - h3)) * sc;
  const V x3 = A::all(1.5 * l3) * (A::all(5.0) * sc2 - A::all(1.0));
  return {(b.f2 * x2 + b.f3 * x3) * inverse_rb, b.f2 * p2 + b.f3 * p3};
}

}  // namespace detail

// The in-phase degree-2 and degree-3 tides of both bodies, without corrections.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> degree23(const station_lanes<V>& s, const body_lanes<V>& sun,
                                            const body_lanes<V>& moon) noexcept {
  const auto bs = detail::make_body_terms(s, sun);
  const auto bm = detail::make_body_terms(s, moon);
  const V per_station_metre = (bs.along_station + bm.along_station) * s.inverse_r;
  return {(bs.along_body * sun.x + bm.along_body * moon.x) + per_station_metre * s.x,
          (bs.along_body * sun.y + bm.along_body * moon.y) + per_station_metre * s.y,
          (bs.along_body * sun.z + bm.along_body * moon.z) + per_station_metre * s.z};
}

// What the step-1 corrections share: the sums over the Sun and the Moon of
// F Z (X sin(lon) - Y cos(lon)) / r^2 and F Z (X cos(lon) + Y sin(lon)) / r^2 (diurnal),
// and of F ((X^2 - Y^2) sin 2lon - 2 X Y cos 2lon) / r^2 and
// F ((X^2 - Y^2) cos 2lon + 2 X Y sin 2lon) / r^2 (semidiurnal).
template <class V>
struct step1_sum_lanes {
  V diu_s, diu_c, sem_s, sem_c;
};

template <class V>
ORVADEL_LANES_INLINE step1_sum_lanes<V> step1_sums(const station_lanes<V>& s,
                                                   const body_lanes<V>& sun,
                                                   const body_lanes<V>& moon) noexcept {
  const V sl = s.sin_lon, cl = s.cos_lon;
  const V ds_s = sun.f_z * (sun.x * sl - sun.y * cl);
  const V ds_c = sun.f_z * (sun.x * cl + sun.y * sl);
  const V dm_s = moon.f_z * (moon.x * sl - moon.y * cl);
  const V dm_c = moon.f_z * (moon.x * cl + moon.y * sl);
  const V ss_s = sun.f_over_r2 * (sun.xx_yy * s.sin_2lon - sun.xy2 * s.cos_2lon);
  const V ss_c = sun.f_over_r2 * (sun.xx_yy * s.cos_2lon + sun.xy2 * s.sin_2lon);
  const V sm_s = moon.f_over_r2 * (moon.xx_yy * s.sin_2lon - moon.xy2 * s.cos_2lon);
  const V sm_c = moon.f_over_r2 * (moon.xx_yy * s.cos_2lon + moon.xy2 * s.sin_2lon);
  return {ds_s + dm_s, ds_c + dm_c, ss_s + sm_s, ss_c + sm_c};
}

// The step-1 corrections in the station's frame (IERS Conventions 2003, 7.1.2): the
// out-of-phase response of the diurnal and of the semidiurnal band, and the
// contributions of l(1) in both bands.
template <class V>
ORVADEL_LANES_INLINE local_lanes<V> out_of_phase_diurnal(const station_lanes<V>& s,
                                                         const step1_sum_lanes<V>& q) noexcept {
  return {s.k_dr_diu * q.diu_s, s.k_dn_diu * q.diu_s, s.k_de_diu * q.diu_c};
}

template <class V>
ORVADEL_LANES_INLINE local_lanes<V> out_of_phase_semidiurnal(const station_lanes<V>& s,
                                                             const step1_sum_lanes<V>& q) noexcept {
  return {s.k_dr_sem * q.sem_s, s.k_dn_sem * q.sem_s, s.k_de_sem * q.sem_c};
}

template <class V>
ORVADEL_LANES_INLINE local_lanes<V> latitude_dependence_l1(const station_lanes<V>& s,
                                                           const step1_sum_lanes<V>& q) noexcept {
  using A = V;
  return {A::all(0.0), A::all(3.0) * (s.k_dn1 * q.diu_c) + A::all(3.0) * (s.k_dn2 * q.sem_c),
          A::all(3.0) * (s.k_de1 * q.diu_s) + A::all(3.0) * (s.k_de2 * q.sem_s)};
}

// The step-2 corrections in the station's frame, mm: the diurnal band from its sums
// turned by the station's longitude, and the long-period band.
template <class V>
ORVADEL_LANES_INLINE local_lanes<V> frequency_diurnal_mm(
    const station_lanes<V>& s, const vphasor<V>& diurnal_radial,
    const vphasor<V>& diurnal_transverse) noexcept {
  const vphasor<V> lon{s.cos_lon, s.sin_lon};
  const vphasor<V> radial = diurnal_radial * lon, transverse = diurnal_transverse * lon;
  return {s.k_2sc * radial.c, s.k_cos_2phi * transverse.s, s.sin_phi * transverse.c};
}

template <class V>
ORVADEL_LANES_INLINE local_lanes<V> frequency_long_period_mm(const station_lanes<V>& s,
                                                             V long_radial,
                                                             V long_transverse) noexcept {
  return {s.k_lp_dr * long_radial, s.k_2sc * long_transverse, V::all(0.0)};
}

// (radial, north, east) at the station to Earth-fixed (x, y, z), terms in this order.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> local_to_ecef(const station_lanes<V>& s,
                                                 const local_lanes<V>& d) noexcept {
  const V sl = s.sin_lon, cl = s.cos_lon, sp = s.sin_phi, cp = s.cos_phi;
  return {d.dr * cp * cl - d.dn * sp * cl - d.de * sl, d.dr * cp * sl - d.dn * sp * sl + d.de * cl,
          d.dr * sp + d.dn * cp};
}

// The degree-2 and degree-3 tides and the five corrections, Earth-fixed, m.  The
// corrections are summed in the station's frame and turned into the Earth-fixed frame
// once.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> tide_at(const station_lanes<V>& s,
                                           const instant_lanes<V>& t) noexcept {
  using A = V;
  const step1_sum_lanes<V> q = step1_sums(s, t.sun, t.moon);
  const local_lanes<V> a = out_of_phase_diurnal(s, q), b = out_of_phase_semidiurnal(s, q),
                       c = latitude_dependence_l1(s, q);
  const local_lanes<V> d = frequency_diurnal_mm(s, t.diurnal_radial, t.diurnal_transverse);
  const local_lanes<V> l = frequency_long_period_mm(s, t.long_radial, t.long_transverse);
  const V mm = A::all(metres_per_millimetre);
  const local_lanes<V> sum{((a.dr + b.dr) + c.dr) + (d.dr + l.dr) * mm,
                           ((a.dn + b.dn) + c.dn) + (d.dn + l.dn) * mm,
                           ((a.de + b.de) + c.de) + (d.de + l.de) * mm};
  const tide_lanes<V> corr = local_to_ecef(s, sum);
  const tide_lanes<V> deg = degree23(s, t.sun, t.moon);
  return {deg.x + corr.x, deg.y + corr.y, deg.z + corr.z};
}

// ecef_to_local: north, east, up at the station.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> to_local(const station_lanes<V>& s,
                                            const tide_lanes<V>& d) noexcept {
  return {s.n_x * d.x - s.n_y * d.y + s.n_z * d.z, s.e_x * d.x + s.e_y * d.y,
          s.u_x * d.x + s.u_y * d.y + s.u_z * d.z};
}

// The displacement as asked for: less the permanent deformation for the mean-tide
// system, in the local or the Earth-fixed frame, NaN for a NaN point or instant.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> result_at(const station_lanes<V>& s, const instant_lanes<V>& t,
                                             bool local, bool mean_tide) noexcept {
  tide_lanes<V> d = tide_at(s, t);
  if (mean_tide) d = {d.x - s.perm_x, d.y - s.perm_y, d.z - s.perm_z};
  if (local) d = to_local(s, d);
  const auto nan_element = s.nan_point | t.nan_instant;
  if (__builtin_expect(bits(nan_element) != 0, 0)) {
    const V nan = V::all(__builtin_nan(""));
    d = {select(nan_element, nan, d.x), select(nan_element, nan, d.y),
         select(nan_element, nan, d.z)};
  }
  return d;
}

}  // namespace kernel
}  // namespace orvadel::batch
