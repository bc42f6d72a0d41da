#include "engine/batch.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "engine/team.hpp"
#include "ephemeris/bodies.hpp"
#include "geodesy/geodetic.hpp"
#include "series/station_tide.hpp"

namespace orvadel::engine {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Costs in units of one station at one instant (station_tide, about 0.1 us on the
// optimised build): the terms of an instant (Sun, Moon, step-2 sums) take about four, a
// station about two, the Sun and the Moon alone three.  A thread is worth starting for
// some 2000 units (about 0.2 ms), well above what starting and joining it costs.
constexpr double instant_cost = 4.0;
constexpr double station_cost = 2.0;
constexpr double sun_moon_cost = 3.0;
constexpr double min_work_per_thread = 2000.0;
constexpr unsigned max_threads = 256;
// Instants a member forms per block of an outer call.
constexpr std::size_t instants_per_member = 128;

struct instant_slot {
  series::instant instant;
  bool nan;
};

instant_slot slot_at(const gps_time& t) noexcept {
  instant_slot s{};
  s.nan = t.nan;
  if (!t.nan) s.instant = series::instant_at(t.mjd_day, t.day_fraction, t.gps_minus_utc_s);
  return s;
}

void store(double* dst, const vec3& v) noexcept {
  dst[0] = v[0];
  dst[1] = v[1];
  dst[2] = v[2];
}

// One element: the tide of the point at the instant, in the frame and tide system asked.
void element(double* dst, const settings& s, const point_station& p,
             const instant_slot& t) noexcept {
  if (p.nan || t.nan) {
    store(dst, {nan, nan, nan});
    return;
  }
  const series::displacement d = series::station_tide(p.station, t.instant);
  if (!s.mean_tide) {
    store(dst, s.xyz_frame ? d.ecef : d.neu);
    return;
  }
  const vec3 e{d.ecef[0] - p.permanent_ecef[0], d.ecef[1] - p.permanent_ecef[1],
               d.ecef[2] - p.permanent_ecef[2]};
  store(dst, s.xyz_frame ? e : geodesy::ecef_to_local(p.station.frame, e));
}

}  // namespace

unsigned threads_for(unsigned allowed, double work_units) noexcept {
  const double by_work = std::max(1.0, work_units / min_work_per_thread);
  const double n = std::min({static_cast<double>(allowed), by_work, double{max_threads}});
  return static_cast<unsigned>(n);
}

std::size_t instants_per_block(unsigned threads) noexcept {
  return instants_per_member * threads;
}

outcome tide_outer(const settings& s, const point_reader& points, const instant_reader& instants,
                   double* out) {
  const std::size_t n_points = points.count(), n_instants = instants.count();
  outcome o;
  for (std::size_t i = 0; i < n_points; ++i) {
    if (!points.check(i, static_cast<std::int64_t>(i), "point", o)) return o;
  }
  for (std::size_t k = 0; k < n_instants; ++k) {
    if (!instants.check(k, static_cast<std::int64_t>(k), "instant", o)) return o;
  }
  if (n_points == 0 || n_instants == 0) return o;

  const double work = static_cast<double>(n_points) * static_cast<double>(n_instants) +
                      instant_cost * static_cast<double>(n_instants) +
                      station_cost * static_cast<double>(n_points);
  const unsigned wanted = threads_for(s.threads, work);
  // Scratch: every station, and the terms of two blocks of instants (one being used
  // while the next is formed).  The team may come out smaller than wanted; the block
  // size stays, which only changes how the work is cut.
  // Left unfilled here: the members form the stations, each its share, so that the
  // memory is first touched by the thread that fills it.
  const std::unique_ptr<point_station[]> stations(new point_station[n_points]);
  const std::size_t block = std::min(instants_per_block(wanted), n_instants);
  std::vector<instant_slot> slots(2 * block);

  run_team(wanted, [&](team& t, unsigned rank) {
    const share sp = t.share_of(rank, n_points);
    for (std::size_t i = sp.begin; i < sp.end; ++i) stations[i] = points.station(i);
    std::size_t buffer = 0;
    for (std::size_t first = 0; first < n_instants; first += block, buffer ^= 1) {
      const std::size_t nb = std::min(block, n_instants - first);
      instant_slot* terms = slots.data() + buffer * block;
      const share si = t.share_of(rank, nb);
      for (std::size_t j = si.begin; j < si.end; ++j) terms[j] = slot_at(instants.time(first + j));
      // Every station and every term of this block formed; the other buffer's block has
      // been finished by all, so the next round may overwrite it.
      t.barrier();
      const share se = t.share_of(rank, n_points * nb);
      std::size_t i = se.begin / nb, j = se.begin % nb;
      for (std::size_t e = se.begin; e < se.end; ++e) {
        element(out + (i * n_instants + first + j) * 3, s, stations[i], terms[j]);
        if (++j == nb) {
          j = 0;
          ++i;
        }
      }
    }
  });
  return o;
}

outcome tide_pairwise(const settings& s, const point_reader& points,
                      const instant_reader& instants, double* out) {
  const std::size_t n = points.count();
  outcome o;
  for (std::size_t k = 0; k < n; ++k) {
    const auto index = static_cast<std::int64_t>(k);
    if (!points.check(k, index, "pair", o) || !instants.check(k, index, "pair", o)) return o;
  }
  if (n == 0) return o;
  const double work = (1.0 + instant_cost + station_cost) * static_cast<double>(n);
  run_team(threads_for(s.threads, work), [&](team& t, unsigned rank) {
    const share sk = t.share_of(rank, n);
    for (std::size_t k = sk.begin; k < sk.end; ++k) {
      element(out + 3 * k, s, points.station(k), slot_at(instants.time(k)));
    }
  });
  return o;
}

outcome sun_moon(const settings& s, const instant_reader& instants, double* sun, double* moon) {
  const std::size_t n = instants.count();
  outcome o;
  for (std::size_t k = 0; k < n; ++k) {
    if (!instants.check(k, static_cast<std::int64_t>(k), "instant", o)) return o;
  }
  if (n == 0 || (sun == nullptr && moon == nullptr)) return o;
  run_team(threads_for(s.threads, sun_moon_cost * static_cast<double>(n)),
           [&](team& t, unsigned rank) {
             const share sk = t.share_of(rank, n);
             for (std::size_t k = sk.begin; k < sk.end; ++k) {
               const gps_time g = instants.time(k);
               ephemeris::sun_and_moon b{{nan, nan, nan}, {nan, nan, nan}};
               if (!g.nan) b = ephemeris::sun_and_moon_ecef(g.mjd_day, g.day_fraction, g.gps_minus_utc_s);
               if (sun != nullptr) store(sun + 3 * k, b.sun);
               if (moon != nullptr) store(moon + 3 * k, b.moon);
             }
           });
  return o;
}

outcome gps_minus_utc(const settings&, const instant_reader& instants, double* out) {
  const std::size_t n = instants.count();
  outcome o;
  for (std::size_t k = 0; k < n; ++k) {
    if (!instants.check(k, static_cast<std::int64_t>(k), "instant", o)) return o;
  }
  // A table look-up an instant: never worth a thread.
  for (std::size_t k = 0; k < n; ++k) {
    const gps_time g = instants.time(k);
    out[k] = g.nan ? nan : g.gps_minus_utc_s;
  }
  return o;
}

}  // namespace orvadel::engine
