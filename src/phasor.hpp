// Unit complex numbers e^(i a) held as (cos a, sin a).  The periodic series of the
// model need the sines and cosines of many whole-number combinations of a few angles;
// multiplying phasors gives them with a handful of products instead of one sine or
// cosine each, and agrees with direct evaluation to a few units in the last place.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "float_contract.hpp"

// ORVADEL_SCALAR_KERNELS selects the portable one-lane code (phasor_wide.hpp and the
// lane kernels) even where SSE2 is available, so that a build can hold it to the SSE2
// results bit for bit.
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
#define ORVADEL_SSE2_KERNELS 1
#include <emmintrin.h>
#endif

namespace orvadel {

struct phasor {
  double c, s;  // cosine and sine
};
// The two-lane code loads and stores a phasor as one pair of doubles.
static_assert(sizeof(phasor) == 2 * sizeof(double) && offsetof(phasor, s) == sizeof(double));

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

// e^(i k pi/32) for k = 0..63, each part the double nearest the exact value (and 0 where
// that is 0).  tests/numeric/print_turn_table prints these rows from their generator
// (tests/numeric/turn_table_generator.hpp), and turn_table_test holds every part to it,
// bit for bit.
inline constexpr phasor turn_table[64] = {
    {0x1.0000000000000p+0, 0x0.0000000000000p+0},    // 0
    {0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-4},    // 1
    {0x1.f6297cff75cb0p-1, 0x1.8f8b83c69a60bp-3},    // 2
    {0x1.e9f4156c62ddap-1, 0x1.294062ed59f06p-2},    // 3
    {0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2},    // 4
    {0x1.c38b2f180bdb1p-1, 0x1.e2b5d3806f63bp-2},    // 5
    {0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-1},    // 6
    {0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-1},    // 7
    {0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1},    // 8
    {0x1.44cf325091dd6p-1, 0x1.8bc806b151741p-1},    // 9
    {0x1.1c73b39ae68c8p-1, 0x1.a9b66290ea1a3p-1},    // 10
    {0x1.e2b5d3806f63bp-2, 0x1.c38b2f180bdb1p-1},    // 11
    {0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-1},    // 12
    {0x1.294062ed59f06p-2, 0x1.e9f4156c62ddap-1},    // 13
    {0x1.8f8b83c69a60bp-3, 0x1.f6297cff75cb0p-1},    // 14
    {0x1.917a6bc29b42cp-4, 0x1.fd88da3d12526p-1},    // 15
    {0x0.0000000000000p+0, 0x1.0000000000000p+0},    // 16
    {-0x1.917a6bc29b42cp-4, 0x1.fd88da3d12526p-1},   // 17
    {-0x1.8f8b83c69a60bp-3, 0x1.f6297cff75cb0p-1},   // 18
    {-0x1.294062ed59f06p-2, 0x1.e9f4156c62ddap-1},   // 19
    {-0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-1},   // 20
    {-0x1.e2b5d3806f63bp-2, 0x1.c38b2f180bdb1p-1},   // 21
    {-0x1.1c73b39ae68c8p-1, 0x1.a9b66290ea1a3p-1},   // 22
    {-0x1.44cf325091dd6p-1, 0x1.8bc806b151741p-1},   // 23
    {-0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1},   // 24
    {-0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-1},   // 25
    {-0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-1},   // 26
    {-0x1.c38b2f180bdb1p-1, 0x1.e2b5d3806f63bp-2},   // 27
    {-0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2},   // 28
    {-0x1.e9f4156c62ddap-1, 0x1.294062ed59f06p-2},   // 29
    {-0x1.f6297cff75cb0p-1, 0x1.8f8b83c69a60bp-3},   // 30
    {-0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-4},   // 31
    {-0x1.0000000000000p+0, 0x0.0000000000000p+0},   // 32
    {-0x1.fd88da3d12526p-1, -0x1.917a6bc29b42cp-4},  // 33
    {-0x1.f6297cff75cb0p-1, -0x1.8f8b83c69a60bp-3},  // 34
    {-0x1.e9f4156c62ddap-1, -0x1.294062ed59f06p-2},  // 35
    {-0x1.d906bcf328d46p-1, -0x1.87de2a6aea963p-2},  // 36
    {-0x1.c38b2f180bdb1p-1, -0x1.e2b5d3806f63bp-2},  // 37
    {-0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-1},  // 38
    {-0x1.8bc806b151741p-1, -0x1.44cf325091dd6p-1},  // 39
    {-0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-1},  // 40
    {-0x1.44cf325091dd6p-1, -0x1.8bc806b151741p-1},  // 41
    {-0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-1},  // 42
    {-0x1.e2b5d3806f63bp-2, -0x1.c38b2f180bdb1p-1},  // 43
    {-0x1.87de2a6aea963p-2, -0x1.d906bcf328d46p-1},  // 44
    {-0x1.294062ed59f06p-2, -0x1.e9f4156c62ddap-1},  // 45
    {-0x1.8f8b83c69a60bp-3, -0x1.f6297cff75cb0p-1},  // 46
    {-0x1.917a6bc29b42cp-4, -0x1.fd88da3d12526p-1},  // 47
    {0x0.0000000000000p+0, -0x1.0000000000000p+0},   // 48
    {0x1.917a6bc29b42cp-4, -0x1.fd88da3d12526p-1},   // 49
    {0x1.8f8b83c69a60bp-3, -0x1.f6297cff75cb0p-1},   // 50
    {0x1.294062ed59f06p-2, -0x1.e9f4156c62ddap-1},   // 51
    {0x1.87de2a6aea963p-2, -0x1.d906bcf328d46p-1},   // 52
    {0x1.e2b5d3806f63bp-2, -0x1.c38b2f180bdb1p-1},   // 53
    {0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-1},   // 54
    {0x1.44cf325091dd6p-1, -0x1.8bc806b151741p-1},   // 55
    {0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-1},   // 56
    {0x1.8bc806b151741p-1, -0x1.44cf325091dd6p-1},   // 57
    {0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-1},   // 58
    {0x1.c38b2f180bdb1p-1, -0x1.e2b5d3806f63bp-2},   // 59
    {0x1.d906bcf328d46p-1, -0x1.87de2a6aea963p-2},   // 60
    {0x1.e9f4156c62ddap-1, -0x1.294062ed59f06p-2},   // 61
    {0x1.f6297cff75cb0p-1, -0x1.8f8b83c69a60bp-3},   // 62
    {0x1.fd88da3d12526p-1, -0x1.917a6bc29b42cp-4},   // 63
};

// The reduction and series of phasor_of below.
constexpr double fast_limit = 65536.0;
constexpr double per_step = 0x1.45f306dc9c883p+3;  // 32/pi
constexpr double step_1 = 0x1.921fb544p-4;         // pi/32: first 33 bits,
constexpr double step_2 = 0x1.0b4611a6p-38;        // the next 33,
constexpr double step_3 = 0x1.3198a2e037073p-73;   // and the rest, rounded
constexpr double round_shift = 0x1.8p52;           // adding it rounds to a whole number
// Coefficients (-1)^k / n!, evaluated by the compiler.
constexpr double s3 = -inverse_factorial(3), s5 = inverse_factorial(5), s7 = -inverse_factorial(7);
constexpr double c2 = -inverse_factorial(2), c4 = inverse_factorial(4), c6 = -inverse_factorial(6),
                 c8 = inverse_factorial(8);

#if defined(__GNUC__)
inline bool unlikely(bool c) noexcept { return __builtin_expect(c, 0); }
#else
inline bool unlikely(bool c) noexcept { return c; }
#endif

inline bool fast_path(double angle) noexcept {
  return std::fabs(angle) < fast_limit && angle != 0.0;
}

}  // namespace detail

