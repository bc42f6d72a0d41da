/*
 * Computes the displacement of stations from their coefficients, either for every point at every
 * instant or for point k at instant k. Both forms check the inputs first when asked and return at
 * the first fault before anything is written. They then share the work among a team: a station's
 * terms and frame depend on the point alone and phasors on the instants alone, and the two meet in
 * ld::displacement. Its up, west and south go through put, which turns them into the output's
 * components and writes or adds them. Buffers are sized by the calling thread and reused
 * throughout a call.
 */
#include "engine/ocean.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/batch.hpp"
#include "engine/team.hpp"
#include "geodesy/geodetic.hpp"
#include "loading/model.hpp"

namespace orvadel::engine {

namespace {

namespace ld = orvadel::loading;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double radians_per_degree = 3.14159265358979323846 / 180.0;

// Costs in the units of batch.cpp (one station at one instant of the solid tide, about
// 10 ns): a station at an instant about 25, an instant's phasors about 80, a station's
// terms about 600.
constexpr double element_cost = 25.0;
constexpr double instant_cost = 80.0;
constexpr double station_cost = 600.0;

// Stations whose terms (16 kB each) a call holds at once, and the instants a member
// forms the phasors of at once (some 350 kB, within a second-level cache), for as many
// stations as an item of work has.
constexpr std::size_t stations_per_group = 4096;
constexpr std::size_t blocks_per_segment = 16;
// A whole number of blocks, so only the last block of a call can be partly filled.
constexpr std::size_t instants_per_segment = blocks_per_segment * ld::block_lanes;
constexpr std::size_t stations_per_item = 256;

// How a point's up, west and south become the output's three components.
struct station_frame {
  bool nan;  // a NaN coordinate: NaN in every element
  geodesy::local_frame f;
};

// The frame starts as a filler that put does not read when a coordinate is NaN or the output is
// north, east, up; the sines and cosines are worked out only for Earth-fixed output.
station_frame frame_of(const settings& s, const point_reader& points, std::size_t k) noexcept {
  double a, b, c;
  points.read(k, k + 1, &a, &b, &c);
  station_frame sf{a != a || b != b || c != c, {0.0, 1.0, 0.0, 1.0}};
  if (sf.nan || !s.xyz_frame) return sf;
  double lat, lon;
  // The rotation needs geodetic latitude and longitude, so x, y, z are converted first; a geodetic
  // point's height plays no part.
  if (points.xyz()) {
    const geodesy::geodetic_point g = geodesy::ecef_to_geodetic({a, b, c});
    lat = g.lat_rad;
    lon = g.lon_rad;
  } else {
    lat = a * radians_per_degree;
    lon = b * radians_per_degree;
  }
  sf.f = geodesy::make_local_frame(lat, lon);
  return sf;
}

// One element: north = -south, east = -west, then Earth-fixed when asked.
void put(const settings& s, const station_frame& sf, double up, double west, double south,
         double* at, std::ptrdiff_t stride, bool add) noexcept {
  double v[3];
  if (sf.nan) {
    v[0] = v[1] = v[2] = nan;
  } else {
    // The kernels give west and south as positive: a west of 0.002 and a south of -0.003 become an
    // east of -0.002 and a north of 0.003.
    const double n = -south, e = -west, u = up;
    if (s.xyz_frame) {
      const geodesy::local_frame& f = sf.f;
      // The rows of the rotation from north, east, up to x, y, z. At latitude 0 and longitude 0
      // they reduce to x = u, y = e, z = n.
      v[0] = (-(f.sin_lat * f.cos_lon * n) - f.sin_lon * e) + f.cos_lat * f.cos_lon * u;
      v[1] = (-(f.sin_lat * f.sin_lon * n) + f.cos_lon * e) + f.cos_lat * f.sin_lon * u;
      v[2] = f.cos_lat * n + f.sin_lat * u;
    } else {
      v[0] = n;
      v[1] = e;
      v[2] = u;
    }
  }
  for (int k = 0; k < 3; ++k) {
    // The stride counts doubles, not bytes. When adding, a NaN on either side makes the sum NaN,
    // so an earlier component's NaN survives.
    double& d = at[k * stride];
    d = add ? d + v[k] : v[k];
  }
}

// The UTC day and fraction of an instant (NaN fraction for a NaN instant): its GPS day
// and fraction less GPS - UTC.
void utc_of(const instant_reader& instants, std::size_t k, std::int32_t& mjd,
            double& fraction) noexcept {
  const gps_time g = instants.time(k);
  mjd = g.mjd_day;
  // The day stays the GPS day and the fraction is not carried, so it may fall below 0: just after
  // GPS midnight, at 0.0001 of a day with GPS - UTC of 18 s, it is about -0.000108.
  fraction = g.nan ? nan : g.day_fraction - g.gps_minus_utc_s / 86400.0;
}

// The phasors of instants [first, first + n), n up to instants_per_segment, into blocks.
void form_segment(const instant_reader& instants, std::size_t first, std::size_t n,
                  ld::phasor_block* blocks) noexcept {
  for (std::size_t b = 0; b * ld::block_lanes < n; ++b) {
    std::int32_t mjd[ld::block_lanes];
    double fraction[ld::block_lanes];
    // The last block takes what is left: with four lanes, 10 instants fill blocks of 4, 4 and 2.
    // The day and fraction of the unused lanes stay unset, which is why form_phasors is told the
    // number.
    const int lanes =
        static_cast<int>(std::min<std::size_t>(ld::block_lanes, n - b * ld::block_lanes));
    for (int l = 0; l < lanes; ++l)
      utc_of(instants, first + b * ld::block_lanes + l, mjd[l], fraction[l]);
    ld::form_phasors(mjd, fraction, lanes, blocks[b]);
  }
}

// Points, then instants, against the domain; the warnings of the instants into o.
bool check_outer(const point_reader& points, const instant_reader& instants, outcome& o) noexcept {
  for (std::size_t k = 0; k < points.count(); ++k) {
    double a, b, c;
    points.read(k, k + 1, &a, &b, &c);
    if (!points.check(a, b, c, static_cast<std::int64_t>(k), "point", o)) return false;
  }
  // Kept across the loop, so that successive instants of one day look up its quiet range once.
  quiet_day q;
  for (std::size_t k = 0; k < instants.count(); ++k) {
    if (!instants.check(k, static_cast<std::int64_t>(k), "instant", o, q)) return false;
  }
  return true;
}

}  // namespace

outcome check_ocean_coefficients(const double* coefficients, std::size_t count,
                                 std::size_t points) noexcept {
  // The counts are compared before the pointer is looked at, so a NULL array passes when there are
  // no points.
  if (count != points) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "ocean_loading.count %zu and the points' count %zu differ: one station per "
                   "point",
                   count, points);
  }
  if (count > 0 && coefficients == nullptr)
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "ocean_loading.coefficients is NULL");
  for (std::size_t i = 0; i < count; ++i) {
    const double* c = coefficients + i * ld::coefficient_count;
    const int k = ld::first_unsound_coefficient(c);
    if (k >= 0) {
      // The first 33 numbers are amplitudes and the rest phases, laid out row by row: with 11
      // constituents, coefficient 35 is row 3, column 2, a phase.
      const bool amplitude = k < 33;
      return failure(ORVADEL_ERROR_ARGUMENT, static_cast<std::int64_t>(i),
                     "ocean_loading: station %zu, %s of %s (coefficient %d) is %.17g, outside %s",
                     i, ld::blq_row_names[k / ld::blq_constituent_count],
                     ld::blq_column_names[k % ld::blq_constituent_count], k, c[k],
                     amplitude ? "[0, 1] m" : "[-360, 360] degrees");
    }
  }
  return {};
}

