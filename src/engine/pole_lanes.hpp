// The pole tide's stations of a block of points in vector lanes (pole/pole_tide.hpp):
// each point's two vectors in the call's frame, from its geodetic latitude, longitude and
// height (their sines and cosines by the kernel the solid tide's station takes) or from
// its Earth-fixed position and the latitude of its local frame.  Instantiated per
// instruction set (drivers.cpp, drivers_avx2.cpp); the same bits at every width.
#pragma once

#include <cstddef>

#include "engine/drivers.hpp"
#include "engine/drivers_lanes.hpp"
#include "geodesy/geodetic_lanes.hpp"
#include "pole/pole_tide.hpp"
#include "turns.hpp"

namespace orvadel::batch::kernel {

template <class V>
void pole_stations(const points_view& p, std::size_t n, bool xyz_frame,
                   double* const rows[6]) noexcept {
  for (std::size_t i0 = 0; i0 < n; i0 += V::n) {
    std::size_t index[V::n];
    block_indices<V>(i0, n, index);
    pole::station_lanes<V> s;
    if (p.kind == point_kind::geodetic) {
      const V lat = gather<V>(p.a, index), lon = gather<V>(p.b, index);
      const V h = p.c != nullptr ? gather<V>(p.c, index) : V::all(0.0);
      // Radians by a product (the pole tide needs no more than the angle's last bit but
      // one), the longitude first less whole turns as the solid tide takes it.
      const vphasor<V> phi = wide::phasor_lanes(lat * V::all(rad_per_deg));
      const vphasor<V> lambda = wide::phasor_lanes(longitude_rest_lanes(lon) * V::all(rad_per_deg));
      const pole::direction_lanes<V> d =
          pole::direction_of_geodetic(phi.s, phi.c, lambda.s, lambda.c, h);
      s = xyz_frame ? pole::station_ecef(d) : pole::station_neu(d, phi.s, phi.c);
      // NaN coordinates and an infinite longitude: NaN, as in the solid tide.
      const auto bad =
          (lat != lat) | (lon != lon) | (h != h) | (abs(lon) == V::all(__builtin_inf()));
      for (int k = 0; k < 3; ++k) {
        s.per_m1[k] = select(bad, V::all(__builtin_nan("")), s.per_m1[k]);
        s.per_m2[k] = select(bad, V::all(__builtin_nan("")), s.per_m2[k]);
      }
    } else {
      const pole::direction_lanes<V> d = pole::direction_of_position(
          gather<V>(p.a, index), gather<V>(p.b, index), gather<V>(p.c, index));
      if (xyz_frame || p.frame_lat_rad == nullptr) {
        s = pole::station_ecef(d);
      } else {
        const vphasor<V> lat = wide::phasor_lanes(gather<V>(p.frame_lat_rad, index));
        s = pole::station_neu(d, lat.s, lat.c);
      }
    }
    const std::size_t lanes = n - i0 < static_cast<std::size_t>(V::n) ? n - i0 : V::n;
    for (int k = 0; k < 3; ++k) {
      double a[V::n], b[V::n];
      s.per_m1[k].store(a);
      s.per_m2[k].store(b);
      for (std::size_t l = 0; l < lanes; ++l) {
        rows[k][i0 + l] = a[l];
        rows[3 + k][i0 + l] = b[l];
      }
    }
  }
}

}  // namespace orvadel::batch::kernel
