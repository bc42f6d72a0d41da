// Unit complex numbers e^(i a) held as (cos a, sin a).  The periodic series of the
// model need the sines and cosines of many whole-number combinations of a few angles;
// multiplying phasors gives them with a handful of products instead of one sine or
// cosine each, and agrees with direct evaluation to a few units in the last place.
#pragma once

#include <cmath>
#include <cstdint>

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

// Sine and cosine of one angle (rad).  Angles below 65536 rad in size (every angle the
// model forms for dates within a few centuries of 2000) are reduced by the nearest
// multiple n of pi/2, with pi/2 in three parts of which n times the first two are exact,
// and then summed as Taylor series to x^17 and x^18 on [-pi/4, pi/4], whose truncation
// error is below 1e-16.  Both values lie within 2.3e-16 of the C library's (1.5 units
// in the last place where they are not small).  Zero keeps its sign through the C
// library, as do larger angles, infinities and NaN.
inline phasor phasor_of(double angle) noexcept {
  if (!(std::fabs(angle) < 65536.0) || angle == 0.0) return detail::library_sincos(angle);
  constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
  constexpr double pio2_1 = 0x1.921fb544p+0;        // first 33 bits of pi/2
  constexpr double pio2_2 = 0x1.0b4611a6p-34;       // next 33 bits
  constexpr double pio2_3 = 0x1.3198a2e037073p-69;  // the rest, rounded
  constexpr double round_shift = 0x1.8p52;          // adding it rounds to a whole number
  const double n = (angle * two_over_pi + round_shift) - round_shift;
  const double x = ((angle - n * pio2_1) - n * pio2_2) - n * pio2_3;
  // Coefficients (-1)^k / n!, evaluated by the compiler.
  constexpr double s3 = -detail::inverse_factorial(3), s5 = detail::inverse_factorial(5),
                   s7 = -detail::inverse_factorial(7), s9 = detail::inverse_factorial(9),
                   s11 = -detail::inverse_factorial(11), s13 = detail::inverse_factorial(13),
                   s15 = -detail::inverse_factorial(15), s17 = detail::inverse_factorial(17);
  constexpr double c2 = -detail::inverse_factorial(2), c4 = detail::inverse_factorial(4),
                   c6 = -detail::inverse_factorial(6), c8 = detail::inverse_factorial(8),
                   c10 = -detail::inverse_factorial(10), c12 = detail::inverse_factorial(12),
                   c14 = -detail::inverse_factorial(14), c16 = detail::inverse_factorial(16),
                   c18 = -detail::inverse_factorial(18);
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
