// Phasors held in the two lanes of an SSE2 register (cosine low, sine high), for the
// long sums of products in the step-2 series: one packed product and one packed sum
// do the work of four scalar products and two sums.  Without SSE2, or with
// ORVADEL_SCALAR_KERNELS, the same lane operations run on pairs of doubles.
#pragma once

#include "phasor.hpp"

namespace orvadel {

#if defined(ORVADEL_SSE2_KERNELS)

struct lane_phasor {
  __m128d v;  // (cos, sin)
};

// A phasor f ready to multiply by: (cos f, cos f) and (-sin f, sin f).
struct lane_factor {
  __m128d cc, ms;
};

inline lane_factor as_factor(const phasor& f) noexcept {
  return {_mm_set1_pd(f.c), _mm_set_pd(f.s, -f.s)};
}

// The factor of the conjugate phasor, e^(-i a) from e^(i a).
inline lane_factor conj(const lane_factor& f) noexcept {
  return {f.cc, _mm_xor_pd(f.ms, _mm_set1_pd(-0.0))};
}

inline lane_phasor as_lanes(const phasor& p) noexcept { return {_mm_set_pd(p.s, p.c)}; }

// The phasor of a factor again: cos from cc, sin from ms.
inline lane_phasor as_lanes(const lane_factor& f) noexcept { return {_mm_move_sd(f.ms, f.cc)}; }

inline phasor as_phasor(const lane_phasor& p) noexcept {
  alignas(16) double v[2];
  _mm_store_pd(v, p.v);
  return {v[0], v[1]};
}

// (cos, sin) as they stand, and (sin, cos): the lanes swapped.
inline __m128d straight(const lane_phasor& z) noexcept { return z.v; }
inline __m128d swapped(const lane_phasor& z) noexcept { return _mm_shuffle_pd(z.v, z.v, 1); }

// z f = (zc fc - zs fs, zs fc + zc fs).
inline lane_phasor operator*(const lane_phasor& z, const lane_factor& f) noexcept {
  return {_mm_add_pd(_mm_mul_pd(z.v, f.cc), _mm_mul_pd(swapped(z), f.ms))};
}

inline lane_phasor operator+(const lane_phasor& a, const lane_phasor& b) noexcept {
  return {_mm_add_pd(a.v, b.v)};
}

// a + (x, y) * (p, q), lane by lane; v is z or swapped(z).
inline lane_phasor add_product(const lane_phasor& a, __m128d v, double p, double q) noexcept {
  return {_mm_add_pd(a.v, _mm_mul_pd(v, _mm_set_pd(q, p)))};
}

inline lane_phasor lanes_of(double c, double s) noexcept { return {_mm_set_pd(s, c)}; }

#else

// The same operations on pairs of doubles, lane by lane and in the order of the SSE2
// code above, so that both give the same bits: (lo, hi) stands for (low lane, high lane).
struct lane_pair {
  double lo, hi;
};

inline lane_pair lane_add(const lane_pair& a, const lane_pair& b) noexcept {
  return {a.lo + b.lo, a.hi + b.hi};
}
inline lane_pair lane_mul(const lane_pair& a, const lane_pair& b) noexcept {
  return {a.lo * b.lo, a.hi * b.hi};
}

struct lane_phasor {
  lane_pair v;  // (cos, sin)
};

// A phasor f ready to multiply by: (cos f, cos f) and (-sin f, sin f).
struct lane_factor {
  lane_pair cc, ms;
};

inline lane_factor as_factor(const phasor& f) noexcept { return {{f.c, f.c}, {-f.s, f.s}}; }

inline lane_factor conj(const lane_factor& f) noexcept { return {f.cc, {-f.ms.lo, -f.ms.hi}}; }

inline lane_phasor as_lanes(const phasor& p) noexcept { return {{p.c, p.s}}; }
inline lane_phasor as_lanes(const lane_factor& f) noexcept { return {{f.cc.lo, f.ms.hi}}; }
inline phasor as_phasor(const lane_phasor& p) noexcept { return {p.v.lo, p.v.hi}; }

inline lane_pair straight(const lane_phasor& z) noexcept { return z.v; }
inline lane_pair swapped(const lane_phasor& z) noexcept { return {z.v.hi, z.v.lo}; }

// z f = (zc fc + zs (-fs), zs fc + zc fs), as the SSE2 code forms it (the sum with the
// product by -fs has the bits of the difference zc fc - zs fs).
inline lane_phasor operator*(const lane_phasor& z, const lane_factor& f) noexcept {
  return {lane_add(lane_mul(z.v, f.cc), lane_mul(swapped(z), f.ms))};
}

inline lane_phasor operator+(const lane_phasor& a, const lane_phasor& b) noexcept {
  return {lane_add(a.v, b.v)};
}

inline lane_phasor add_product(const lane_phasor& a, const lane_pair& v, double p,
                               double q) noexcept {
  return {lane_add(a.v, lane_mul(v, {p, q}))};
}

inline lane_phasor lanes_of(double c, double s) noexcept { return {{c, s}}; }

#endif

}  // namespace orvadel
