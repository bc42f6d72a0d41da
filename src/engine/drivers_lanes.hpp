// The loops of drivers.hpp over one lane type: elements gathered into lanes, the shared
// parts formed once, the results written in order.  Instantiated once per instruction
// set (drivers.cpp, drivers_avx2.cpp).  A block that runs past the end of its list repeats
// its last element in the spare lanes and stores only the real ones; lanes never mix,
// so the spare lanes change nothing.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/drivers.hpp"
#include "phasor_wide.hpp"
#include "pole/pole_tide.hpp"
#include "tide/tide_of.hpp"

namespace orvadel::batch::kernel {

using tide::lanes::instant_at;
using tide::lanes::instant_from_slow;
using tide::lanes::instant_lanes;
using tide::lanes::instant_with_bodies;
using tide::lanes::result_at;
using tide::lanes::slow_lanes;
using tide::lanes::station_from_ecef;
using tide::lanes::station_from_geodetic;
using tide::lanes::station_lanes;
using tide::lanes::tide_lanes;
using time::lanes::centuries_tt;
using time::lanes::tide_time_fast;
using time::lanes::tide_time_lanes;
using wide::gather;
using wide::vphasor;

// The indices of a block of lanes from first, clamped to last - 1.
template <class V>
void block_indices(std::size_t first, std::size_t last, std::size_t* index) noexcept {
  for (int k = 0; k < V::n; ++k) {
    const std::size_t i = first + static_cast<std::size_t>(k);
    index[k] = i < last ? i : last - 1;
  }
}

template <class V>
ORVADEL_LANES_INLINE station_lanes<V> stations_at(const points_view& p, const std::size_t* index,
                                                  bool mean_tide) noexcept {
  const V zero = V::all(0.0);
  if (p.kind == point_kind::geodetic) {
    return station_from_geodetic(gather<V>(p.a, index), gather<V>(p.b, index),
                                 p.c ? gather<V>(p.c, index) : zero, mean_tide);
  }
  vphasor<V> lat{V::all(1.0), zero}, lon{V::all(1.0), zero};
  if (p.frame_lat_rad && p.frame_lon_rad) {
    lat = wide::phasor_lanes(gather<V>(p.frame_lat_rad, index));
    lon = wide::phasor_lanes(gather<V>(p.frame_lon_rad, index));
  }
  return station_from_ecef(gather<V>(p.a, index), gather<V>(p.b, index), gather<V>(p.c, index),
                           lat.s, lat.c, lon.s, lon.c, mean_tide);
}

// The slowly varying terms of lanes at Julian centuries t from the series of their
// spans (one span shared by all lanes, or each lane's own), by Clenshaw's recurrence:
// the same operations in every lane, so the same bits whatever the lanes' width.  The
// terms' recurrences run side by side.
template <int first, int count, int degree, class V, class Coefficient>
ORVADEL_LANES_INLINE void clenshaw_group(V u, Coefficient c, slow_lanes<V>& out) noexcept {
  const V two_u = u + u;
  V b1[count], b2[count];
#pragma GCC unroll 16
  for (int q = 0; q < count; ++q) b1[q] = b2[q] = V::all(0.0);
#pragma GCC unroll 16
  for (int j = degree; j >= 1; --j) {
#pragma GCC unroll 16
    for (int q = 0; q < count; ++q) {
      const V b0 = (c(first + q, j) + two_u * b1[q]) - b2[q];
      b2[q] = b1[q];
      b1[q] = b0;
    }
  }
#pragma GCC unroll 16
  for (int q = 0; q < count; ++q) out.v[first + q] = (c(first + q, 0) + u * b1[q]) - b2[q];
}

// The slowly varying terms of lanes at centuries t (the bodies') and t2 (the step-2
// arguments') from the series of their spans (one span shared by all lanes, or each
// lane's own), by Clenshaw's recurrence: the same operations in every lane, so the same
// bits whatever the lanes' width.  Six terms' recurrences run side by side.
template <class V>
ORVADEL_LANES_INLINE slow_lanes<V> slow_from_spans(const instant_input* t, const std::size_t* index,
                                                   V centuries, V step2_centuries) noexcept {
  static_assert(2 * slow_body_terms == slow_term_count);
  const span_terms* first = t[index[0]].span;
  bool shared = true;
  for (int k = 1; k < V::n; ++k) shared = shared && t[index[k]].span == first;
  slow_lanes<V> out;
  if (shared) {
    const auto c = [&](int q, int j) { return V::all(first->c[q][j]); };
    clenshaw_group<0, slow_body_terms, span_degree>(
        (centuries - V::all(first->mid[0])) * V::all(first->per_half[0]), c, out);
    clenshaw_group<slow_body_terms, slow_body_terms, span_step2_degree>(
        (step2_centuries - V::all(first->mid[1])) * V::all(first->per_half[1]), c, out);
    return out;
  }
  const auto lanes = [&](auto field) {
    return wide::lanes_from<V>([&](int k) { return field(*t[index[k]].span); });
  };
  const auto c = [&](int q, int j) {
    return lanes([q, j](const span_terms& s) { return s.c[q][j]; });
  };
  for (int g = 0; g < 2; ++g) {
    const V mid = lanes([g](const span_terms& s) { return s.mid[g]; });
    const V per_half = lanes([g](const span_terms& s) { return s.per_half[g]; });
    if (g == 0) {
      clenshaw_group<0, slow_body_terms, span_degree>((centuries - mid) * per_half, c, out);
    } else {
      clenshaw_group<slow_body_terms, slow_body_terms, span_step2_degree>(
          (step2_centuries - mid) * per_half, c, out);
    }
  }
  return out;
}

// The exact slowly varying terms at the nodes of a span (make_span), V::n nodes at a
// time: group g's node j at centuries t[g][j], its terms to f[j] (terms 0-5 of group
// 0, 6-11 of group 1).  Each lane performs the one-lane operations, so f has the same
// bits whatever the width.
template <class V>
void span_node_terms(const double (*t)[span_degree + 1], double (*f)[slow_term_count]) noexcept {
  constexpr int n = span_degree + 1;
  for (int g = 0; g < 2; ++g) {
    for (int j0 = 0; j0 < n; j0 += V::n) {
      const V at = wide::lanes_from<V>([&](int k) { return t[g][j0 + k < n ? j0 + k : n - 1]; });
      slow_lanes<V> terms;
      if (g == 0) {
        tide::lanes::slow_bodies_at(at, terms);
      } else {
        tide::lanes::slow_step2_at(at, terms);
      }
      for (int q = g * slow_body_terms; q < (g + 1) * slow_body_terms; ++q) {
        double v[V::n];
        terms.v[q].store(v);
        for (int k = 0; k < V::n && j0 + k < n; ++k) f[j0 + k][q] = v[k];
      }
    }
  }
}

// A span's coefficients from the terms f at its nodes and T_k(u_j) at t[k][j] (make_span),
// V::n terms at a time: c[q][k] = (2 / n) sum_j f[j][q] T_k(u_j), c[q][0] halved, each
// sum in the order of j, as one lane forms it.
template <class V>
void span_coefficients(const double (*f)[slow_term_count], const double (*t)[span_degree + 1],
                       span_terms& out) noexcept {
  constexpr int n = span_degree + 1;
  static_assert(slow_term_count % V::n == 0);
  for (int q0 = 0; q0 < slow_term_count; q0 += V::n) {
    for (int k = 0; k < n; ++k) {
      V sum = V::all(0.0);
      for (int j = 0; j < n; ++j)
        sum = sum + wide::lanes_from<V>([&](int l) { return f[j][q0 + l]; }) * V::all(t[k][j]);
      double c[V::n];
      (sum * V::all(2.0 / n)).store(c);
      for (int l = 0; l < V::n; ++l) out.c[q0 + l][k] = k == 0 ? c[l] * 0.5 : c[l];
    }
  }
}

// A span's series from the centuries of its nodes, at[g][j], and T_k(u_j) at t[k][j].
template <class V>
void span_from_nodes(const double (*at)[span_degree + 1], const double (*t)[span_degree + 1],
                     span_terms& out) noexcept {
  double f[span_degree + 1][slow_term_count];
  span_node_terms<V>(at, f);
  span_coefficients<V>(f, t, out);
}

template <class V>
instant_lanes<V> instants_at(const instant_input* t, const std::size_t* index) noexcept {
  if (t[index[0]].span != nullptr) {
    const V mjd_day =
        wide::lanes_from<V>([&](int k) { return static_cast<double>(t[index[k]].mjd_day); });
    const V day_fraction = wide::lanes_from<V>([&](int k) { return t[index[k]].day_fraction; });
    const tide_time_lanes<V> time = tide_time_fast(mjd_day, day_fraction);
    const V centuries = centuries_tt(mjd_day, day_fraction);
    return instant_from_slow(
        mjd_day, day_fraction, wide::lanes_from<V>([&](int k) { return t[index[k]].leap_seconds; }),
        centuries, time, slow_from_spans<V>(t, index, centuries, time.centuries));
  }
  if (t[index[0]].bodies_given) {
    const auto field = [&](const double(instant_input::*body)[3], int c) {
      return wide::lanes_from<V>([&](int k) { return (t[index[k]].*body)[c]; });
    };
    return instant_with_bodies(
        wide::lanes_from<V>([&](int k) { return static_cast<double>(t[index[k]].mjd_day); }),
        wide::lanes_from<V>([&](int k) { return t[index[k]].day_fraction; }),
        field(&instant_input::sun, 0), field(&instant_input::sun, 1), field(&instant_input::sun, 2),
        field(&instant_input::moon, 0), field(&instant_input::moon, 1),
        field(&instant_input::moon, 2));
  }
  return instant_at(
      wide::lanes_from<V>([&](int k) { return static_cast<double>(t[index[k]].mjd_day); }),
      wide::lanes_from<V>([&](int k) { return t[index[k]].day_fraction; }),
      wide::lanes_from<V>([&](int k) { return t[index[k]].leap_seconds; }));
}

// The pole tide's station (pole/pole_tide.hpp) from the geometry of the solid tide's: the
// geocentric latitude (its sine and cosine) and the longitude, the geodetic latitude of the
// local frame; NaN where `bad`.
template <class V>
ORVADEL_LANES_INLINE pole::station_lanes<V> pole_station_of(V sin_phi, V cos_phi, V sin_lon,
                                                            V cos_lon, V sin_lat, V cos_lat,
                                                            bool xyz_frame,
                                                            typename V::mask bad) noexcept {
  const pole::direction_lanes<V> d{sin_phi, cos_phi, sin_lon, cos_lon};
  pole::station_lanes<V> s =
      xyz_frame ? pole::station_ecef(d) : pole::station_neu(d, sin_lat, cos_lat);
  // NaN coordinates and an infinite longitude: NaN, as in the solid tide.
  for (int k = 0; k < 3; ++k) {
    s.per_m1[k] = select(bad, V::all(__builtin_nan("")), s.per_m1[k]);
    s.per_m2[k] = select(bad, V::all(__builtin_nan("")), s.per_m2[k]);
  }
  return s;
}

// The pole tide's station of the solid tide's station t of the same points.  A geodetic
// point takes its longitude from its frame (e_x = -sin, e_y = cos: the negation is exact),
// an Earth-fixed one the geocentric longitude of its position; the frame's latitude is
// u_z = sin, n_z = cos.  pole_lanes.hpp forms the same bits without the solid tide.
template <class V>
ORVADEL_LANES_INLINE pole::station_lanes<V> pole_station_of_tide(const station_lanes<V>& t,
                                                                 point_kind kind,
                                                                 bool xyz_frame) noexcept {
  const bool geodetic = kind == point_kind::geodetic;
  return pole_station_of(t.sin_phi, t.cos_phi, geodetic ? -t.e_x : t.sin_lon,
                         geodetic ? t.e_y : t.cos_lon, t.u_z, t.n_z, xyz_frame, t.nan_point);
}

// The pole tide's displacement of station s at wobble (m1, m2), m: m1 per_m1 + m2 per_m2.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> pole_at(const pole::station_lanes<V>& s, V m1, V m2) noexcept {
  return {m1 * s.per_m1[0] + m2 * s.per_m2[0], m1 * s.per_m1[1] + m2 * s.per_m2[1],
          m1 * s.per_m1[2] + m2 * s.per_m2[2]};
}

