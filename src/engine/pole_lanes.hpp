// The pole tide alone of blocks of points in vector lanes (pole/pole_tide.hpp): each
// point's two vectors in the call's frame, then each element's displacement, written or
// added to what is there.  The station's direction is the geometry that the solid tide's
// station forms (tide/station_lanes.hpp), by the same operations, so that the kernels that
// form both components at once take it from the solid tide's station
// (pole_station_of_tide, drivers_lanes.hpp) with the same bits.  Instantiated per instruction set
// (drivers.cpp, drivers_avx2.cpp); the same bits at every width.
#pragma once

#include <cstddef>

#include "engine/drivers.hpp"
#include "engine/drivers_lanes.hpp"
#include "geodesy/geodetic_lanes.hpp"
#include "pole/pole_tide.hpp"

namespace orvadel::batch::kernel {

// Points a block of lanes at a time are taken in runs of this many (a multiple of every
// width): the station's long chain of dependent operations (a division, the sine and
// cosine, two square roots and two more divisions) is cut in two stages, each done for
// the whole run before the next, so that the processor overlaps the blocks of a stage.
inline constexpr std::size_t pole_run = 64;

// The sines and cosines of the geodetic latitude and longitude of a run's points, as
// stations_at (drivers_lanes.hpp) forms them, a block of lanes at a time.
struct pole_run_phasors {
  alignas(32) double lat_s[pole_run], lat_c[pole_run], lon_s[pole_run], lon_c[pole_run];
};

// The pole tide's stations of a block of points (index[0..V::n), the block's first at
// `at` in the run r of their phasors) by the operations of stations_at, without the parts
// of the solid tide's station it does not take.
template <class V>
ORVADEL_LANES_INLINE pole::station_lanes<V> pole_station_at(const points_view& p,
                                                            const std::size_t* index,
                                                            const pole_run_phasors& r,
                                                            std::size_t at,
                                                            bool xyz_frame) noexcept {
  namespace g = geodesy::lanes;
  const V zero = V::all(0.0);
  if (p.kind == point_kind::geodetic) {
    const V lat = gather<V>(p.a, index), lon = gather<V>(p.b, index);
    const V h = p.c ? gather<V>(p.c, index) : zero;
    const vphasor<V> phi{V::load(r.lat_c + at), V::load(r.lat_s + at)};
    const vphasor<V> lambda{V::load(r.lon_c + at), V::load(r.lon_s + at)};
    const g::vector_lanes<V> x = g::ecef_of_geodetic(phi, lambda, h);
    const g::geocentric_lanes<V> c = g::geocentric_of(x.x, x.y, x.z);
    const auto bad = (lat != lat) | (lon != lon) | (h != h) | (abs(lon) == V::all(__builtin_inf()));
    return pole_station_of(c.sin_phi, c.cos_phi, lambda.s, lambda.c, phi.s, phi.c, xyz_frame, bad);
  }
  const V x = gather<V>(p.a, index), y = gather<V>(p.b, index), z = gather<V>(p.c, index);
  vphasor<V> lat{V::all(1.0), zero};
  if (p.frame_lat_rad && p.frame_lon_rad)
    lat = wide::phasor_lanes(gather<V>(p.frame_lat_rad, index));
  const g::geocentric_lanes<V> c = g::geocentric_of(x, y, z);
  return pole_station_of(c.sin_phi, c.cos_phi, c.sin_lon, c.cos_lon, lat.s, lat.c, xyz_frame,
                         (x != x) | (y != y) | (z != z));
}

// The phasors of geodetic points [first, first + m) of [0, n) (m at most pole_run) into r.
template <class V>
void pole_run_phasors_of(const points_view& p, std::size_t first, std::size_t m, std::size_t n,
                         pole_run_phasors& r) noexcept {
  std::size_t index[V::n];
  for (std::size_t b = 0; b < m; b += V::n) {
    block_indices<V>(first + b, n, index);
    const geodesy::lanes::geodetic_phasors<V> g =
        geodesy::lanes::phasors_of_degrees(gather<V>(p.a, index), gather<V>(p.b, index));
    g.lat.s.store(r.lat_s + b);
    g.lat.c.store(r.lat_c + b);
    g.lon.s.store(r.lon_s + b);
    g.lon.c.store(r.lon_c + b);
  }
}

// f(s, first, k, index) for each block of lanes of points [0, n): its pole-tide station
// s, its first point, its count k of points and the indices of its lanes.
template <class V, class F>
ORVADEL_LANES_INLINE void for_pole_blocks(const points_view& p, std::size_t n, bool xyz_frame,
                                          F&& f) noexcept {
  constexpr std::size_t lanes = V::n;
  static_assert(pole_run % lanes == 0);
  std::size_t index[lanes];
  pole_run_phasors r;
  for (std::size_t r0 = 0; r0 < n; r0 += pole_run) {
    const std::size_t m = n - r0 < pole_run ? n - r0 : pole_run;
    if (p.kind == point_kind::geodetic) pole_run_phasors_of<V>(p, r0, m, n, r);
    for (std::size_t b = 0; b < m; b += lanes) {
      block_indices<V>(r0 + b, n, index);
      f(pole_station_at<V>(p, index, r, b, xyz_frame), r0 + b, m - b < lanes ? m - b : lanes,
        static_cast<const std::size_t*>(index));
    }
  }
}

// Points [0, n) at wobbles w[0, count), lanes across points: element (i, j) at
// out.at(i, j).
template <class V>
void pole_outer(const points_view& p, std::size_t n, const pole::wobble* w, std::size_t count,
                bool xyz_frame, const out_layout& out) noexcept {
  for_pole_blocks<V>(
      p, n, xyz_frame,
      [&](const pole::station_lanes<V>& s, std::size_t first, std::size_t k, const std::size_t*) {
        for (std::size_t j = 0; j < count; ++j) {
          put_elements(pole_at(s, V::all(w[j].m1_as), V::all(w[j].m2_as)), k, out.at(first, j),
                       out.point, out.component);
        }
      });
}

// Point i at wobble w[i] for i in [0, n), to out (the layout's point stride between pairs).
template <class V>
void pole_pairwise(const points_view& p, const pole::wobble* w, std::size_t n, bool xyz_frame,
                   const out_layout& out) noexcept {
  for_pole_blocks<V>(p, n, xyz_frame,
                     [&](const pole::station_lanes<V>& s, std::size_t first, std::size_t k,
                         const std::size_t* index) {
                       const pole_lanes_of<V> l = pole_lanes_at(s, w, index);
                       put_elements(pole_at(s, l.m1, l.m2), k, out.at(first, 0), out.point,
                                    out.component);
                     });
}

}  // namespace orvadel::batch::kernel
