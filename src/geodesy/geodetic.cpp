#include "geodesy/geodetic.hpp"

#include <cmath>

#include "constants.hpp"
#include "geodesy/geodetic_lanes.hpp"
#include "phasor_wide.hpp"

namespace orvadel::geodesy {

using wide::w1;

vec3 geodetic_to_ecef(double lat_rad, double lon_rad, double height) noexcept {
  const wide::vphasor<w1> lat{{std::cos(lat_rad)}, {std::sin(lat_rad)}};
  const wide::vphasor<w1> lon{{std::cos(lon_rad)}, {std::sin(lon_rad)}};
  const lanes::vector_lanes<w1> p = lanes::ecef_of_geodetic(lat, lon, w1{height});
  return {p.x.v, p.y.v, p.z.v};
}

local_frame make_local_frame(double lat_rad, double lon_rad) noexcept {
  return {std::sin(lat_rad), std::cos(lat_rad), std::sin(lon_rad), std::cos(lon_rad)};
}

vec3 ecef_to_local(const local_frame& f, const vec3& v) noexcept {
  const lanes::vector_lanes<w1> neu =
      lanes::to_local(lanes::frame_of(w1{f.sin_lat}, w1{f.cos_lat}, w1{f.sin_lon}, w1{f.cos_lon}),
                      {w1{v[0]}, w1{v[1]}, w1{v[2]}});
  return {neu.x.v, neu.y.v, neu.z.v};
}

namespace {

// Double-double arithmetic for the height, where the three terms of about 6.4e6 m that
// cancel to it would otherwise bring an error of a few units in their last place
// (about 1e-9 m each).  A value is hi + lo with |lo| <= ulp(hi)/2; the error-free
// transforms are Knuth's two-sum and Dekker's product with Veltkamp's split (no fused
// multiply-add, which the build does not use).
struct dd {
  double hi, lo;
};

dd two_sum(double a, double b) noexcept {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

dd quick_two_sum(double a, double b) noexcept {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

dd two_product(double a, double b) noexcept {
  constexpr double split = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ta = split * a, tb = split * b;
  const double ah = ta - (ta - a), al = a - ah;
  const double bh = tb - (tb - b), bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

dd add(dd a, dd b) noexcept {
  const dd s = two_sum(a.hi, b.hi);
  return quick_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

dd mul(dd a, dd b) noexcept {
  const dd p = two_product(a.hi, b.hi);
  return quick_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

dd div(dd a, dd b) noexcept {
  const double q = a.hi / b.hi;
  const dd r = add(a, mul(b, {-q, 0.0}));  // a - q b, small
  return quick_two_sum(q, r.hi / b.hi);
}

dd sqrt_dd(dd a) noexcept {
  // One Newton step from the double root: x + (a - x^2) / (2x).
  const double x = std::sqrt(a.hi);
  if (!(x > 0.0)) return {x, 0.0};
  const dd r = add(a, {-two_product(x, x).hi, -two_product(x, x).lo});
  return quick_two_sum(x, r.hi / (2.0 * x));
}

}  // namespace

geodetic_point ecef_to_geodetic(const vec3& ecef) noexcept {
  // The geodetic latitude phi of a point at distance p from the polar axis and height z
  // above the equatorial plane is the fixed point of
  //     phi = atan2(z + e^2 N(phi) sin(phi), p),   N = a / sqrt(1 - e^2 sin^2(phi)),
  // since the normal through the point meets the polar axis e^2 N sin(phi) below the
  // equatorial plane.  The map contracts by about e^2 (1/150) per pass.  Bowring's
  // closed form (Survey Review 23, 1976, p. 323) starts it within about 1e-10 rad of
  // the answer for heights up to 100 km and within 1e-8 rad up to 400 km, so three
  // passes reach the last bit at every point from 400 km below the ellipsoid to 400 km
  // above it; the fourth is margin.  Each pass carries phi as the unnormalised pair
  // (z + e^2 N sin(phi), p) instead of an angle, which leaves no sine or cosine in the
  // loop and needs no case for the poles (p = 0 gives the pair (z + ..., 0), whose
  // angle is +-pi/2 exactly).
  const double x = ecef[0], y = ecef[1], z = ecef[2];
  const double a = grs80_semi_major_axis;
  const double e2 = grs80_ecc_squared;
  const double b = a * std::sqrt(grs80_one_minus_ecc_squared);  // semi-minor axis
  const double ep2 = e2 / grs80_one_minus_ecc_squared;          // second eccentricity^2
  const double p = std::hypot(x, y);

  // Bowring: the reduced latitude of the point's projection, then one closed step.
  const double bu = a * z, bv = b * p, br = std::hypot(bu, bv);
  const double sin_beta = bu / br, cos_beta = bv / br;
  double num = z + ep2 * b * (sin_beta * sin_beta * sin_beta);
  double den = p - e2 * a * (cos_beta * cos_beta * cos_beta);
  double num_lo = 0.0;
  for (int pass = 0; pass < 4; ++pass) {
    const double s = num / std::hypot(num, den);
    const dd sum = two_sum(z, e2 * a * s / std::sqrt(1.0 - e2 * s * s));
    num = sum.hi;
    num_lo = sum.lo;
    den = p;
  }
  // The last pass's z + e^2 N sin(phi) and p, both in double-double, give the angle to
  // within its own rounding: atan2 of the leading parts, plus the first-order effect
  // of the trailing parts.
  const dd pp = sqrt_dd(add(two_product(x, x), two_product(y, y)));
  const double lat =
      std::atan2(num, pp.hi) + (num_lo * pp.hi - pp.lo * num) / (num * num + pp.hi * pp.hi);

  // The height along the normal at phi:
  //     h = p cos(phi) + z sin(phi) - a sqrt(1 - e^2 sin^2(phi)),
  // since p cos(phi) + z sin(phi) = N (1 - e^2 sin^2(phi)) + h for the point at (phi, h);
  // it holds at every latitude (unlike p / cos(phi) - N near the poles), and it is
  // stationary in phi at the solution, so the rounding of phi does not reach h.  The
  // terms are formed in double-double from an exact unit vector (cos, sin) of the
  // double phi and the double-double p.
  const dd sn = {std::sin(lat), 0.0}, cs = {std::cos(lat), 0.0};
  const dd norm = sqrt_dd(add(two_product(sn.hi, sn.hi), two_product(cs.hi, cs.hi)));
  const dd s = div(sn, norm), c = div(cs, norm);
  const dd e2s2 = mul({e2, 0.0}, mul(s, s));
  const dd w = sqrt_dd(add({1.0, 0.0}, {-e2s2.hi, -e2s2.lo}));
  const dd aw = mul({a, 0.0}, w);
  const dd h = add(add(mul(pp, c), mul({z, 0.0}, s)), {-aw.hi, -aw.lo});
  return {lat, std::atan2(y, x), h.hi + h.lo};
}

range_azimuth local_to_range_azimuth(const vec3& neu) noexcept {
  const double north = neu[0], east = neu[1], up = neu[2];
  return {std::sqrt(north * north + east * east + up * up), std::atan2(east, north),
          std::atan2(up, std::sqrt(north * north + east * east))};
}

}  // namespace orvadel::geodesy