// The pole tide of the lanes' elements when the call forms it with the solid tide: the
// station's part and the lanes' wobbles; station null for the solid tide alone.  The
// element is the solid tide plus the pole tide, the sum the two calls' results give.
template <class V>
struct pole_lanes_of {
  const pole::station_lanes<V>* station;
  V m1, m2;
};

// Of the wobbles w (null: none) of instants index[0..V::n).
template <bool with_pole = true, class V>
ORVADEL_LANES_INLINE pole_lanes_of<V> pole_lanes_at(const pole::station_lanes<V>& station,
                                                    const pole::wobble* w,
                                                    const std::size_t* index) noexcept {
  if (!with_pole || w == nullptr) return {nullptr, V::all(0.0), V::all(0.0)};
  return {&station, wide::lanes_from<V>([&](int k) { return w[index[k]].m1_as; }),
          wide::lanes_from<V>([&](int k) { return w[index[k]].m2_as; })};
}

// The pole tide's station of the solid tide's s when the call takes wobbles.
template <bool with_pole, class V>
ORVADEL_LANES_INLINE pole::station_lanes<V> pole_station_if(const station_lanes<V>& s,
                                                            const pole::wobble* w, point_kind kind,
                                                            const tide_options& o) noexcept {
  if (!with_pole || w == nullptr) return {};
  return pole_station_of_tide(s, kind, o.frame == out_frame::ecef);
}

