#include "engine/batch.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "engine/drivers.hpp"
#include "engine/team.hpp"
#include "ephemeris/bodies.hpp"
#include "ephemeris/precise.hpp"
#include "ephemeris/sidereal.hpp"
#include "geodesy/geodetic.hpp"
#include "series/station_tide.hpp"

namespace orvadel::engine {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Costs in units of one station at one instant in the batch kernels (about 10 ns on the
// optimised build with four lanes): the terms of an instant (Sun, Moon, step-2 sums) take
// about nine, a station about two, the Sun and the Moon alone (one at a time) twenty.  A
// thread is worth starting for some 20000 units (about 0.2 ms), well above what
// starting and joining it costs.
constexpr double instant_cost = 9.0;
constexpr double station_cost = 2.0;
constexpr double sun_moon_cost = 20.0;
// Splitting a count from 1970 into its day and seconds: a few operations.
constexpr double count_cost = 0.2;
// The precise Sun and Moon (ERFA's Earth orbit, Moon and IAU 2006/2000A Earth
// orientation) take about 75 us an instant, some 7500 units, in place of the series'.
constexpr double precise_bodies_cost = 7500.0;
constexpr double min_work_per_thread = 20000.0;
constexpr unsigned max_threads = 256;

// The Sun and the Moon of an instant from the ephemeris the settings name.  The precise
// bodies take UT1 as UTC + dut1, UTC being the GPS time less the same GPS - UTC that the
// series' sidereal angle takes.
ephemeris::sun_and_moon bodies_at(const settings& s, const gps_time& t) noexcept {
  if (s.precise) {
    return ephemeris::precise_sun_and_moon_ecef(
        ephemeris::precise_instant_of_gps(t.mjd_day, t.day_fraction, t.gps_minus_utc_s, s.dut1));
  }
  return ephemeris::sun_and_moon_ecef(t.mjd_day, t.day_fraction, t.gps_minus_utc_s);
}

// The cost of the bodies an instant, in units of one station at one instant.
double bodies_cost(const settings& s) noexcept { return s.precise ? precise_bodies_cost : 0.0; }

void store(double* dst, const vec3& v) noexcept {
  dst[0] = v[0];
  dst[1] = v[1];
  dst[2] = v[2];
}

// The lanes the batch kernels take: the fastest that this build and processor offer,
// unless ORVADEL_ISA names another available one (scalar, sse2, avx2), which the tests
// use to hold every path to the same bits.  The environment is read once, by the first
// call that takes lanes, and the choice kept for the life of the process.  It is
// installed without a lock, as the default leap-second table is: calls racing at the
// start may each read the environment, and all take the one choice installed first;
// a fork at any moment leaves nothing half made.
std::atomic<int> the_lanes{-1};  // a batch::isa once chosen

batch::isa lanes_of_call() noexcept {
  const int kept = the_lanes.load(std::memory_order_relaxed);
  if (kept >= 0) return static_cast<batch::isa>(kept);
  const auto named = batch::isa_named(std::getenv("ORVADEL_ISA"));
  int chosen = static_cast<int>(named && batch::isa_available(*named) ? *named : batch::best_isa());
  int unset = -1;
  if (!the_lanes.compare_exchange_strong(unset, chosen, std::memory_order_relaxed)) chosen = unset;
  return static_cast<batch::isa>(chosen);
}

batch::tide_options options_of(const settings& s) noexcept {
  return {s.xyz_frame ? batch::out_frame::ecef : batch::out_frame::neu, s.mean_tide};
}

// Points handed to the kernels a chunk at a time: Earth-fixed points bring the geodetic
// latitude and longitude that orient their local frame, formed for the chunk.
constexpr std::size_t points_per_chunk = 1024;

// The instants a member holds the terms and spans of at once: a fill.  Their spans,
// some 0.9 kB each, then stay within the processor's second-level cache beside the
// instants' terms.
constexpr std::size_t instants_per_fill = 256;
static_assert(instants_per_fill <= batch::instant_cache_capacity);

// An instant as the kernels take it; with the precise ephemeris, with its Sun and Moon
// (the kernels form the series' own in lanes).
// known, when not null, holds the instant's precise bodies, formed once for the call.
batch::instant_input input_of(const settings& s, const gps_time& t,
                              const ephemeris::sun_and_moon* known) noexcept {
  batch::instant_input in{t.mjd_day, t.nan ? nan : t.day_fraction, t.nan ? nan : t.gps_minus_utc_s};
  if (s.precise) {
    in.bodies_given = true;
    if (!t.nan) {
      const ephemeris::sun_and_moon b = known != nullptr ? *known : bodies_at(s, t);
      for (int k = 0; k < 3; ++k) {
        in.sun[k] = b.sun[k];
        in.moon[k] = b.moon[k];
      }
    }
  }
  return in;
}

// The spans of a quarter of a GPS day that a member's instants fall in (batch.hpp),
// each formed once while it is kept, found through an open-addressed table of their
// days and quarters.  A new span takes the place of one that the instants being filled
// do not use; when they use all, the book grows by a block of spans, up to one span for
// each instant of the longest fill (instants scattered over as many quarters of days),
// so that a fill stops short only when that memory cannot be had.  A span's terms are
// those of its day and quarter alone, whichever entry holds them.
class span_book {
 public:
  static constexpr std::size_t block = 64;
  static constexpr std::size_t capacity = (instants_per_fill + block - 1) / block * block;
  static constexpr std::size_t full = static_cast<std::size_t>(-1);

  // Throws std::bad_alloc when the memory cannot be had.
  span_book() {
    if (!grow()) throw std::bad_alloc();
  }

  // The instants of another fill: the spans kept may be replaced.
  void begin_fill() noexcept {
    ++fill_;
    in_use_ = 0;
  }

  // The index of the span of quarter `quarter` of GPS day mjd_day (formed in the given
  // lanes when it is not kept), kept until the next fill at least; `full` when every
  // span kept is in use by this fill and no more can be had.
  std::size_t find(std::int32_t mjd_day, std::int64_t quarter, batch::isa lanes) noexcept {
    const std::int64_t key = std::int64_t{mjd_day} * 4 + quarter;
    std::size_t e = last_;
    if (e >= used_ || key_of(e) != key) {
      std::size_t h = slot_of(key);
      for (; slot_[h] != 0; h = (h + 1) & slot_mask) {
        if (key_of(slot_[h] - 1u) == key) break;
      }
      if (slot_[h] != 0) {
        e = slot_[h] - 1u;
      } else {
        e = free_entry();
        if (e == full) return full;
        batch::make_span(lanes, mjd_day, quarter, blocks_[e / block]->spans[e % block]);
        key_of(e) = key;
        // The entry given up may have moved others' slots: the key's free slot anew.
        for (h = slot_of(key); slot_[h] != 0;) h = (h + 1) & slot_mask;
        slot_[h] = static_cast<std::uint16_t>(e + 1);
      }
      last_ = e;
    }
    std::uint64_t& f = blocks_[e / block]->fills[e % block];
    if (f != fill_) {
      f = fill_;
      ++in_use_;
    }
    return e;
  }

  const batch::span_terms* at(std::size_t index) const noexcept {
    return &blocks_[index / block]->spans[index % block];
  }

 private:
  struct entries {
    batch::span_terms spans[block];
    std::int64_t keys[block];
    std::uint64_t fills[block];  // the last fill that used each span (0: none)
  };
  static_assert(capacity + 1 <= 0xFFFF);
  // At least twice as many slots as spans: a key's run of probes stays short.
  static constexpr int slot_bits = 11;
  static constexpr std::size_t slot_count = std::size_t{1} << slot_bits;
  static constexpr std::size_t slot_mask = slot_count - 1;
  static_assert(slot_count >= 2 * capacity);

  static std::size_t slot_of(std::int64_t key) noexcept {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15u >>
                                    (64 - slot_bits));
  }

  std::int64_t& key_of(std::size_t e) noexcept { return blocks_[e / block]->keys[e % block]; }

  bool grow() noexcept {
    if (allocated_ >= capacity) return false;
    entries* more = new (std::nothrow) entries;
    if (more == nullptr) return false;
    for (std::size_t k = 0; k < block; ++k) more->fills[k] = 0;
    blocks_[allocated_ / block].reset(more);
    allocated_ += block;
    return true;
  }

  // Entry e's slot emptied, and the slots after it in its run moved back where their
  // keys' probes would still find them (deletion from linear probing).
  void forget(std::size_t e) noexcept {
    std::size_t hole = slot_of(key_of(e));
    while (slot_[hole] != e + 1) hole = (hole + 1) & slot_mask;
    for (std::size_t next = (hole + 1) & slot_mask; slot_[next] != 0;
         next = (next + 1) & slot_mask) {
      const std::size_t home = slot_of(key_of(slot_[next] - 1u));
      // The entry at next may fill the hole when its home is not in (hole, next].
      if (((next - home) & slot_mask) >= ((next - hole) & slot_mask)) {
        slot_[hole] = slot_[next];
        hole = next;
      }
    }
    slot_[hole] = 0;
  }

  // An entry for a new span: one never used, else one that this fill does not use
  // (taken in turn), else one of a new block.
  std::size_t free_entry() noexcept {
    if (used_ < allocated_) return used_++;
    if (in_use_ < used_) {
      for (;;) {
        const std::size_t e = next_;
        next_ = (next_ + 1) % used_;
        if (blocks_[e / block]->fills[e % block] == fill_) continue;  // in use by this fill
        forget(e);
        return e;
      }
    }
    if (!grow()) return full;
    return used_++;
  }

  std::unique_ptr<entries> blocks_[capacity / block];
  std::uint16_t slot_[slot_count] = {};  // index + 1 of a span, 0 for none
  std::size_t allocated_ = 0, used_ = 0, next_ = 0, last_ = 0, in_use_ = 0;
  std::uint64_t fill_ = 1;
};

// What the terms of a NaN instant are read from: its elements are NaN whatever they are.
constexpr batch::span_terms no_span{{0.0, 0.0}, {1.0, 1.0}, {1.0, 1.0}, {}};

// What one member of a team needs, bounded whatever the size of the call.
struct member_room {
  std::vector<batch::instant_input> instants;
  span_book spans;
  quiet_day quiet;
  std::vector<double> x, y, z, lat_rad, lon_rad;  // Earth-fixed points of a chunk
  batch::scratch terms;