outcome ocean_outer(const settings& s, const double* coefficients, const point_reader& points,
                    const instant_reader& instants, const batch::out_layout& out, bool add,
                    bool check) {
  outcome o;
  // After a passed check, o carries the instants' warnings through to the final return.
  if (check && !check_outer(points, instants, o)) return o;
  const std::size_t n_points = points.count(), n_instants = instants.count();
  if (n_points == 0 || n_instants == 0) return o;
  // The terms and frames are indexed from the start of the group, and each group overwrites those
  // of the one before.
  const std::size_t group = std::min(n_points, stations_per_group);
  std::vector<ld::station_terms> terms(group);
  std::vector<station_frame> frames(group);
  const std::size_t segments = (n_instants + instants_per_segment - 1) / instants_per_segment;
  // Each item forms its segment's phasors anew, so the instants' cost counts once per item of
  // stations: 600 points make 3 items per segment.
  const double work =
      element_cost * static_cast<double>(n_points) * static_cast<double>(n_instants) +
      instant_cost * static_cast<double>(n_instants) *
          static_cast<double>((n_points + stations_per_item - 1) / stations_per_item) +
      station_cost * static_cast<double>(n_points);
  const unsigned wanted = threads_for(s.threads, work);
  // Each member's phasors of a segment of instants.
  std::vector<std::unique_ptr<ld::phasor_block[]>> room(wanted);
  // One set of blocks per rank, so members never share phasors while they write them.
  for (auto& r : room) r.reset(new ld::phasor_block[blocks_per_segment]);
  for (std::size_t g0 = 0; g0 < n_points; g0 += group) {
    const std::size_t g1 = std::min(n_points, g0 + group), ng = g1 - g0;
    // Chunks of 1 to 16 stations, about four per member or more: 100 stations among 4 members go 7
    // at a time.
    chunks forming(ng, std::max<std::size_t>(1, std::min<std::size_t>(16, ng / (4 * wanted) + 1)));
    const std::size_t items_per_segment = (ng + stations_per_item - 1) / stations_per_item;
    const std::size_t items = segments * items_per_segment;
    std::atomic<std::size_t> next{0};
    run_team(wanted, [&](unsigned rank) {
      share c;
      while (forming.take(c)) {
        for (std::size_t k = c.begin; k < c.end; ++k) {
          ld::form_station_terms(coefficients + (g0 + k) * ld::coefficient_count, terms[k]);
          frames[k] = frame_of(s, points, g0 + k);
        }
        forming.finish(c);
      }
      // An item may use terms that another member formed, so no member goes on before every chunk
      // is finished; each chunk taken must therefore be reported by finish.
      forming.wait_all();
      ld::phasor_block* blocks = room[rank].get();
      // The counter only hands out item numbers, so relaxed order is enough; that the terms are
      // visible to all members rests on wait_all.
      for (std::size_t m; (m = next.fetch_add(1, std::memory_order_relaxed)) < items;) {
        // Parts vary fastest: with 600 stations in the group, item 7 is segment 2, part 1,
        // stations 256 to 511.
        const std::size_t seg = m / items_per_segment, part = m % items_per_segment;
        const std::size_t j0 = seg * instants_per_segment;
        const std::size_t nj = std::min(instants_per_segment, n_instants - j0);
        form_segment(instants, j0, nj, blocks);
        const std::size_t p0 = part * stations_per_item, p1 = std::min(ng, p0 + stations_per_item);
        for (std::size_t i = p0; i < p1; ++i) {
          for (std::size_t b = 0; b * ld::block_lanes < nj; ++b) {
            double d[3][ld::block_lanes];
            ld::displacement(terms[i], blocks[b], d);
            // displacement is given no number of lanes, so those past the last instant are dropped
            // here.
            const std::size_t lanes =
                std::min<std::size_t>(ld::block_lanes, nj - b * ld::block_lanes);
            for (std::size_t l = 0; l < lanes; ++l) {
              // An element belongs to exactly one item, so members write, or read and add, without
              // a lock.
              put(s, frames[i], d[0][l], d[1][l], d[2][l],
                  out.at(g0 + i, j0 + b * ld::block_lanes + l), out.component, add);
            }
          }
        }
      }
    });
  }
  return o;
}