// Sine and cosine of one angle (rad).  Angles below 65536 rad in size (every angle the
// model forms for dates within a few centuries of 2000) are split into n pi/32, n
// whole, and a rest x of at most pi/64 in size, with pi/32 in three parts of which n
// times the first two are exact.  The sine and cosine of the rest are Taylor series to
// x^7 and x^8, whose truncation error is below 1e-17, and the angle-addition formulas
// join them to those of n pi/32 from a table.  Both values lie within 1.2e-16 of the
// C library's (a unit in the last place of values near 1).  Zero keeps its sign through the C
// library, as do larger angles, infinities and NaN.
inline phasor phasor_of(double angle) noexcept {
  using namespace detail;
  if (unlikely(!fast_path(angle))) return library_sincos(angle);
  const double n = (angle * per_step + round_shift) - round_shift;
  const double x = ((angle - n * step_1) - n * step_2) - n * step_3;
  const double z = x * x;
  const double sin_x = x + x * z * (s3 + z * (s5 + z * s7));
  const double cos_x_minus_1 = z * (c2 + z * (c4 + z * (c6 + z * c8)));
  const phasor& t = turn_table[static_cast<std::int64_t>(n) & 63];
  return {t.c + (t.c * cos_x_minus_1 - t.s * sin_x), t.s + (t.s * cos_x_minus_1 + t.c * sin_x)};
}

// e^(i(a+b)) from e^(i a) and e^(i b).
inline phasor operator*(const phasor& a, const phasor& b) noexcept {
  return {a.c * b.c - a.s * b.s, a.c * b.s + a.s * b.c};
}

// e^(-i a).
inline phasor conj(const phasor& a) noexcept { return {a.c, -a.s}; }

// e^(i 2a), by the double-angle formulas.
inline phasor twice(const phasor& a) noexcept { return {a.c * a.c - a.s * a.s, 2.0 * a.s * a.c}; }

}  // namespace orvadel