  // Throws std::bad_alloc when the memory cannot be had (the entry turns it into
  // ORVADEL_ERROR_RESOURCES before anything is written).
  // The same room for every call that keeps instants' terms, whatever its size.
  explicit member_room(bool keeps_terms) {
    instants.resize(instants_per_fill);
    for (auto* v : {&x, &y, &z, &lat_rad, &lon_rad}) v->resize(points_per_chunk);
    if (keeps_terms && !terms.reserve()) throw std::bad_alloc();
  }

  // Instants from first on, up to last, as the kernels take them, indexed from 0; the
  // end of those filled: last, or short of it where their spans would no longer fit the
  // book (never before first + 1).  known: the precise bodies of every instant of the
  // call, or empty.
  std::size_t fill_instants(const settings& s, const instant_reader& r, std::size_t first,
                            std::size_t last, batch::isa lanes,
                            const std::vector<ephemeris::sun_and_moon>& known = {}) noexcept {
    if (s.precise) {
      for (std::size_t k = first; k < last; ++k)
        instants[k - first] = input_of(s, r.time(k), known.empty() ? nullptr : &known[k]);
      return last;
    }
    // The series' Sun, Moon and step-2 sums come from the spans.
    spans.begin_fill();
    batch::instant_input* to = instants.data() - first;
    const std::size_t end =
        r.times(first, last, quiet,
                [this, to, lanes](std::size_t k, std::int32_t day, double fraction, double leap) {
                  batch::instant_input& in = to[k];
                  in.mjd_day = day;
                  in.day_fraction = fraction;
                  in.leap_seconds = leap;
                  if (fraction != fraction) {
                    in.span = &no_span;
                    return true;
                  }
                  const std::size_t e = spans.find(day, batch::span_quarter_of(fraction), lanes);
                  if (e == span_book::full) return false;
                  in.span = spans.at(e);
                  return true;
                });
    return end;
  }