template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> element_at(const station_lanes<V>& s, const instant_lanes<V>& t,
                                              const tide_options& o,
                                              const pole_lanes_of<V>& p) noexcept {
  tide_lanes<V> r = result_at(s, t, o.frame == out_frame::neu, o.mean_tide);
  if (p.station != nullptr) {
    const tide_lanes<V> d = pole_at(*p.station, p.m1, p.m2);
    r = {r.x + d.x, r.y + d.y, r.z + d.z};
  }
  return r;
}

// The results of the lanes as rows of three.
template <class V>
ORVADEL_LANES_INLINE void store_rows(const station_lanes<V>& s, const instant_lanes<V>& t,
                                     const tide_options& o, const pole_lanes_of<V>& p,
                                     double* rows) noexcept {
  const tide_lanes<V> r = element_at(s, t, o, p);
  double x[V::n], y[V::n], z[V::n];
  r.x.store(x);
  r.y.store(y);
  r.z.store(z);
  for (int k = 0; k < V::n; ++k) {
    rows[3 * k] = x[k];
    rows[3 * k + 1] = y[k];
    rows[3 * k + 2] = z[k];
  }
}

template <class V>
void copy_rows(const double* rows, std::size_t count, double* out) noexcept {
  for (std::size_t i = 0; i < 3 * count; ++i) out[i] = rows[i];
}

