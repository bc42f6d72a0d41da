// What a station brings to the tide, over a lane type (phasor_wide.hpp), one point per
// lane: its geometry (geodesy/geodetic_lanes.hpp), the latitude-dependent degree-2 Love
// and Shida numbers, the station's factors of the step-1 and step-2 corrections and the
// permanent deformation, each formed once per station and kept for every instant.
#pragma once

#include "constants.hpp"
#include "geodesy/geodetic_lanes.hpp"
#include "phasor_wide.hpp"

namespace orvadel::tide::lanes {

using geodesy::lanes::frame_lanes;
using geodesy::lanes::geocentric_lanes;
using geodesy::lanes::local_lanes;
using wide::vphasor;

// A displacement, Earth-fixed or north, east, up (m).
template <class V>
using tide_lanes = geodesy::lanes::vector_lanes<V>;

// Latitude-dependent degree-2 Love and Shida numbers at geocentric latitude phi, from
// cos(phi): h2 = 0.6078 - 0.0006 P2, l2 = 0.0847 + 0.0002 P2, P2 = 1 - 1.5 cos^2(phi)
// (IERS Conventions 2003, section 7.1.2).
template <class V>
struct degree2_lanes {
  V h2, l2;
};

template <class V>
ORVADEL_LANES_INLINE degree2_lanes<V> degree2_love_shida(V cos_phi) noexcept {
  using A = V;
  const V p2 = A::all(1.0) - A::all(1.5) * (cos_phi * cos_phi);
  return {A::all(0.6078) + A::all(-0.0006) * p2, A::all(0.0847) + A::all(0.0002) * p2};
}

// The permanent deformation (permanent_deformation.hpp) at geocentric latitude phi and
// longitude lambda, from their sines and cosines: radial and north, turned into the
// Earth-fixed frame as every correction is (m).
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> permanent_deformation(V sp, V cp, V sl, V cl) noexcept {
  using A = V;
  const V p2 = A::all(1.5) * sp * sp - A::all(0.5);
  const V sin_2phi = A::all(2.0) * sp * cp;
  const V dr = (A::all(-0.1206) + A::all(0.0001) * p2) * p2;
  const V dn = (A::all(-0.0252) - A::all(0.0001) * p2) * sin_2phi;
  const V de = A::all(0.0);
  return {dr * cp * cl - dn * sp * cl - de * sl, dr * cp * sl - dn * sp * sl + de * cl,
          dr * sp + dn * cp};
}

// The station's position and geometry, its geodetic frame, and every product of them
// that the displacement forms before it meets an instant's numbers, in the order it
// forms them.
template <class V>
struct station_lanes : geocentric_lanes<V>, frame_lanes<V> {
  V love_p2, love_h2_half, love_x2;  // 3 (h2/2 - l2), h2/2, 3 l2
  V cos_2lon, sin_2lon;
  V k_dr_diu, k_dn_diu, k_de_diu;  // step 1, out of phase, diurnal
  V k_dr_sem, k_dn_sem, k_de_sem;  // step 1, out of phase, semidiurnal
  V k_dn1, k_de1, k_dn2, k_de2;    // step 1, l(1)
  V k_2sc, k_cos_2phi, k_lp_dr;    // step 2: 2 sin cos, cos 2phi, (3 sin^2 - 1)/2
  V perm_x, perm_y, perm_z;        // the permanent deformation, m (when asked for)
  typename V::mask nan_point;      // a NaN coordinate: every element NaN
};

// The station of an Earth-fixed position and the sines and cosines of its geodetic
// latitude and longitude (for the north-east-up frame).
template <class V>
ORVADEL_LANES_INLINE station_lanes<V> station_from_ecef(V x, V y, V z, V sin_lat, V cos_lat,
                                                        V sin_lon, V cos_lon,
                                                        bool mean_tide) noexcept {
  using A = V;
  station_lanes<V> s;
  static_cast<geocentric_lanes<V>&>(s) = geodesy::lanes::geocentric_of(x, y, z);
  static_cast<frame_lanes<V>&>(s) = geodesy::lanes::frame_of(sin_lat, cos_lat, sin_lon, cos_lon);
  const V sp = s.sin_phi, cp = s.cos_phi, sl = s.sin_lon, cl = s.cos_lon;
  // The degree-2 numbers and the factors of p2 and x2.
  const degree2_lanes<V> love = degree2_love_shida(cp);
  const V h2 = love.h2, l2 = love.l2;
  // Halves by the product with 0.5, which is the quotient by 2 exactly (no value here
  // is near the subnormal range).
  const V h2_half = h2 * A::all(0.5);
  s.love_p2 = A::all(3.0) * (h2_half - l2);
  s.love_h2_half = h2_half;
  s.love_x2 = A::all(3.0) * l2;
  s.cos_2lon = cl * cl - sl * sl;
  s.sin_2lon = A::all(2.0) * sl * cl;
  // The station's factors of the step-1 corrections (IERS Conventions 2003, 7.1.2).
  const V cos_2phi = cp * cp - sp * sp;
  const V sin_sq = sp * sp;
  s.k_dr_diu = A::all(0.0075) * sp * cp;
  s.k_dn_diu = A::all(0.0021) * cos_2phi;
  s.k_de_diu = A::all(0.0021) * sp;
  s.k_dr_sem = A::all(0.00165) * (cp * cp);
  s.k_dn_sem = A::all(-0.00105) * sp * cp;
  s.k_de_sem = A::all(0.00105) * cp;
  s.k_dn1 = A::all(-0.0012) * sin_sq;
  s.k_de1 = A::all(0.0012) * sp * (cp * cp - sin_sq);
  s.k_dn2 = A::all(-0.0012) * sp * cp;
  s.k_de2 = A::all(-0.0012) * sin_sq * cp;
  // And of the step-2 corrections.
  s.k_2sc = A::all(2.0) * sp * cp;
  s.k_cos_2phi = cos_2phi;
  s.k_lp_dr = (A::all(3.0) * (sp * sp) - A::all(1.0)) * A::all(0.5);
  if (mean_tide) {
    const tide_lanes<V> p = permanent_deformation(sp, cp, sl, cl);
    s.perm_x = p.x;
    s.perm_y = p.y;
    s.perm_z = p.z;
  } else {
    s.perm_x = s.perm_y = s.perm_z = A::all(0.0);
  }
  s.nan_point = (x != x) | (y != y) | (z != z);
  return s;
}

// A station at geodetic latitude and longitude (deg, the longitude less whole turns by
// the remainder of the C library, both to radians by division) and ellipsoidal height
// (m) on GRS80; the kernel's sines and cosines serve both the position and the frame.
template <class V>
ORVADEL_LANES_INLINE station_lanes<V> station_from_geodetic(V lat_deg, V lon_deg, V height,
                                                            bool mean_tide) noexcept {
  using A = V;
  const geodesy::lanes::geodetic_phasors<V> g =
      geodesy::lanes::phasors_of_degrees(lat_deg, lon_deg);
  const geodesy::lanes::vector_lanes<V> p = geodesy::lanes::ecef_of_geodetic(g.lat, g.lon, height);
  station_lanes<V> s =
      station_from_ecef(p.x, p.y, p.z, g.lat.s, g.lat.c, g.lon.s, g.lon.c, mean_tide);
  s.nan_point = (lat_deg != lat_deg) | (lon_deg != lon_deg) | (height != height) |
                (abs(lon_deg) == A::all(__builtin_inf()));
  return s;
}

}  // namespace orvadel::tide::lanes