  // Points [first, last) as the kernels take them, indexed from 0: plain arrays of
  // geodetic points in place, others read into the room.  An Earth-fixed point so close
  // to the polar axis that x^2 + y^2 underflows (within 1e-154 m of it) has no usable
  // longitude in the tide's geometry, which would then give NaN: it is taken on the
  // axis, where the tide has its finite limit.
  batch::points_view points(const point_reader& r, std::size_t first, std::size_t last) noexcept {
    const point_layout& l = r.layout();
    if (!r.xyz() && l.contiguous) {
      return {batch::point_kind::geodetic, l.base[0] + first, l.base[1] + first,
              l.base[2] != nullptr ? l.base[2] + first : nullptr};
    }
    r.read(first, last, x.data(), y.data(), z.data());
    if (!r.xyz()) return {batch::point_kind::geodetic, x.data(), y.data(), z.data()};
    for (std::size_t k = 0; k < last - first; ++k) {
      if (x[k] * x[k] + y[k] * y[k] == 0.0) x[k] = y[k] = 0.0;
      const geodesy::geodetic_point g = geodesy::ecef_to_geodetic({x[k], y[k], z[k]});
      lat_rad[k] = g.lat_rad;
      lon_rad[k] = g.lon_rad;
    }
    return {batch::point_kind::ecef, x.data(), y.data(), z.data(), lat_rad.data(), lon_rad.data()};
  }
};

// The coordinates of points, read a block at a time for their checks.
constexpr std::size_t points_per_check = 256;
struct point_block {
  double a[points_per_check], b[points_per_check], c[points_per_check];
  const double *pa, *pb, *pc;

