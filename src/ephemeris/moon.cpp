#include "ephemeris/moon.hpp"

#include <cstddef>
#include <iterator>
#include <utility>

#include "constants.hpp"
#include "ephemeris/moon_tables.hpp"

namespace orvadel::ephemeris {

namespace {

// The precession rate 1.3972 degrees per century held in single precision
// (11720563 / 2^23), as it enters the mean longitude.  The output longitude adds back
// the double 1.3972, so the two do not cancel exactly.
constexpr float precession_k = 1.3972f;
static_assert(static_cast<double>(precession_k) == 11720563.0 / 8388608.0);
constexpr double precession_deg_per_century = 1.3972;

// Arc-seconds to degrees: the double nearest c / 3600.
constexpr double arcsec_to_deg(double c) noexcept { return c / 3600.0; }

// e^(i k a) for k = -2..2 of each argument, index k + 2.
struct moon_powers {
  phasor l[5], lp[5], f[5], d[5];
};

void fill_powers(phasor (&p)[5], const phasor& e1) noexcept {
  const phasor e2 = twice(e1);
  p[0] = conj(e2);
  p[1] = conj(e1);
  p[2] = {1.0, 0.0};
  p[3] = e1;
  p[4] = e2;
}

// e^(i (n_l l + n_lp l' + n_f F + n_d D)): the product of the powers the multipliers
// name, in the order l, l', F, D, starting from the first that is not zero.  Equal
// combinations in different tables are the same expression, formed once.
template <int nl, int nlp, int nf, int nd>
phasor combination(const moon_powers& e) noexcept {
  static_assert(nl != 0 || nlp != 0 || nf != 0 || nd != 0, "a term without an argument");
  constexpr int first = nl != 0 ? 0 : nlp != 0 ? 1 : nf != 0 ? 2 : 3;
  phasor z = first == 0   ? e.l[nl + 2]
             : first == 1 ? e.lp[nlp + 2]
             : first == 2 ? e.f[nf + 2]
                          : e.d[nd + 2];
  if constexpr (first < 1 && nlp != 0) z = z * e.lp[nlp + 2];
  if constexpr (first < 2 && nf != 0) z = z * e.f[nf + 2];
  if constexpr (first < 3 && nd != 0) z = z * e.d[nd + 2];
  return z;
}

template <const auto& table, std::size_t i>
phasor term_phasor(const moon_powers& e) noexcept {
  constexpr moon_term t = table[i];
  return combination<t.n_l, t.n_lp, t.n_f, t.n_d>(e);
}

// Sum of coefficient (in degrees) times the sine of each argument, in table order.
template <const auto& table, std::size_t... i>
double sine_series_deg(const moon_powers& e, std::index_sequence<i...>) noexcept {
  double sum = 0.0;
  ((sum += arcsec_to_deg(table[i].coefficient) * term_phasor<table, i>(e).s), ...);
  return sum;
}

// Sum of coefficient (m) times the cosine of each argument, in table order.
template <const auto& table, std::size_t... i>
double cosine_series(const moon_powers& e, std::index_sequence<i...>) noexcept {
  double sum = 0.0;
  ((sum += table[i].coefficient * term_phasor<table, i>(e).c), ...);
  return sum;
}

template <const auto& table>
constexpr auto rows_of = std::make_index_sequence<std::size(table)>{};

}  // namespace

moon_arguments moon_arguments_at(double t) noexcept {
  moon_arguments a{};
  a.l0 = 218.31617 + 481267.88088 * t - static_cast<double>(precession_k) * t;
  a.l = 134.96292 + 477198.86753 * t;
  a.lp = 357.52543 + 35999.04944 * t;
  a.f = 93.27283 + 483202.01873 * t;
  a.d = 297.85027 + 445267.11135 * t;
  return a;
}

moon_series moon_series_from(double t, const moon_arguments& a, const phasor& e_l,
                             const phasor& e_lp, const phasor& e_f, const phasor& e_d) noexcept {
  moon_powers e;
  fill_powers(e.l, e_l);
  fill_powers(e.lp, e_lp);
  fill_powers(e.f, e_f);
  fill_powers(e.d, e_d);
  const double sum_lon = sine_series_deg<moon_longitude_terms>(e, rows_of<moon_longitude_terms>);
  const double s = a.f + sum_lon + arcsec_to_deg(moon_s_sin_2f_arcsec) * e.f[4].s +
                   arcsec_to_deg(moon_s_sin_lp_arcsec) * e_lp.s;
  const double other_latitude =
      sine_series_deg<moon_latitude_terms>(e, rows_of<moon_latitude_terms>);
  const double r =
      moon_mean_distance_m + cosine_series<moon_distance_terms>(e, rows_of<moon_distance_terms>);
  // Longitude of date back to the mean equinox of J2000.0 (the double 1.3972).
  return {(a.l0 + sum_lon) + precession_deg_per_century * t, s, other_latitude, r};
}

vec3 moon_equatorial_from(const moon_series& m, const phasor& e_s) noexcept {
  // The main latitude term waits on the sine of S: it is added last.
  const double beta = arcsec_to_deg(moon_main_latitude_arcsec) * e_s.s + m.other_latitude_deg;
  // Product by pi/180 where the model divides by degrees per radian (constants.hpp).
  const phasor_pair beta_lambda =
      phasors_of(radians_by_product(beta), radians_by_product(m.longitude_deg));
  const phasor e_beta = beta_lambda.first, e_lambda = beta_lambda.second;
  const double r_cos_beta = m.distance * e_beta.c;
  const double x = r_cos_beta * e_lambda.c;
  const double y = r_cos_beta * e_lambda.s;
  const double z = m.distance * e_beta.s;
  return {x, y * cos_obliquity - z * sin_obliquity, y * sin_obliquity + z * cos_obliquity};
}

}  // namespace orvadel::ephemeris
