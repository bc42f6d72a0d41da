// Doubles in vector lanes, one element of a batch per lane, and the sine-cosine kernel
// of phasor.hpp over such lanes.  Three widths share one set of operations: w1 (one
// plain double), w2 (the two lanes of SSE2) and w4 (the four lanes of AVX2, only in a
// source compiled for it).  Every operation is one IEEE operation per lane (sum,
// difference, product, quotient, square root, comparison, selection), never fused, so
// code written once over these types gives each element the same bits at every width
// and at every position within a batch.
//
// The types carry no ordering of their own between lanes: nothing here adds across
// lanes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "phasor.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

// The lane code of the model is inlined into the loops that call it, at every width.
#define ORVADEL_LANES_INLINE __attribute__((always_inline)) inline

namespace orvadel::wide {

// phasor_of of one angle, out of line: the lanes that leave the fast path (zero, large
// angles, infinities, NaN) take it one at a time.  Defined in the scalar source so that
// code compiled for wider instruction sets calls the one baseline copy.
phasor phasor_of_outline(double angle) noexcept;

// ---- one lane ----------------------------------------------------------------------

struct w1 {
  static constexpr int n = 1;
  double v;
  struct mask {
    bool m;
  };
  static w1 all(double x) noexcept { return {x}; }
  static w1 load(const double* p) noexcept { return {p[0]}; }
  void store(double* p) const noexcept { p[0] = v; }
};
inline w1 operator+(w1 a, w1 b) noexcept { return {a.v + b.v}; }
inline w1 operator-(w1 a, w1 b) noexcept { return {a.v - b.v}; }
inline w1 operator*(w1 a, w1 b) noexcept { return {a.v * b.v}; }
inline w1 operator/(w1 a, w1 b) noexcept { return {a.v / b.v}; }
inline w1 operator-(w1 a) noexcept { return {-a.v}; }
inline w1 sqrt(w1 a) noexcept { return {__builtin_sqrt(a.v)}; }
inline w1 abs(w1 a) noexcept { return {__builtin_fabs(a.v)}; }
inline w1::mask operator<(w1 a, w1 b) noexcept { return {a.v < b.v}; }
inline w1::mask operator>(w1 a, w1 b) noexcept { return {a.v > b.v}; }
inline w1::mask operator==(w1 a, w1 b) noexcept { return {a.v == b.v}; }
inline w1::mask operator!=(w1 a, w1 b) noexcept { return {a.v != b.v}; }
inline w1::mask operator&(w1::mask a, w1::mask b) noexcept { return {a.m && b.m}; }
inline w1::mask operator|(w1::mask a, w1::mask b) noexcept { return {a.m || b.m}; }
inline w1::mask operator!(w1::mask a) noexcept { return {!a.m}; }
inline int bits(w1::mask a) noexcept { return a.m ? 1 : 0; }
inline w1 select(w1::mask m, w1 yes, w1 no) noexcept { return m.m ? yes : no; }
// The whole number toward zero of a value whose size is below 2^31 (others: anything).
inline w1 trunc_small(w1 a) noexcept {
  if (!(__builtin_fabs(a.v) < 2147483647.0)) return {0.0};
  return {static_cast<double>(static_cast<std::int32_t>(a.v))};
}
// The cosines and sines of the sine-cosine table's rows n mod 64, one row per lane (n
// whole and below 2^31 in size).
inline void turn_rows(w1 n, w1& c, w1& s) noexcept {
  const phasor& t = orvadel::detail::turn_table[static_cast<std::int32_t>(n.v) & 63];
  c.v = t.c;
  s.v = t.s;
}
// Lanes from p[index[k]], and from f(k).
inline w1 gather_lanes(w1*, const double* p, const std::size_t* index) noexcept {
  return {p[index[0]]};
}
template <class F>
inline w1 build(w1*, F&& f) noexcept {
  return {f(0)};
}

// ---- two lanes (SSE2) --------------------------------------------------------------

#if defined(__SSE2__)
struct w2 {
  static constexpr int n = 2;
  __m128d v;
  struct mask {
    __m128d m;
  };
  static w2 all(double x) noexcept { return {_mm_set1_pd(x)}; }
  static w2 load(const double* p) noexcept { return {_mm_loadu_pd(p)}; }
  void store(double* p) const noexcept { _mm_storeu_pd(p, v); }
};
inline w2 operator+(w2 a, w2 b) noexcept { return {_mm_add_pd(a.v, b.v)}; }
inline w2 operator-(w2 a, w2 b) noexcept { return {_mm_sub_pd(a.v, b.v)}; }
inline w2 operator*(w2 a, w2 b) noexcept { return {_mm_mul_pd(a.v, b.v)}; }
inline w2 operator/(w2 a, w2 b) noexcept { return {_mm_div_pd(a.v, b.v)}; }
inline w2 operator-(w2 a) noexcept { return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))}; }
inline w2 sqrt(w2 a) noexcept { return {_mm_sqrt_pd(a.v)}; }
inline w2 abs(w2 a) noexcept { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }
inline w2::mask operator<(w2 a, w2 b) noexcept { return {_mm_cmplt_pd(a.v, b.v)}; }
inline w2::mask operator>(w2 a, w2 b) noexcept { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline w2::mask operator==(w2 a, w2 b) noexcept { return {_mm_cmpeq_pd(a.v, b.v)}; }
inline w2::mask operator!=(w2 a, w2 b) noexcept { return {_mm_cmpneq_pd(a.v, b.v)}; }
inline w2::mask operator&(w2::mask a, w2::mask b) noexcept { return {_mm_and_pd(a.m, b.m)}; }
inline w2::mask operator|(w2::mask a, w2::mask b) noexcept { return {_mm_or_pd(a.m, b.m)}; }
inline w2::mask operator!(w2::mask a) noexcept {
  return {_mm_xor_pd(a.m, _mm_castsi128_pd(_mm_set1_epi32(-1)))};
}
inline int bits(w2::mask a) noexcept { return _mm_movemask_pd(a.m); }
inline w2 select(w2::mask m, w2 yes, w2 no) noexcept {
  return {_mm_or_pd(_mm_and_pd(m.m, yes.v), _mm_andnot_pd(m.m, no.v))};
}
inline w2 trunc_small(w2 a) noexcept {
  const __m128d small = _mm_cmplt_pd(abs(a).v, _mm_set1_pd(2147483647.0));
  const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(a.v));
  return {_mm_and_pd(small, t)};
}
inline void turn_rows(w2 n, w2& c, w2& s) noexcept {
  using orvadel::detail::turn_table;
  const __m128i q = _mm_cvttpd_epi32(n.v);
  const __m128d a = _mm_loadu_pd(&turn_table[_mm_cvtsi128_si32(q) & 63].c);
  const __m128d b = _mm_loadu_pd(&turn_table[_mm_cvtsi128_si32(_mm_shuffle_epi32(q, 1)) & 63].c);
  c.v = _mm_unpacklo_pd(a, b);
  s.v = _mm_unpackhi_pd(a, b);
}
inline w2 gather_lanes(w2*, const double* p, const std::size_t* index) noexcept {
  return {_mm_set_pd(p[index[1]], p[index[0]])};
}
template <class F>
inline w2 build(w2*, F&& f) noexcept {
  return {_mm_set_pd(f(1), f(0))};
}
#endif