  // Points [first, first + n): plain arrays with heights in place, others read here.
  void take(const point_reader& r, std::size_t first, std::size_t n) noexcept {
    const point_layout& l = r.layout();
    if (l.contiguous && l.base[2] != nullptr) {
      pa = l.base[0] + first;
      pb = l.base[1] + first;
      pc = l.base[2] + first;
      return;
    }
    r.read(first, first + n, a, b, c);
    pa = a;
    pb = b;
    pc = c;
  }
};

// The checks of a call, shared out between the members of its team: each member checks
// its share of the points (or pairs) and of the instants and keeps its first fault.  The
// call's fault is the one a check of every element in order would meet first: the
// first faulty point, else the first faulty instant.
struct check_record {
  outcome point_fault, instant_fault;  // status OK: none in this member's share
  unsigned warnings = 0;
};

void check_share(const point_reader* points, const instant_reader* instants, share sp, share si,
                 const char* point_noun, const char* instant_noun, check_record& r) noexcept {
  outcome o;
  if (points != nullptr) {
    point_block p;
    for (std::size_t i0 = sp.begin; i0 < sp.end; i0 += points_per_check) {
      const std::size_t n = std::min(points_per_check, sp.end - i0);
      p.take(*points, i0, n);
      if (points->plainly_sound(p.pa, p.pb, p.pc, n)) continue;
      for (std::size_t k = 0; k < n; ++k) {
        const auto index = static_cast<std::int64_t>(i0 + k);
        if (!points->check(p.pa[k], p.pb[k], p.pc[k], index, point_noun, o)) {
          r.point_fault = o;
          return;  // a point's fault comes before any instant's
        }
      }
    }
  }
  if (instants != nullptr && !instants->all_pass(si.begin, si.end, o)) {
    for (std::size_t k = si.begin; k < si.end; ++k) {
      if (!instants->check(k, static_cast<std::int64_t>(k), instant_noun, o)) {
        r.instant_fault = o;
        break;
      }
    }
  }
  r.warnings = o.warnings;
}

// The call's outcome from every member's record (ranks in order of their shares).
outcome merged(const std::vector<check_record>& records, unsigned members) noexcept {
  outcome o;
  for (unsigned k = 0; k < members; ++k)
    if (!records[k].point_fault.ok()) return records[k].point_fault;
  for (unsigned k = 0; k < members; ++k)
    if (!records[k].instant_fault.ok()) return records[k].instant_fault;
  for (unsigned k = 0; k < members; ++k) o.warnings |= records[k].warnings;
  return o;
}

// The members take the work in chunks, each the next one free, so that a member held
// up (a busy processor) leaves more to the others: some eight chunks a member, at most
// `largest` items each.  Where a chunk falls changes no bits.
std::size_t chunk_size(std::size_t items, unsigned members, std::size_t largest) noexcept {
  const std::size_t parts = std::size_t{8} * members;
  return std::max<std::size_t>(1, std::min(largest, (items + parts - 1) / parts));
}

// The blocks of equal length that an outer call of members members takes its instants
// in, when there are at least as many points as members: no longer than a fill holds,
// and one for each member where each then has min_block_instants or more.
constexpr std::size_t min_block_instants = 32;
std::size_t outer_blocks(std::size_t n_instants, unsigned members) noexcept {
  const std::size_t cap = instants_per_fill;
  return std::max({std::size_t{1}, (n_instants + cap - 1) / cap,
                   std::min<std::size_t>(members, n_instants / min_block_instants)});
}

// n items in parts of equal length, the first n % parts one longer: part k from first(k).
struct part_split {
  std::size_t n, parts;
  std::size_t first(std::size_t k) const noexcept {
    return k * (n / parts) + std::min(k, n % parts);
  }
};

// Points [p0, p1) at instants [j0, j1) of an outer call: each point's row in order.  The instants
// are taken a fill (instants_per_fill) at a time, their terms formed once for all the points, which
// write their rows a segment at a time.
void outer_part(const settings& s, const point_reader& points, const instant_reader& instants,
                std::size_t p0, std::size_t p1, std::size_t j0, std::size_t j1, batch::isa lanes,
                const batch::tide_options& o, const batch::out_layout& out, member_room& room,
                const std::vector<ephemeris::sun_and_moon>& known) noexcept {
  const std::size_t cap = instants_per_fill;
  for (std::size_t k0 = j0; k0 < j1; k0 += cap) {
    const std::size_t k1 = std::min(j1, k0 + cap), nk = k1 - k0;
    if (room.fill_instants(s, instants, k0, k1, lanes, known) == k1) {
      for (std::size_t q0 = p0; q0 < p1; q0 += points_per_chunk) {
        const std::size_t q1 = std::min(p1, q0 + points_per_chunk);
        batch::tide_outer(lanes, room.points(points, q0, q1), 0, q1 - q0, room.instants.data(), nk,
                          o, out.from(q0, k0), &room.terms);
      }
      continue;
    }
    // The instants' spans do not fit the book at once: each chunk of points takes the
    // instants a part at a time, and is done before the next.
    for (std::size_t q0 = p0; q0 < p1; q0 += points_per_chunk) {
      const std::size_t q1 = std::min(p1, q0 + points_per_chunk);
      const batch::points_view chunk = room.points(points, q0, q1);
      for (std::size_t a = k0, b; a < k1; a = b) {
        b = room.fill_instants(s, instants, a, k1, lanes, known);
        batch::tide_outer(lanes, chunk, 0, q1 - q0, room.instants.data(), b - a, o, out.from(q0, a),
                          &room.terms);
      }
    }
  }
}

}  // namespace