// The first n lanes of r to elements `step` doubles apart from `at` on, their components
// `component` doubles apart.
template <class V>
ORVADEL_LANES_INLINE void put_elements(const tide_lanes<V>& r, std::size_t n, double* at,
                                       std::ptrdiff_t step, std::ptrdiff_t component) noexcept {
  double x[V::n], y[V::n], z[V::n];
  r.x.store(x);
  r.y.store(y);
  r.z.store(z);
  for (std::size_t k = 0; k < n; ++k) {
    double* e = at + static_cast<std::ptrdiff_t>(k) * step;
    e[0] = x[k];
    e[component] = y[k];
    e[2 * component] = z[k];
  }
}

// The results of the lanes, n of them, to elements `step` doubles apart from `at` on,
// their components `component` doubles apart.
template <class V>
ORVADEL_LANES_INLINE void store_elements(const station_lanes<V>& s, const instant_lanes<V>& t,
                                         const tide_options& o, const pole_lanes_of<V>& p,
                                         std::size_t n, double* at, std::ptrdiff_t step,
                                         std::ptrdiff_t component) noexcept {
  put_elements(element_at(s, t, o, p), n, at, step, component);
}

// The results of the lanes to separate planes of components, each lane's after the
// last's (elements one double apart), the planes `component` doubles apart.
template <class V>
ORVADEL_LANES_INLINE void store_planes(const station_lanes<V>& s, const instant_lanes<V>& t,
                                       const tide_options& o, const pole_lanes_of<V>& p, double* at,
                                       std::ptrdiff_t component) noexcept {
  const tide_lanes<V> r = element_at(s, t, o, p);
  r.x.store(at);
  r.y.store(at + component);
  r.z.store(at + 2 * component);
}

