// Unit complex numbers e^(i a) held as (cos a, sin a).  The periodic series of the
// model need the sines and cosines of many whole-number combinations of a few angles;
// multiplying phasors gives them with a handful of products instead of one sine or
// cosine each, and agrees with direct evaluation to a few units in the last place.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvadel {

struct phasor {
  double c, s;  // cosine and sine
};

namespace detail {

// 1/n! for the Taylor series below.
constexpr double inverse_factorial(int n) {
  double f = 1.0;
  for (int k = 2; k <= n; ++k) f *= k;
  return 1.0 / f;
}

// The C library's sine and cosine of one angle, in one call where it offers that.
inline phasor library_sincos(double angle) noexcept {
  phasor p;
#if defined(__GLIBC__)
  ::sincos(angle, &p.s, &p.c);
#else
  p.s = std::sin(angle);
  p.c = std::cos(angle);
#endif
  return p;
}

}  // namespace detail

namespace detail {

// The reduction and series of phasor_of below.
constexpr double fast_limit = 65536.0;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr double pio2_1 = 0x1.921fb544p+0;        // first 33 bits of pi/2
constexpr double pio2_2 = 0x1.0b4611a6p-34;       // next 33 bits
constexpr double pio2_3 = 0x1.3198a2e037073p-69;  // the rest, rounded
constexpr double round_shift = 0x1.8p52;          // adding it rounds to a whole number
// Coefficients (-1)^k / n!, evaluated by the compiler.
constexpr double s3 = -inverse_factorial(3), s5 = inverse_factorial(5),
                 s7 = -inverse_factorial(7), s9 = inverse_factorial(9),
                 s11 = -inverse_factorial(11), s13 = inverse_factorial(13),
                 s15 = -inverse_factorial(15), s17 = inverse_factorial(17);
constexpr double c2 = -inverse_factorial(2), c4 = inverse_factorial(4),
                 c6 = -inverse_factorial(6), c8 = inverse_factorial(8),
                 c10 = -inverse_factorial(10), c12 = inverse_factorial(12),
                 c14 = -inverse_factorial(14), c16 = inverse_factorial(16),
                 c18 = -inverse_factorial(18);

inline bool fast_path(double angle) noexcept {
  return std::fabs(angle) < fast_limit && angle != 0.0;
}

}  // namespace detail

// Sine and cosine of one angle (rad).  Angles below 65536 rad in size (every angle the
// model forms for dates within a few centuries of 2000) are reduced by the nearest
// multiple n of pi/2, with pi/2 in three parts of which n times the first two are exact,
// and then summed as Taylor series to x^17 and x^18 on [-pi/4, pi/4], whose truncation
// error is below 1e-16.  Both values lie within 2.3e-16 of the C library's (1.5 units
// in the last place where they are not small).  Zero keeps its sign through the C
// library, as do larger angles, infinities and NaN.
inline phasor phasor_of(double angle) noexcept {
  using namespace detail;
  if (!fast_path(angle)) return library_sincos(angle);
  const double n = (angle * two_over_pi + round_shift) - round_shift;
  const double x = ((angle - n * pio2_1) - n * pio2_2) - n * pio2_3;
  // Estrin's scheme in z = x^2: pairs of terms, then pairs of pairs, for a short chain
  // of dependent operations.
  const double z = x * x;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double sin_tail = ((s3 + z * s5) + z2 * (s7 + z * s9)) +
                          z4 * (((s11 + z * s13) + z2 * (s15 + z * s17)));
  const double cos_tail = ((c2 + z * c4) + z2 * (c6 + z * c8)) +
                          z4 * (((c10 + z * c12) + z2 * (c14 + z * c16)) + z4 * c18);
  const double sin_x = x + x * z * sin_tail;
  const double cos_x = 1.0 + z * cos_tail;
  // The quadrant n mod 4 swaps the two and sets their signs.
  const auto quadrant = static_cast<unsigned>(static_cast<std::int64_t>(n) & 3);
  const double values[2] = {sin_x, cos_x};
  constexpr double sin_sign[4] = {1.0, 1.0, -1.0, -1.0};
  constexpr double cos_sign[4] = {1.0, -1.0, -1.0, 1.0};
  return {cos_sign[quadrant] * values[(quadrant & 1u) ^ 1u],
          sin_sign[quadrant] * values[quadrant & 1u]};
}

struct phasor_pair {
  phasor first, second;
};