unsigned threads_for(unsigned allowed, double work_units) noexcept {
  const double by_work = std::max(1.0, work_units / min_work_per_thread);
  const double n = std::min({static_cast<double>(allowed), by_work, double{max_threads}});
  return static_cast<unsigned>(n);
}

outcome tide_outer(const settings& s, const point_reader& points, const instant_reader& instants,
                   const batch::out_layout& out) {
  const std::size_t n_points = points.count(), n_instants = instants.count();
  if (n_points == 0 || n_instants == 0) {
    // Nothing to compute; the elements that there are still answer for the call.
    check_record r;
    check_share(&points, &instants, {0, n_points}, {0, n_instants}, "point", "instant", r);
    return merged({r}, 1);
  }

  const double work = static_cast<double>(n_points) * static_cast<double>(n_instants) +
                      (instant_cost + bodies_cost(s)) * static_cast<double>(n_instants) +
                      station_cost * static_cast<double>(n_points);
  const unsigned wanted = threads_for(s.threads, work);
  // Each member's room, before anything is written.  The team may come out smaller.
  std::vector<std::unique_ptr<member_room>> rooms;
  // Instants' terms are kept when there are several points (batch::tide_outer).
  const bool keeps_terms = n_points > 1;
  for (unsigned k = 0; k < wanted; ++k) rooms.push_back(std::make_unique<member_room>(keeps_terms));
  const batch::isa lanes = lanes_of_call();
  const batch::tide_options opts = options_of(s);

  // The members check their shares of the points and the instants; when all are sound
  // they take the points between them, or the instants when there are fewer points than
  // members (a station series): every element is the same whoever forms it.
  std::vector<check_record> records(wanted);
  // The precise Sun and Moon (some 75 us an instant) are formed once per instant for the
  // whole call when more than one point takes them: 48 bytes an instant.
  std::vector<ephemeris::sun_and_moon> known;
  if (s.precise && n_points > 1) known.resize(n_instants);
  unsigned members = 1;
  std::atomic<std::size_t> next{0};  // the first item of the next chunk to be taken
  // The chunks taken of each member's group of blocks of instants.
  const std::unique_ptr<std::atomic<std::size_t>[]> taken(new std::atomic<std::size_t>[wanted]());
  run_team(wanted, [&](team& t, unsigned rank) {
    if (rank == 0) members = t.size();
    const share si = t.share_of(rank, n_instants);
    check_share(&points, &instants, t.share_of(rank, n_points), si, "point", "instant",
                records[rank]);
    t.barrier();
    if (!merged(records, t.size()).ok()) return;
    if (!known.empty()) {
      for (std::size_t k = si.begin; k < si.end; ++k) {
        const gps_time g = instants.time(k);
        if (!g.nan) known[k] = bodies_at(s, g);
      }
      t.barrier();
    }
    member_room& room = *rooms[rank];
    if (n_points < t.size()) {
      // Fewer points than members: the instants shared out, each formed once.
      const std::size_t chunk = chunk_size(n_instants, t.size(), instants_per_fill);
      for (std::size_t a; (a = next.fetch_add(chunk, std::memory_order_relaxed)) < n_instants;) {
        outer_part(s, points, instants, 0, n_points, a, std::min(n_instants, a + chunk), lanes,
                   opts, out, room, known);
      }
      return;
    }
    // The points shared out, the instants in blocks of equal length: as many as one fill
    // holds at most, and one for each member where they are many enough.  The blocks
    // fall into a group for each member (fewer when there are fewer blocks), each block's
    // chunks of points one after another; a member takes the chunks of a group of its own
    // first, then those left of the others in turn, so that a block's spans are formed
    // by few members, each once for all the chunks it takes of it.
    const std::size_t blocks = outer_blocks(n_instants, t.size());
    const std::size_t chunk =
        std::min(n_points, chunk_size(n_points * blocks, t.size(), points_per_chunk));
    const std::size_t chunks = (n_points + chunk - 1) / chunk;
    const std::size_t groups = std::min<std::size_t>(blocks, t.size());
    const part_split block_of{n_instants, blocks}, group_of{blocks, groups};
    for (std::size_t k = 0; k < groups; ++k) {
      const std::size_t g = (rank % groups + k) % groups;
      const std::size_t b0 = group_of.first(g), items = (group_of.first(g + 1) - b0) * chunks;
      for (std::size_t m; (m = taken[g].fetch_add(1, std::memory_order_relaxed)) < items;) {
        const std::size_t b = b0 + m / chunks, p0 = m % chunks * chunk;
        outer_part(s, points, instants, p0, std::min(n_points, p0 + chunk), block_of.first(b),
                   block_of.first(b + 1), lanes, opts, out, room, known);
      }
    }
  });
  return merged(records, members);
}