// count rows of three to elements `step` doubles apart from `at` on, their components
// `component` doubles apart.
inline void put_rows(const double* rows, std::size_t count, double* at, std::ptrdiff_t step,
                     std::ptrdiff_t component) noexcept {
  if (step == 3 && component == 1) {
    for (std::size_t i = 0; i < 3 * count; ++i) at[i] = rows[i];
    return;
  }
  for (std::size_t k = 0; k < count; ++k) {
    double* e = at + static_cast<std::ptrdiff_t>(k) * step;
    e[0] = rows[3 * k];
    e[component] = rows[3 * k + 1];
    e[2 * component] = rows[3 * k + 2];
  }
}

// The instants' terms of a block of lanes each, in scratch (or in memory of its own).
template <class V>
instant_lanes<V>* cache_in(scratch* given, scratch& own) noexcept {
  static_assert(std::is_trivially_copyable_v<instant_lanes<V>>);
  static_assert(alignof(instant_lanes<V>) <= 32);
  scratch* s = given ? given : &own;
  if (s->data() == nullptr && !s->reserve()) return nullptr;
  return static_cast<instant_lanes<V>*>(s->data());
}

// Points [first, last) at count instants, lanes across instants, to a layout other than
// rows of three doubles one after another (time-major ones only when the points are
// fewer than the lanes: outer_across_points takes the others); cache: the instants'
// terms when kept, else NULL.  Apart from the loop over dense rows (and not inlined into it), so
// that the code of that loop stays what it is without the strides.
template <class V, bool with_pole>
__attribute__((noinline)) void outer_strided(const points_view& points, std::size_t first,
                                             std::size_t last, const instant_input* instants,
                                             std::size_t count, const tide_options& o,
                                             const out_layout& out, const instant_lanes<V>* cache,
                                             const pole::wobble* wobbles) noexcept {
  constexpr std::size_t w = V::n;
  const std::size_t blocks = (count + w - 1) / w;
  std::size_t index[w], at_instants[w];
  for (std::size_t i = first; i < last; ++i) {
    for (std::size_t k = 0; k < w; ++k) index[k] = i;
    const station_lanes<V> s = stations_at<V>(points, index, o.mean_tide);
    const pole::station_lanes<V> ps = pole_station_if<with_pole>(s, wobbles, points.kind, o);
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::size_t j = b * w;
      const std::size_t n = count - j < w ? count - j : w;
      double* at = out.at(i - first, j);
      block_indices<V>(j, count, at_instants);
      const pole_lanes_of<V> p = pole_lanes_at<with_pole>(ps, wobbles, at_instants);
      if (cache != nullptr) {
        store_elements(s, cache[b], o, p, n, at, out.instant, out.component);
      } else {
        store_elements(s, instants_at<V>(instants, at_instants), o, p, n, at, out.instant,
                       out.component);
      }
    }
  }
}

// Instants whose terms fit the scratch in lanes of equal values, one instant a block of
// lanes (the scratch holds instant_cache_capacity instants in one lane each).
template <class V>
inline constexpr std::size_t shared_instant_capacity =
    sizeof(instant_lanes<wide::w1>) * instant_cache_capacity / sizeof(instant_lanes<V>);

