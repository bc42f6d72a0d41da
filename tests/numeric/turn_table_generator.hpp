// The generator of the sine-cosine kernel's table (detail::turn_table, src/phasor.hpp):
// e^(i k pi/32) for k = 0..63, each part the double nearest the exact value.
//
// The exact values are reached without pi and without a sine or cosine routine: from
// cos(pi/4) = sin(pi/4) = sqrt(1/2), the half-angle formulas cos(a/2) = sqrt((1 + cos a)/2)
// and sin(a/2) = sin a / (2 cos(a/2)) give the angles pi/8, pi/16 and pi/32, products of
// those the other multiples up to pi/4, and the symmetries of the circle the rest exactly
// (so that the parts whose value is 0 or 1 are exactly that).  The arithmetic is on
// double-double numbers (an unevaluated sum hi + lo of two doubles, about 106 bits), whose
// error after these few operations stays far below 2^-96 of a value; a part is rounded
// only where the double-double value lies farther than that from the midpoint between two
// doubles, so that the rounding of the exact value is the same, and refused otherwise.
#pragma once

#include <cmath>

namespace turn_table_generator {

struct dd {
  double hi, lo;
};

// a + b exactly as hi + lo (Knuth's two-sum), and the same for |a| >= |b| (Dekker).
inline dd two_sum(double a, double b) {
  const double s = a + b, bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
inline dd quick_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}
// a b exactly as hi + lo: the fused multiply-add gives the rounding error of the product.
inline dd two_prod(double a, double b) {
  const double p = a * b;
  return {p, std::fma(a, b, -p)};
}

inline dd operator-(const dd& a) { return {-a.hi, -a.lo}; }

inline dd operator+(const dd& a, const dd& b) {
  dd s = two_sum(a.hi, b.hi);
  const dd t = two_sum(a.lo, b.lo);
  s = quick_two_sum(s.hi, s.lo + t.hi);
  return quick_two_sum(s.hi, s.lo + t.lo);
}
inline dd operator-(const dd& a, const dd& b) { return a + -b; }

inline dd operator*(const dd& a, const dd& b) {
  const dd p = two_prod(a.hi, b.hi);
  return quick_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// Three quotient digits, each from the remainder of the ones before.
inline dd operator/(const dd& a, const dd& b) {
  const double q1 = a.hi / b.hi;
  dd r = a - b * dd{q1, 0.0};
  const double q2 = r.hi / b.hi;
  r = r - b * dd{q2, 0.0};
  const double q3 = r.hi / b.hi;
  return quick_two_sum(q1, q2) + dd{q3, 0.0};
}

// One Newton step from the double square root: s + (a - s^2) / (2 s).
inline dd sqrt(const dd& a) {
  const double s = std::sqrt(a.hi);
  const dd r = a - two_prod(s, s);
  return quick_two_sum(s, r.hi / (2.0 * s));
}

struct dd_phasor {
  dd c, s;
};

inline dd_phasor operator*(const dd_phasor& a, const dd_phasor& b) {
  return {a.c * b.c - a.s * b.s, a.c * b.s + a.s * b.c};
}

// e^(i a/2) from e^(i a), for 0 < a <= pi/2.
inline dd_phasor half(const dd_phasor& e) {
  const dd one{1.0, 0.0}, two{2.0, 0.0};
  const dd c = sqrt((one + e.c) / two);
  return {c, e.s / (two * c)};
}

// e^(i r pi/32) for r = 0..8.
struct octant {
  dd_phasor e[9];
  octant() {
    const dd root_half = sqrt(dd{0.5, 0.0});
    e[0] = {{1.0, 0.0}, {0.0, 0.0}};
    e[8] = {root_half, root_half};
    e[4] = half(e[8]);
    e[2] = half(e[4]);
    e[1] = half(e[2]);
    e[3] = e[2] * e[1];
    e[5] = e[4] * e[1];
    e[6] = e[4] * e[2];
    e[7] = e[4] * e[3];
  }
};

// A double-double value rounded to the nearest double, and whether that rounding is
// certain: the value lies farther than the error bound from both midpoints around hi.
// Zero, whatever its sign, becomes +0.
struct rounded {
  double value;
  bool certain;
};

inline rounded round_to_double(const dd& v) {
  if (v.hi == 0.0) return {0.0, v.lo == 0.0};
  const double bound = std::ldexp(std::fabs(v.hi), -96);
  const double half_up = (std::nextafter(v.hi, INFINITY) - v.hi) / 2.0;
  const double half_down = (v.hi - std::nextafter(v.hi, -INFINITY)) / 2.0;
  const bool certain = v.lo == 0.0 || (v.lo < half_up - bound && v.lo > -half_down + bound);
  return {v.hi, certain};
}

struct turn {
  rounded c, s;
};

// e^(i k pi/32), k = 0..63: the octant, mirrored about pi/4 for r = 9..15, and turned by
// i^q for the quadrant q.
inline turn turn_of(int k) {
  static const octant o;
  const int q = k / 16, r = k % 16;
  dd_phasor e = r <= 8 ? o.e[r] : dd_phasor{o.e[16 - r].s, o.e[16 - r].c};
  for (int i = 0; i < q; ++i) e = {-e.s, e.c};
  return {round_to_double(e.c), round_to_double(e.s)};
}

}  // namespace turn_table_generator