outcome ocean_pairwise(const settings& s, const double* coefficients, const point_reader& points,
                       const instant_reader& instants, const batch::out_layout& out, bool add,
                       bool check) {
  outcome o;
  // The points' count governs the loops: the instants and the coefficients must hold at least as
  // many.
  const std::size_t n = points.count();
  if (check) {
    quiet_day q;
    for (std::size_t k = 0; k < n; ++k) {
      double a, b, c;
      points.read(k, k + 1, &a, &b, &c);
      const auto index = static_cast<std::int64_t>(k);
      // Point and instant are checked pair by pair, so the lowest pair at fault is reported, and
      // its point before its instant.
      if (!points.check(a, b, c, index, "pair", o) || !instants.check(k, index, "pair", o, q))
        return o;
    }
  }
  if (n == 0) return o;
  // Every pair is costed as a station of its own, 705 units, though runs of equal coefficients
  // take less.
  const unsigned wanted =
      threads_for(s.threads, (element_cost + instant_cost + station_cost) * static_cast<double>(n));
  // Pairs in chunks; within a chunk, a run of pairs of the same coefficients shares the
  // station's terms, and its instants go through the kernels four at a time.
  chunks parts(n, std::max<std::size_t>(64, std::min<std::size_t>(4096, n / (8 * wanted) + 1)));
  std::vector<std::unique_ptr<ld::station_terms>> room(wanted);
  for (auto& r : room) r.reset(new ld::station_terms);
  run_team(wanted, [&](unsigned rank) {
    ld::station_terms& terms = *room[rank];
    share c;
    while (parts.take(c)) {
      for (std::size_t k0 = c.begin, k1; k0 < c.end; k0 = k1) {
        const double* coef = coefficients + k0 * ld::coefficient_count;
        k1 = k0 + 1;
        // The comparison is of bytes, so 0.0 and -0.0 end a run; that only costs forming the terms
        // again. A run also stops at the chunk's end.
        while (k1 < c.end && std::memcmp(coef, coefficients + k1 * ld::coefficient_count,
                                         sizeof(double) * ld::coefficient_count) == 0)
          ++k1;
        ld::form_station_terms(coef, terms);
        for (std::size_t b0 = k0; b0 < k1; b0 += ld::block_lanes) {
          const int lanes = static_cast<int>(std::min<std::size_t>(ld::block_lanes, k1 - b0));
          std::int32_t mjd[ld::block_lanes];
          double fraction[ld::block_lanes];
          for (int l = 0; l < lanes; ++l) utc_of(instants, b0 + l, mjd[l], fraction[l]);
          ld::phasor_block block;
          ld::form_phasors(mjd, fraction, lanes, block);
          double d[3][ld::block_lanes];
          ld::displacement(terms, block, d);
          for (int l = 0; l < lanes; ++l) {
            // The frame is taken for each pair, not for the run: equal coefficients do not imply
            // equal coordinates.
            put(s, frame_of(s, points, b0 + l), d[0][l], d[1][l], d[2][l], out.at(b0 + l, 0),
                out.component, add);
          }
        }
      }
      parts.finish(c);
    }
  });
  return o;
}

}  // namespace orvadel::engine