outcome tide_pairwise(const settings& s, const point_reader& points, const instant_reader& instants,
                      const batch::out_layout& out) {
  const std::size_t n = points.count();
  if (n == 0) return {};
  const double work = (1.0 + instant_cost + bodies_cost(s) + station_cost) * static_cast<double>(n);
  const unsigned wanted = threads_for(s.threads, work);
  std::vector<std::unique_ptr<member_room>> rooms;
  for (unsigned k = 0; k < wanted; ++k) rooms.push_back(std::make_unique<member_room>(false));
  const batch::isa lanes = lanes_of_call();
  const batch::tide_options opts = options_of(s);
  // A pair's point and instant are checked together, pair after pair.
  std::vector<check_record> records(wanted);
  unsigned members = 1;
  std::atomic<std::size_t> next{0};
  run_team(wanted, [&](team& t, unsigned rank) {
    if (rank == 0) members = t.size();
    const share sk = t.share_of(rank, n);
    outcome& fault = records[rank].point_fault;
    outcome o;
    const bool instants_pass = instants.all_pass(sk.begin, sk.end, o);
    point_block p;
    for (std::size_t k0 = sk.begin; k0 < sk.end && fault.ok(); k0 += points_per_check) {
      const std::size_t block = std::min(points_per_check, sk.end - k0);
      p.take(points, k0, block);
      if (instants_pass && points.plainly_sound(p.pa, p.pb, p.pc, block)) continue;
      for (std::size_t j = 0; j < block && fault.ok(); ++j) {
        const auto index = static_cast<std::int64_t>(k0 + j);
        if (!points.check(p.pa[j], p.pb[j], p.pc[j], index, "pair", o) ||
            (!instants_pass && !instants.check(k0 + j, index, "pair", o))) {
          fault = o;
        }
      }
    }
    records[rank].warnings = o.warnings;
    t.barrier();
    if (!merged(records, t.size()).ok()) return;
    member_room& room = *rooms[rank];
    const std::size_t chunk = chunk_size(n, t.size(), points_per_chunk);
    for (std::size_t a; (a = next.fetch_add(chunk, std::memory_order_relaxed)) < n;) {
      const std::size_t b = std::min(n, a + chunk);
      for (std::size_t x = a, y; x < b; x = y) {
        y = room.fill_instants(s, instants, x, std::min(b, x + instants_per_fill), lanes);
        batch::tide_pairwise(lanes, room.points(points, x, y), room.instants.data(), 0, y - x, opts,
                             out.from(x, 0));
      }
    }
  });
  return merged(records, members);
}