// Points [first, last) at count instants to a layout whose points lie closer together
// than its instants (time-major: each instant's row of points), lanes across points:
// each block of points is written instant after instant, a run of consecutive points
// along each instant's row, as a grid is.  The instants' terms are formed once in lanes
// of equal values, as many as the scratch holds at a time; the stations once for each
// such run of instants.  Every lane performs the one-lane operations, so each element
// has the bits of every other shape.  False when there is no scratch and none can be had.
template <class V, bool with_pole>
__attribute__((noinline)) bool outer_across_points(const points_view& points, std::size_t first,
                                                   std::size_t last, const instant_input* instants,
                                                   std::size_t count, const tide_options& o,
                                                   const out_layout& out, scratch* given,
                                                   const pole::wobble* wobbles) noexcept {
  constexpr std::size_t w = V::n, capacity = shared_instant_capacity<V>;
  static_assert(capacity >= 1);
  scratch own;
  instant_lanes<V>* shared = cache_in<V>(given, own);
  if (shared == nullptr) return false;
  // A block's results go straight to out where each instant's row is: rows of three, or
  // one run in each plane of components.
  const bool rows = out.component == 1 && out.point == 3, planes = out.point == 1;
  std::size_t index[w];
  for (std::size_t j0 = 0; j0 < count; j0 += capacity) {
    const std::size_t m = count - j0 < capacity ? count - j0 : capacity;
    for (std::size_t j = 0; j < m; ++j) {
      for (std::size_t k = 0; k < w; ++k) index[k] = j0 + j;
      shared[j] = instants_at<V>(instants, index);
    }
    for (std::size_t i = first; i < last; i += w) {
      block_indices<V>(i, last, index);
      const station_lanes<V> s = stations_at<V>(points, index, o.mean_tide);
      const pole::station_lanes<V> ps = pole_station_if<with_pole>(s, wobbles, points.kind, o);
      const std::size_t n = last - i < w ? last - i : w;
      for (std::size_t j = 0; j < m; ++j) {
        double* at = out.at(i - first, j0 + j);
        std::size_t same[w];  // instant j0 + j in every lane
        for (std::size_t k = 0; k < w; ++k) same[k] = j0 + j;
        const pole_lanes_of<V> p = pole_lanes_at<with_pole>(ps, wobbles, same);
        if (rows && n == w) {
          store_rows(s, shared[j], o, p, at);
        } else if (planes && n == w) {
          store_planes(s, shared[j], o, p, at, out.component);
        } else {
          store_elements(s, shared[j], o, p, n, at, out.point, out.component);
        }
      }
    }
  }
  return true;
}

template <class V, bool with_pole>
bool outer_of(const points_view& points, std::size_t first, std::size_t last,
              const instant_input* instants, std::size_t count, const tide_options& o,
              const out_layout& out, scratch* given, const pole::wobble* wobbles) noexcept {
  constexpr std::size_t w = V::n;
  if (first >= last || count == 0) return true;
  // Rows of three doubles one after another: the results go straight to out.
  const bool dense = out.component == 1 && out.instant == 3;
  std::size_t index[w];
  double rows[3 * w];

  if (count < w) {
    // Few instants: lanes across points, the instants' terms kept in lanes of equal
    // values.  A block of points is written whole, row after row.
    instant_lanes<V> shared[w];
    std::size_t same[w][w];  // instant j in every lane
    for (std::size_t j = 0; j < count; ++j) {
      for (std::size_t k = 0; k < w; ++k) same[j][k] = j;
      shared[j] = instants_at<V>(instants, same[j]);
    }
    for (std::size_t i = first; i < last; i += w) {
      block_indices<V>(i, last, index);
      const station_lanes<V> s = stations_at<V>(points, index, o.mean_tide);
      const pole::station_lanes<V> ps = pole_station_if<with_pole>(s, wobbles, points.kind, o);
      const std::size_t n = last - i < w ? last - i : w;
      if (count == 1) {
        // A grid: the block's elements one a point.
        const pole_lanes_of<V> p = pole_lanes_at<with_pole>(ps, wobbles, same[0]);
        if (out.component == 1 && out.point == 3 && n == w) {
          store_rows(s, shared[0], o, p, out.at(i - first, 0));
        } else {
          store_elements(s, shared[0], o, p, n, out.at(i - first, 0), out.point, out.component);
        }
        continue;
      }
      double block[3 * w * w];  // element (k, j) at (k w + j) 3
      for (std::size_t j = 0; j < count; ++j) {
        store_rows(s, shared[j], o, pole_lanes_at<with_pole>(ps, wobbles, same[j]), rows);
        for (std::size_t k = 0; k < n; ++k)
          for (int c = 0; c < 3; ++c) block[(k * w + j) * 3 + c] = rows[3 * k + c];
      }
      for (std::size_t k = 0; k < n; ++k)
        put_rows(block + k * w * 3, count, out.at(i + k - first, 0), out.instant, out.component);
    }
    return true;
  }

  // Time-major layouts of a block of points or more: lanes across points.
  const auto magnitude = [](std::ptrdiff_t v) { return v < 0 ? -v : v; };
  if (!dense && last - first >= w && magnitude(out.point) < magnitude(out.instant)) {
    return outer_across_points<V, with_pole>(points, first, last, instants, count, o, out, given,
                                             wobbles);
  }

  // Lanes across instants; the point's part in lanes of equal values.  The instants'
  // terms are kept when there is more than one point and they fit the scratch.
  const std::size_t blocks = (count + w - 1) / w;
  const bool keep = last - first > 1 && count <= instant_cache_capacity;
  scratch own;
  instant_lanes<V>* cache = nullptr;
  if (keep) {
    cache = cache_in<V>(given, own);
    if (cache == nullptr) return false;
    for (std::size_t b = 0; b < blocks; ++b) {
      block_indices<V>(b * w, count, index);
      cache[b] = instants_at<V>(instants, index);
    }
  }
  if (!dense) {
    outer_strided<V, with_pole>(points, first, last, instants, count, o, out,
                                keep ? cache : nullptr, wobbles);
    return true;
  }
  for (std::size_t i = first; i < last; ++i) {
    for (std::size_t k = 0; k < w; ++k) index[k] = i;
    const station_lanes<V> s = stations_at<V>(points, index, o.mean_tide);
    const pole::station_lanes<V> ps = pole_station_if<with_pole>(s, wobbles, points.kind, o);
    double* row = out.at(i - first, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::size_t j = b * w;
      const std::size_t n = count - j < w ? count - j : w;
      double* dest = n == w ? row + j * 3 : rows;
      block_indices<V>(j, count, index);
      const pole_lanes_of<V> p = pole_lanes_at<with_pole>(ps, wobbles, index);
      if (keep) {
        store_rows(s, cache[b], o, p, dest);
      } else {
        store_rows(s, instants_at<V>(instants, index), o, p, dest);
      }
      if (n < w) copy_rows<V>(rows, n, row + j * 3);
    }
  }
  return true;
}