// phasor_of of two angles at once, in the two lanes of the SSE2 registers that every
// x86-64 processor has: the same operations in the same order, so each result is bit
// for bit the one phasor_of gives.
inline phasor_pair phasors_of(double a, double b) noexcept {
#if defined(__SSE2__)
  using namespace detail;
  if (!(fast_path(a) && fast_path(b))) return {phasor_of(a), phasor_of(b)};
  const __m128d angle = _mm_set_pd(b, a);
  const __m128d shift = _mm_set1_pd(round_shift);
  const __m128d n = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(angle, _mm_set1_pd(two_over_pi)), shift), shift);
  const __m128d x = _mm_sub_pd(
      _mm_sub_pd(_mm_sub_pd(angle, _mm_mul_pd(n, _mm_set1_pd(pio2_1))),
                 _mm_mul_pd(n, _mm_set1_pd(pio2_2))),
      _mm_mul_pd(n, _mm_set1_pd(pio2_3)));
  const __m128d z = _mm_mul_pd(x, x);
  const __m128d z2 = _mm_mul_pd(z, z);
  const __m128d z4 = _mm_mul_pd(z2, z2);
  const auto pair = [&z](double lo, double hi) {  // lo + z * hi
    return _mm_add_pd(_mm_set1_pd(lo), _mm_mul_pd(z, _mm_set1_pd(hi)));
  };
  const __m128d sin_tail = _mm_add_pd(
      _mm_add_pd(pair(s3, s5), _mm_mul_pd(z2, pair(s7, s9))),
      _mm_mul_pd(z4, _mm_add_pd(pair(s11, s13), _mm_mul_pd(z2, pair(s15, s17)))));
  const __m128d cos_tail = _mm_add_pd(
      _mm_add_pd(pair(c2, c4), _mm_mul_pd(z2, pair(c6, c8))),
      _mm_mul_pd(z4, _mm_add_pd(_mm_add_pd(pair(c10, c12), _mm_mul_pd(z2, pair(c14, c16))),
                                _mm_mul_pd(z4, _mm_set1_pd(c18)))));
  const __m128d sin_x = _mm_add_pd(x, _mm_mul_pd(_mm_mul_pd(x, z), sin_tail));
  const __m128d cos_x = _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(z, cos_tail));
  // Quadrants as 64-bit lane masks: swap where n is odd, negate the sine where
  // n mod 4 is 2 or 3 and the cosine where it is 1 or 2.  Negating is a product by -1,
  // as in phasor_of.
  alignas(16) double nn[2];
  _mm_store_pd(nn, n);
  const unsigned qa = static_cast<unsigned>(static_cast<std::int64_t>(nn[0]) & 3);
  const unsigned qb = static_cast<unsigned>(static_cast<std::int64_t>(nn[1]) & 3);
  const auto lane_mask = [](bool lo, bool hi) {
    return _mm_castsi128_pd(_mm_set_epi64x(hi ? -1 : 0, lo ? -1 : 0));
  };
  const __m128d swap = lane_mask(qa & 1u, qb & 1u);
  const __m128d sin_q = _mm_or_pd(_mm_and_pd(swap, cos_x), _mm_andnot_pd(swap, sin_x));
  const __m128d cos_q = _mm_or_pd(_mm_and_pd(swap, sin_x), _mm_andnot_pd(swap, cos_x));
  const auto sign = [](bool negative_lo, bool negative_hi) {
    return _mm_set_pd(negative_hi ? -1.0 : 1.0, negative_lo ? -1.0 : 1.0);
  };
  const __m128d sin_v = _mm_mul_pd(sign(qa >= 2, qb >= 2), sin_q);
  const __m128d cos_v = _mm_mul_pd(sign(qa == 1 || qa == 2, qb == 1 || qb == 2), cos_q);
  alignas(16) double sv[2], cv[2];
  _mm_store_pd(sv, sin_v);
  _mm_store_pd(cv, cos_v);
  return {{cv[0], sv[0]}, {cv[1], sv[1]}};
#else
  return {phasor_of(a), phasor_of(b)};
#endif
}

// e^(i(a+b)) from e^(i a) and e^(i b).
inline phasor operator*(const phasor& a, const phasor& b) noexcept {
  return {a.c * b.c - a.s * b.s, a.c * b.s + a.s * b.c};
}

// e^(-i a).
inline phasor conj(const phasor& a) noexcept { return {a.c, -a.s}; }

// e^(i 2a), by the double-angle formulas.
inline phasor twice(const phasor& a) noexcept {
  return {a.c * a.c - a.s * a.s, 2.0 * a.s * a.c};
}

}  // namespace orvadel
