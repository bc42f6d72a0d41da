// Frequency-dependence corrections of the solid-tide model of the IERS Conventions
// (2003), chapter 7, Tables 7.5a and 7.5b.
#include "tide/step2.hpp"

#include <iterator>
#include <utility>

#include "constants.hpp"
#include "phasor_lanes.hpp"
#include "tide/station_geometry.hpp"
#include "tide/step2_tables.hpp"
#include "turns.hpp"

namespace orvadel::tide {

namespace {

struct polynomial_arguments {
  double s, tau, pr, h, p, n_prime, ps;
};

// The fundamental arguments of the frequency-dependence tables (Doodson's variables s,
// tau, h, p, N' = -N and ps, with s' = s plus the general precession in longitude pr),
// polynomials in degrees of Julian centuries of TT, as chapter 7 of the IERS
// Conventions (2003) evaluates them for Tables 7.5a and 7.5b.  The general precession
// and the two highest terms of h are given to single precision and used at that width.
polynomial_arguments polynomials(double hour_tt, double t) noexcept {
  const double t2 = t * t;
  const double t3 = t * t * t;
  const double t4 = t * t * t * t;
  polynomial_arguments a{};
  a.s = 218.31664563 + 481267.88194 * t - 0.0014663889 * t2 + 1.85139e-6 * t3;
  a.tau = 15.0 * hour_tt + 280.4606184 + 36000.7700536 * t + 0.00038793 * t2 - 2.58e-8 * t3 - a.s;
  a.pr = static_cast<double>(1.3969712f) * t + static_cast<double>(0.000308889f) * t2 +
         static_cast<double>(2.1e-8f) * t3 + static_cast<double>(7e-9f) * t4;
  a.h = 280.46645 + 36000.7697489 * t + 0.00030322222 * t2 + static_cast<double>(2e-8f) * t3 -
        static_cast<double>(6.54e-9f) * t4;
  a.p = 83.35324312 + 4069.01363525 * t - 0.01032172222 * t2 - 1.24991e-5 * t3 + 5.263e-8 * t4;
  a.n_prime =
      234.95544499 + 1934.13626197 * t - 0.00207561111 * t2 - 2.13944e-6 * t3 + 1.65e-8 * t4;
  a.ps = 282.93734098 + 1.71945766667 * t + 0.00045688889 * t2 - 1.778e-8 * t3 - 3.34e-9 * t4;
  return a;
}

}  // namespace

fundamental_arguments step2_arguments(double hour_tt, double tide_centuries) noexcept {
  const auto a = polynomials(hour_tt, tide_centuries);
  // tau takes s before the precession is added; only s receives it.
  return {a.s + a.pr, a.tau, a.h, a.p, a.n_prime, a.ps};
}

argument_phasors make_argument_phasors(const fundamental_arguments& a, bool with_tau) noexcept {
  // e^(ika) for k = 0..kmax from e^(ia) by products.
  const auto multiples = [](phasor* out, int kmax, const phasor& e1) {
    out[0] = {1.0, 0.0};
    out[1] = e1;
    if (kmax >= 2) out[2] = twice(e1);
    if (kmax >= 3) out[3] = out[2] * e1;
  };
  // The six sines and cosines two at a time, of the angles brought within half a turn
  // of zero first (in degrees, exactly); without tau, ps alone.
  const auto rad = [](double deg) { return radians_by_product(nearest_turn_rest(deg)); };
  const auto s_h = phasors_of(rad(a.s_prime), rad(a.h));
  const auto p_n = phasors_of(rad(a.p), rad(a.n_prime));
  const phasor_pair ps_tau =
      with_tau ? phasors_of(rad(a.ps), rad(a.tau)) : phasor_pair{phasor_of(rad(a.ps)), {1.0, 0.0}};
  argument_phasors e;  // every entry is written below
  multiples(e.s_prime, 3, s_h.first);
  multiples(e.h, 3, s_h.second);
  multiples(e.p, 2, p_n.first);
  multiples(e.n_prime, 2, p_n.second);
  multiples(e.ps, 1, ps_tau.first);
  e.tau = ps_tau.second;
  return e;
}

namespace {

// e^(i k a) from the table of k = 0..kmax: a conjugate for negative k.
template <int k, std::size_t n>
phasor power(const phasor (&multiples)[n]) noexcept {
  static_assert(k < static_cast<int>(n) && -k < static_cast<int>(n), "multiple beyond the table");
  if constexpr (k >= 0) {
    return multiples[k];
  } else {
    return conj(multiples[-k]);
  }
}

// e^(i theta) of a long-period row's argument: the product of the multiples its
// multipliers name; a zero multiplier adds no product.
template <std::size_t i>
phasor long_period_phasor(const argument_phasors& e) noexcept {
  constexpr auto row = long_period_table[i];
  phasor z = power<static_cast<int>(row.n_s)>(e.s_prime);
  if constexpr (row.n_h != 0) z = z * power<static_cast<int>(row.n_h)>(e.h);
  if constexpr (row.n_p != 0) z = z * power<static_cast<int>(row.n_p)>(e.p);
  if constexpr (row.n_np != 0) z = z * power<static_cast<int>(row.n_np)>(e.n_prime);
  if constexpr (row.n_ps != 0) z = z * power<static_cast<int>(row.n_ps)>(e.ps);
  return z;
}

// The diurnal sums are w1 = sum (a7 - i a6) z and w2 = sum (a8 + i a9) z over the rows,
// z being e^(i theta) of a row's argument without tau and the longitude; times
// e^(i tau) they are the sums of step2.hpp.  They are formed
// as polynomials in e^(i s') by Horner's rule, from the highest multiplier of s' down;
// each row adds only its product of the other arguments.  Every row is its own
// instance, so zero amplitudes and multipliers cost nothing.  The phasors and sums
// are held in register lanes (phasor_lanes.hpp).
struct lane_sums {
  lane_phasor w1, w2;
};

// The multiples of h, p, N' and ps that the rows use, and e^(i s'), as lane factors.
struct diurnal_factors {
  lane_factor s_prime;
  lane_factor h[7];        // k = -3..3
  lane_factor p[5];        // k = -2..2
  lane_factor n_prime[4];  // k = -1..2
  lane_factor ps[3];       // k = -1..1
};

diurnal_factors make_diurnal_factors(const argument_phasors& e) noexcept {
  diurnal_factors f;
  // k = 0 stays unset: no row multiplies by it.  Negative k as conjugates.
  f.s_prime = as_factor(e.s_prime[1]);
  for (int k = 1; k <= 3; ++k) {
    f.h[3 + k] = as_factor(e.h[k]);
    f.h[3 - k] = conj(f.h[3 + k]);
  }
  for (int k = 1; k <= 2; ++k) {
    f.p[2 + k] = as_factor(e.p[k]);
    f.p[2 - k] = conj(f.p[2 + k]);
  }
  f.n_prime[2] = as_factor(e.n_prime[1]);
  f.n_prime[3] = as_factor(e.n_prime[2]);
  f.n_prime[0] = conj(f.n_prime[2]);
  f.ps[2] = as_factor(e.ps[1]);
  f.ps[0] = conj(f.ps[2]);
  return f;
}

// e^(i(n_h h + n_p p + n_np N' + n_ps ps)) of a diurnal row: the first multiple it
// names, times the others.
template <std::size_t i>
lane_phasor diurnal_phasor_without_s(const diurnal_factors& f) noexcept {
  constexpr auto row = diurnal_table[i];
  constexpr int h = static_cast<int>(row.n_h) + 3, p = static_cast<int>(row.n_p) + 2;
  constexpr int n = static_cast<int>(row.n_np) + 1, ps = static_cast<int>(row.n_ps) + 1;
  if constexpr (row.n_h != 0) {
    lane_phasor z = as_lanes(f.h[h]);
    if constexpr (row.n_p != 0) z = z * f.p[p];
    if constexpr (row.n_np != 0) z = z * f.n_prime[n];
    if constexpr (row.n_ps != 0) z = z * f.ps[ps];
    return z;
  } else if constexpr (row.n_p != 0) {
    lane_phasor z = as_lanes(f.p[p]);
    if constexpr (row.n_np != 0) z = z * f.n_prime[n];
    if constexpr (row.n_ps != 0) z = z * f.ps[ps];
    return z;
  } else if constexpr (row.n_np != 0) {
    lane_phasor z = as_lanes(f.n_prime[n]);
    if constexpr (row.n_ps != 0) z = z * f.ps[ps];
    return z;
  } else if constexpr (row.n_ps != 0) {
    return as_lanes(f.ps[ps]);
  } else {
    return lanes_of(1.0, 0.0);
  }
}

template <std::size_t i>
void add_diurnal_row(const diurnal_factors& f, lane_sums& q) noexcept {
  constexpr auto row = diurnal_table[i];
  constexpr double a6 = row.radial_in, a7 = row.radial_out;
  constexpr double a8 = row.transverse_in, a9 = row.transverse_out;
  const lane_phasor z = diurnal_phasor_without_s<i>(f);  // 1 for the rows of s' alone
  // w1 + (a7 - i a6) z: (a7 zc + a6 zs, a7 zs - a6 zc); w2 + (a8 + i a9) z:
  // (a8 zc - a9 zs, a8 zs + a9 zc).
  if constexpr (a7 != 0.0) q.w1 = add_product(q.w1, straight(z), a7, a7);
  if constexpr (a6 != 0.0) q.w1 = add_product(q.w1, swapped(z), a6, -a6);
  if constexpr (a8 != 0.0) q.w2 = add_product(q.w2, straight(z), a8, a8);
  if constexpr (a9 != 0.0) q.w2 = add_product(q.w2, swapped(z), -a9, a9);
}

// The rows whose multiplier of s' is k.  The sums start at -0, which added to
// anything leaves it unchanged.
template <int k, std::size_t... i>
lane_sums diurnal_level(const diurnal_factors& f, std::index_sequence<i...>) noexcept {
  lane_sums q{lanes_of(-0.0, -0.0), lanes_of(-0.0, -0.0)};
  const auto add_if = [&](auto row_index) {
    constexpr std::size_t r = decltype(row_index)::value;
    if constexpr (static_cast<int>(diurnal_table[r].n_s) == k) add_diurnal_row<r>(f, q);
  };
  (add_if(std::integral_constant<std::size_t, i>{}), ...);
  return q;
}

constexpr int lowest_s = -3, highest_s = 3;
static_assert(
    [] {
      for (const auto& row : diurnal_table)
        if (row.n_s < lowest_s || row.n_s > highest_s) return false;
      return true;
    }(),
    "every multiplier of s' lies in [-3, 3]");

// Horner's rule over k = highest_s .. lowest_s: multiply by e^(i s'), then add the
// rows of k.  The result still carries e^(i lowest_s s').
template <int k>
lane_sums diurnal_horner(const diurnal_factors& f, const lane_sums& above) noexcept {
  const lane_sums level = diurnal_level<k>(f, std::make_index_sequence<std::size(diurnal_table)>{});
  const lane_sums w{above.w1 * f.s_prime + level.w1, above.w2 * f.s_prime + level.w2};
  if constexpr (k == lowest_s) {
    return w;
  } else {
    return diurnal_horner<k - 1>(f, w);
  }
}

template <int k>
lane_sums diurnal_horner(const diurnal_factors& f) noexcept {
  return diurnal_horner<k - 1>(
      f, diurnal_level<k>(f, std::make_index_sequence<std::size(diurnal_table)>{}));
}

// Sums over the long-period rows of (in cos + out sin), radial and transverse.
template <std::size_t i>
void add_long_period_row(const argument_phasors& e, double& radial, double& transverse) noexcept {
  constexpr auto row = long_period_table[i];
  const phasor z = long_period_phasor<i>(e);
  constexpr double r_in = row.radial_in, r_out = row.radial_out;
  constexpr double t_in = row.transverse_in, t_out = row.transverse_out;
  radial += r_in * z.c + r_out * z.s;
  transverse += t_in * z.c + t_out * z.s;
}

template <std::size_t... i>
void long_period_sums_of(const argument_phasors& e, double& radial, double& transverse,
                         std::index_sequence<i...>) noexcept {
  (add_long_period_row<i>(e, radial, transverse), ...);
}

}  // namespace

diurnal_sums make_diurnal_sums(const argument_phasors& e) noexcept {
  const lane_sums w = diurnal_horner<highest_s>(make_diurnal_factors(e));
  const phasor turn = e.tau * power<lowest_s>(e.s_prime);
  return {turn * as_phasor(w.w1), turn * as_phasor(w.w2)};
}

long_period_sums make_long_period_sums(const argument_phasors& e) noexcept {
  double radial = 0.0, transverse = 0.0;
  long_period_sums_of(e, radial, transverse,
                      std::make_index_sequence<std::size(long_period_table)>{});
  return {radial, transverse};
}

step2_instant make_step2_instant(double hour_tt, double tide_centuries) noexcept {
  // tau is the only argument that depends on the hour: one set of phasors serves both.
  const auto e = make_argument_phasors(step2_arguments(hour_tt, tide_centuries), true);
  return {make_diurnal_sums(e), make_long_period_sums(e)};
}

local_triple frequency_correction_diurnal_mm(const station_geometry& g,
                                             const diurnal_sums& w) noexcept {
  const phasor lon{g.cos_lon, g.sin_lon};
  const phasor radial = w.radial * lon, transverse = w.transverse * lon;
  const double cos_2phi = g.cos_phi * g.cos_phi - g.sin_phi * g.sin_phi;
  const double dr = 2.0 * g.sin_phi * g.cos_phi * radial.c;
  const double dn = cos_2phi * transverse.s;
  const double de = g.sin_phi * transverse.c;
  return {dr, dn, de};
}

local_triple frequency_correction_long_period_mm(const station_geometry& g,
                                                 const long_period_sums& w) noexcept {
  const double dr = ((3.0 * (g.sin_phi * g.sin_phi) - 1.0) / 2.0) * w.radial;
  const double dn = 2.0 * g.sin_phi * g.cos_phi * w.transverse;
  return {dr, dn, 0.0};
}

namespace {

local_triple millimetres_to_metres(const local_triple& t) noexcept {
  return {t.dr * metres_per_millimetre, t.dn * metres_per_millimetre, t.de * metres_per_millimetre};
}

vec3 millimetres_to_ecef(const station_geometry& g, const local_triple& t) noexcept {
  const vec3 d = local_to_ecef(g, t);
  return {d[0] * metres_per_millimetre, d[1] * metres_per_millimetre, d[2] * metres_per_millimetre};
}

}  // namespace

local_triple step2_corrections(const station_geometry& g, const step2_instant& w) noexcept {
  return millimetres_to_metres(frequency_correction_diurnal_mm(g, w.diurnal) +
                               frequency_correction_long_period_mm(g, w.long_period));
}

vec3 frequency_correction_diurnal(const vec3& station, double hour_tt,
                                  double tide_centuries) noexcept {
  const auto e = make_argument_phasors(step2_arguments(hour_tt, tide_centuries), true);
  const auto g = make_station_geometry(station);
  return millimetres_to_ecef(g, frequency_correction_diurnal_mm(g, make_diurnal_sums(e)));
}

vec3 frequency_correction_long_period(const vec3& station, double tide_centuries) noexcept {
  // tau is not used in this band.
  const auto e = make_argument_phasors(step2_arguments(0.0, tide_centuries), false);
  const auto g = make_station_geometry(station);
  return millimetres_to_ecef(g, frequency_correction_long_period_mm(g, make_long_period_sums(e)));
}

}  // namespace orvadel::tide
