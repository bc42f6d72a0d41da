// The step-2 corrections over a lane type (phasor_wide.hpp): the frequency dependence of
// the Love and Shida numbers in the diurnal and long-period bands, summed over the
// constituents of step2_tables.hpp (IERS Conventions 2003, chapter 7, Tables 7.5a and
// 7.5b) from the fundamental arguments of an instant, and turned by a station's
// latitude and longitude.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

#include "constants.hpp"
#include "phasor_wide.hpp"
#include "tide/station_lanes.hpp"
#include "tide/step2_tables.hpp"
#include "turns.hpp"

namespace orvadel::tide::lanes {

namespace detail {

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

// The angle in degrees within half a turn of zero (turns.hpp), then to radians by the
// product.
template <class V>
ORVADEL_LANES_INLINE V step2_radians(V deg) noexcept {
  return nearest_turn_rest_lanes(deg) * V::all(rad_per_deg);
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

namespace detail {

// The sums of both bands from the phasors of the arguments, the diurnal band's turned by
// `turn` times e^(i lowest_s s') (with_diurnal: else left at 1).
template <bool with_diurnal, class V>
ORVADEL_LANES_INLINE step2_lanes<V> sums_turned(const argument_lanes<V>& g,
                                                const vphasor<V>& turn) noexcept {
  using A = V;
  step2_lanes<V> out;
  if constexpr (with_diurnal) {
    // Horner's rule in e^(i s'), then the turn.
    const diurnal_acc<V> w = diurnal_sums(g);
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

}  // namespace detail

// The step-2 sums of an instant (mm), from the hour of the TT day and Julian centuries
// of TT: the diurnal band's, turned by tau and -3 s', only when with_diurnal is set.
template <bool with_diurnal, class V>
ORVADEL_LANES_INLINE step2_lanes<V> step2_sums(V hour, V centuries) noexcept {
  using namespace detail;
  const argument_lanes<V> g = argument_phasors<with_diurnal>(step2_arguments(hour, centuries));
  if constexpr (with_diurnal) {
    return sums_turned<true>(g, g.tau * power<lowest_s>(g.s_prime));
  } else {
    return sums_turned<false>(g, g.s_prime[0]);
  }
}

// The slowly varying step-2 sums at Julian centuries of TT: the sums of step2_sums with
// the diurnal band's turned by -3 s' alone, which leaves them slowly varying (periods of
// some days and longer); the turn by tau is left for the caller.
template <class V>
ORVADEL_LANES_INLINE step2_lanes<V> step2_slow(V centuries) noexcept {
  using namespace detail;
  const argument_lanes<V> g = argument_phasors<false>(step2_arguments(V::all(0.0), centuries));
  return sums_turned<true>(g, power<lowest_s>(g.s_prime));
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

}  // namespace orvadel::tide::lanes