// ---- four lanes (AVX2, no fused operations) ----------------------------------------

#if defined(__AVX2__)
struct w4 {
  static constexpr int n = 4;
  __m256d v;
  struct mask {
    __m256d m;
  };
  static w4 all(double x) noexcept { return {_mm256_set1_pd(x)}; }
  static w4 load(const double* p) noexcept { return {_mm256_loadu_pd(p)}; }
  void store(double* p) const noexcept { _mm256_storeu_pd(p, v); }
};
inline w4 operator+(w4 a, w4 b) noexcept { return {_mm256_add_pd(a.v, b.v)}; }
inline w4 operator-(w4 a, w4 b) noexcept { return {_mm256_sub_pd(a.v, b.v)}; }
inline w4 operator*(w4 a, w4 b) noexcept { return {_mm256_mul_pd(a.v, b.v)}; }
inline w4 operator/(w4 a, w4 b) noexcept { return {_mm256_div_pd(a.v, b.v)}; }
inline w4 operator-(w4 a) noexcept { return {_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))}; }
inline w4 sqrt(w4 a) noexcept { return {_mm256_sqrt_pd(a.v)}; }
inline w4 abs(w4 a) noexcept { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)}; }
inline w4::mask operator<(w4 a, w4 b) noexcept { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
inline w4::mask operator>(w4 a, w4 b) noexcept { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)}; }
inline w4::mask operator==(w4 a, w4 b) noexcept { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
// Not equal, or either NaN: as the scalar != and SSE2's cmpneq.
inline w4::mask operator!=(w4 a, w4 b) noexcept { return {_mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ)}; }
inline w4::mask operator&(w4::mask a, w4::mask b) noexcept { return {_mm256_and_pd(a.m, b.m)}; }
inline w4::mask operator|(w4::mask a, w4::mask b) noexcept { return {_mm256_or_pd(a.m, b.m)}; }
inline w4::mask operator!(w4::mask a) noexcept {
  return {_mm256_xor_pd(a.m, _mm256_castsi256_pd(_mm256_set1_epi32(-1)))};
}
inline int bits(w4::mask a) noexcept { return _mm256_movemask_pd(a.m); }
inline w4 select(w4::mask m, w4 yes, w4 no) noexcept {
  return {_mm256_blendv_pd(no.v, yes.v, m.m)};
}
inline w4 trunc_small(w4 a) noexcept {
  const __m256d small = _mm256_cmp_pd(abs(a).v, _mm256_set1_pd(2147483647.0), _CMP_LT_OQ);
  const __m256d t = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(a.v));  // +0 for -0.5, as w1, w2
  return {_mm256_and_pd(small, t)};
}
inline void turn_rows(w4 n, w4& c, w4& s) noexcept {
  using orvadel::detail::turn_table;
  const __m128i q = _mm_and_si128(_mm256_cvttpd_epi32(n.v), _mm_set1_epi32(63));
  const __m128d r0 = _mm_loadu_pd(&turn_table[_mm_cvtsi128_si32(q)].c);
  const __m128d r1 = _mm_loadu_pd(&turn_table[_mm_extract_epi32(q, 1)].c);
  const __m128d r2 = _mm_loadu_pd(&turn_table[_mm_extract_epi32(q, 2)].c);
  const __m128d r3 = _mm_loadu_pd(&turn_table[_mm_extract_epi32(q, 3)].c);
  const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(r0), r2, 1);  // c0 s0 c2 s2
  const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(r1), r3, 1);  // c1 s1 c3 s3
  c.v = _mm256_unpacklo_pd(a, b);
  s.v = _mm256_unpackhi_pd(a, b);
}
inline w4 gather_lanes(w4*, const double* p, const std::size_t* index) noexcept {
  return {_mm256_set_pd(p[index[3]], p[index[2]], p[index[1]], p[index[0]])};
}
template <class F>
inline w4 build(w4*, F&& f) noexcept {
  return {_mm256_set_pd(f(3), f(2), f(1), f(0))};
}
#endif