template <class V, bool with_pole>
void pairwise_of(const points_view& points, const instant_input* instants, std::size_t first,
                 std::size_t last, const tide_options& o, const out_layout& out,
                 const pole::wobble* wobbles) noexcept {
  constexpr std::size_t w = V::n;
  const bool dense = out.component == 1 && out.point == 3;
  std::size_t index[w];
  double rows[3 * w];
  for (std::size_t i = first; i < last; i += w) {
    block_indices<V>(i, last, index);
    const station_lanes<V> s = stations_at<V>(points, index, o.mean_tide);
    const pole::station_lanes<V> ps = pole_station_if<with_pole>(s, wobbles, points.kind, o);
    const pole_lanes_of<V> p = pole_lanes_at<with_pole>(ps, wobbles, index);
    const std::size_t n = last - i < w ? last - i : w;
    double* dest = out.at(i - first, 0);
    if (!dense) {
      store_elements(s, instants_at<V>(instants, index), o, p, n, dest, out.point, out.component);
      continue;
    }
    store_rows(s, instants_at<V>(instants, index), o, p, n == w ? dest : rows);
    if (n < w) copy_rows<V>(rows, n, dest);
  }
}

// The loops with the pole tide added where wobbles are given, else the solid tide alone:
// each compiled twice, so that the solid tide's loops carry nothing of the pole tide.
template <class V>
bool outer(const points_view& points, std::size_t first, std::size_t last,
           const instant_input* instants, std::size_t count, const tide_options& o,
           const out_layout& out, scratch* given, const pole::wobble* wobbles) noexcept {
  return wobbles != nullptr
             ? outer_of<V, true>(points, first, last, instants, count, o, out, given, wobbles)
             : outer_of<V, false>(points, first, last, instants, count, o, out, given, nullptr);
}

template <class V>
void pairwise(const points_view& points, const instant_input* instants, std::size_t first,
              std::size_t last, const tide_options& o, const out_layout& out,
              const pole::wobble* wobbles) noexcept {
  if (wobbles != nullptr) {
    pairwise_of<V, true>(points, instants, first, last, o, out, wobbles);
  } else {
    pairwise_of<V, false>(points, instants, first, last, o, out, nullptr);
  }
}

}  // namespace orvadel::batch::kernel