outcome sun_moon(const settings& s, const instant_reader& instants, double* sun, double* moon) {
  const std::size_t n = instants.count();
  outcome o;
  for (std::size_t k = 0; k < n; ++k) {
    if (!instants.check(k, static_cast<std::int64_t>(k), "instant", o)) return o;
  }
  if (n == 0 || (sun == nullptr && moon == nullptr)) return o;
  run_team(threads_for(s.threads, (sun_moon_cost + bodies_cost(s)) * static_cast<double>(n)),
           [&](team& t, unsigned rank) {
             const share sk = t.share_of(rank, n);
             for (std::size_t k = sk.begin; k < sk.end; ++k) {
               const gps_time g = instants.time(k);
               ephemeris::sun_and_moon b{{nan, nan, nan}, {nan, nan, nan}};
               if (!g.nan) b = bodies_at(s, g);
               if (sun != nullptr) store(sun + 3 * k, b.sun);
               if (moon != nullptr) store(moon + 3 * k, b.moon);
             }
           });
  return o;
}

outcome instants_from_counts(const settings& s, const std::int64_t* counts, std::size_t n,
                             time::tick_unit unit, std::int32_t* mjd, double* seconds) {
  const time::count_bounds b = time::counts_with_32_bit_days(unit);
  const unsigned wanted = threads_for(s.threads, count_cost * static_cast<double>(n));
  // Each member's first count out of bounds (n: none), then the split once all are sound.
  std::vector<std::size_t> first_bad(wanted, n);
  run_team(wanted, [&](team& t, unsigned rank) {
    const share sk = t.share_of(rank, n);
    const std::int64_t lowest = b.lowest, highest = b.highest;
    for (std::size_t k = sk.begin; k < sk.end; ++k) {
      const std::int64_t c = counts[k];
      if (c != time::not_a_count && (c < lowest || c > highest)) {
        first_bad[rank] = k;
        break;
      }
    }
    t.barrier();
    for (unsigned m = 0; m < t.size(); ++m)
      if (first_bad[m] != n) return;
    time::split_counts(counts, sk.begin, sk.end, unit, mjd, seconds);
  });
  for (const std::size_t k : first_bad) {
    if (k != n) {
      return failure(ORVADEL_ERROR_DOMAIN, static_cast<std::int64_t>(k),
                     "counts[%zu] = %lld ticks of %lld/%lld s: its day lies beyond the 32-bit "
                     "range of day numbers",
                     k, static_cast<long long>(counts[k]), static_cast<long long>(unit.numerator),
                     static_cast<long long>(unit.denominator));
    }
  }
  return {};
}

namespace {

// One double an instant from its GPS time: a table look-up or a few operations, never
// worth a thread.  A NaN instant gives NaN.
template <class F>
outcome per_instant(const instant_reader& instants, double* out, F value) {
  const std::size_t n = instants.count();
  outcome o;
  for (std::size_t k = 0; k < n; ++k) {
    if (!instants.check(k, static_cast<std::int64_t>(k), "instant", o)) return o;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const gps_time g = instants.time(k);
    out[k] = g.nan ? nan : value(g);
  }
  return o;
}

}  // namespace

outcome gps_minus_utc(const settings&, const instant_reader& instants, double* out) {
  return per_instant(instants, out, [](const gps_time& g) { return g.gps_minus_utc_s; });
}

outcome sidereal_angle(const settings&, const instant_reader& instants, double* out) {
  return per_instant(instants, out, [](const gps_time& g) {
    return ephemeris::sidereal_angle(g.mjd_day, g.day_fraction, g.gps_minus_utc_s);
  });
}

}  // namespace orvadel::engine