// ---- lane access ---------------------------------------------------------------------

template <class V>
inline double lane(const V& a, int i) noexcept {
  double v[V::n];
  a.store(v);
  return v[i];
}

// Lanes of type V from p[index[0]], p[index[1]], ...
template <class V>
inline V gather(const double* p, const std::size_t* index) noexcept {
  return gather_lanes(static_cast<V*>(nullptr), p, index);
}

// Lanes of type V from f(0), f(1), ... (f takes the lane's number).
template <class V, class F>
inline V lanes_from(F&& f) noexcept {
  return build(static_cast<V*>(nullptr), f);
}

template <class V>
inline constexpr int full_mask = (1 << V::n) - 1;

// ---- phasors in lanes ----------------------------------------------------------------

template <class V>
struct vphasor {
  V c, s;
};

template <class V>
inline vphasor<V> operator*(const vphasor<V>& a, const vphasor<V>& b) noexcept {
  return {a.c * b.c - a.s * b.s, a.c * b.s + a.s * b.c};
}
template <class V>
inline vphasor<V> conj(const vphasor<V>& a) noexcept {
  return {a.c, -a.s};
}
template <class V>
inline vphasor<V> twice(const vphasor<V>& a) noexcept {
  return {a.c * a.c - a.s * a.s, V::all(2.0) * a.s * a.c};
}
template <class V>
inline vphasor<V> broadcast(const phasor& p) noexcept {
  return {V::all(p.c), V::all(p.s)};
}

// phasor_of of every lane on its own, for a vector with a lane off the fast path.
template <class V>
__attribute__((noinline)) vphasor<V> phasor_lanes_by_lane(V angle) noexcept {
  double a[V::n], c[V::n], s[V::n];
  angle.store(a);
  for (int i = 0; i < V::n; ++i) {
    const phasor p = phasor_of_outline(a[i]);
    c[i] = p.c;
    s[i] = p.s;
  }
  return {V::load(c), V::load(s)};
}

// phasor_of in every lane: the same operations as the single kernel, so each lane holds
// bit for bit what phasor_of gives for its angle.  A vector with any lane off the fast
// path takes phasor_of_outline lane by lane.  Inlined, so that the compiler may
// interleave the independent angles of a caller: each alone is a chain of dependent
// products and sums.
template <class V>
__attribute__((always_inline)) inline bool phasor_fast(V angle) noexcept {
  using namespace orvadel::detail;
  const auto fast = (abs(angle) < V::all(fast_limit)) & (angle != V::all(0.0));
  return bits(fast) == full_mask<V>;
}

// The fast path of phasor_lanes, for angles that phasor_fast accepts.
template <class V>
__attribute__((always_inline)) inline vphasor<V> phasor_lanes_fast(V angle) noexcept {
  using namespace orvadel::detail;
  const V shift = V::all(round_shift);
  const V n = (angle * V::all(per_step) + shift) - shift;
  const V x = ((angle - n * V::all(step_1)) - n * V::all(step_2)) - n * V::all(step_3);
  const V z = x * x;
  const V sin_x = x + x * z * (V::all(s3) + z * (V::all(s5) + z * V::all(s7)));
  const V cos_x_minus_1 = z * (V::all(c2) + z * (V::all(c4) + z * (V::all(c6) + z * V::all(c8))));
  V tc, ts;
  turn_rows(n, tc, ts);
  return {tc + (tc * cos_x_minus_1 - ts * sin_x), ts + (ts * cos_x_minus_1 + tc * sin_x)};
}

template <class V>
__attribute__((always_inline)) inline vphasor<V> phasor_lanes(V angle) noexcept {
  if (__builtin_expect(!phasor_fast(angle), 0)) return phasor_lanes_by_lane(angle);
  return phasor_lanes_fast(angle);
}

// phasor_lanes of three vectors of angles, tested for the fast path together: the
// common case is one stretch of code without branches, in which the processor overlaps
// the three chains of dependent operations.
template <class V>
__attribute__((always_inline)) inline void phasor_three_lanes(V a, V b, V c, vphasor<V>& pa,
                                                              vphasor<V>& pb,
                                                              vphasor<V>& pc) noexcept {
  if (__builtin_expect(phasor_fast(a) && phasor_fast(b) && phasor_fast(c), 1)) {
    pa = phasor_lanes_fast(a);
    pb = phasor_lanes_fast(b);
    pc = phasor_lanes_fast(c);
    return;
  }
  pa = phasor_lanes(a);
  pb = phasor_lanes(b);
  pc = phasor_lanes(c);
}

// phasor_lanes of two vectors of angles.  In one lane, the two angles go side by side
// through the two lanes of SSE2, which every x86-64 processor has, and each gets the
// bits of phasor_of: the one-element evaluation pairs its independent angles this way
// for speed.
template <class V>
struct vphasor_pair {
  vphasor<V> first, second;
};

template <class V>
__attribute__((always_inline)) inline vphasor_pair<V> phasor_pair_lanes(V a, V b) noexcept {
  return {phasor_lanes(a), phasor_lanes(b)};
}

__attribute__((always_inline)) inline vphasor_pair<w1> phasor_pair_lanes(w1 a, w1 b) noexcept {
#if defined(ORVADEL_SSE2_KERNELS)
  const vphasor<w2> p = phasor_lanes(w2{_mm_set_pd(b.v, a.v)});
  return {{{lane(p.c, 0)}, {lane(p.s, 0)}}, {{lane(p.c, 1)}, {lane(p.s, 1)}}};
#else
  return {phasor_lanes(a), phasor_lanes(b)};
#endif
}

}  // namespace orvadel::wide
