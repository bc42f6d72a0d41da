#include "engine/batch.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/drivers.hpp"
#include "engine/eop_tables.hpp"
#include "engine/team.hpp"
#include "ephemeris/bodies.hpp"
#include "ephemeris/precise.hpp"
#include "ephemeris/sidereal.hpp"
#include "geodesy/geodetic.hpp"
#include "pole/pole_tide.hpp"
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
// bodies take UT1 and the polar motion of the Earth orientation table when the settings
// have one, otherwise UT1 as UTC + dut1, UTC being the GPS time less the same GPS - UTC
// that the series' sidereal angle takes, and no polar motion.
ephemeris::sun_and_moon bodies_at(const settings& s, const gps_time& t) noexcept {
  if (s.precise && s.eop != nullptr) {
    const eop::eop_values v = eop_at(*s.eop, t);
    return ephemeris::precise_sun_and_moon_ecef(ephemeris::precise_instant_of_gps(
        t.mjd_day, t.day_fraction, v.ut1_minus_tai_s, v.x_as, v.y_as));
  }
  if (s.precise) {
    return ephemeris::precise_sun_and_moon_ecef(
        ephemeris::precise_instant_of_gps(t.mjd_day, t.day_fraction, t.gps_minus_utc_s, s.dut1));
  }
  return ephemeris::sun_and_moon_ecef(t.mjd_day, t.day_fraction, t.gps_minus_utc_s);
}

// The cost of the bodies an instant, in units of one station at one instant.
double bodies_cost(const settings& s) noexcept { return s.precise ? precise_bodies_cost : 0.0; }

// The Earth orientation table that the instants of a call must lie within: that of the
// pole tide or of the precise ephemeris; null when neither takes one.
const orvadel_eop_table* eop_of_call(const settings& s) noexcept {
  const bool pole = (s.components & ORVADEL_COMPONENT_POLE) != 0;
  return s.eop != nullptr && (pole || s.precise) ? s.eop : nullptr;
}

bool solid_of(const settings& s) noexcept { return (s.components & ORVADEL_COMPONENT_SOLID) != 0; }
bool pole_of(const settings& s) noexcept { return (s.components & ORVADEL_COMPONENT_POLE) != 0; }
// The pole tide of an element, in the units above: its station (a square root or two)
// once per point and fill, and a few products per element.
constexpr double pole_element_cost = 0.15;
constexpr double pole_station_cost = 3.0;
constexpr double pole_instant_cost = 3.0;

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
// A call of a single element takes one lane unless ORVADEL_ISA names the lanes: wider
// lanes would form copies of the element beside it, at a cost that a call of one element
// feels (the same bits either way).
std::atomic<int> the_lanes{-1};  // a batch::isa once chosen, plus named_lanes if named
constexpr int named_lanes = 16;

batch::isa lanes_of_call(std::size_t elements) noexcept {
  int kept = the_lanes.load(std::memory_order_relaxed);
  if (kept < 0) {
    const auto named = batch::isa_named(std::getenv("ORVADEL_ISA"));
    const bool usable = named && batch::isa_available(*named);
    int chosen = static_cast<int>(usable ? *named : batch::best_isa()) | (usable ? named_lanes : 0);
    int unset = -1;
    if (!the_lanes.compare_exchange_strong(unset, chosen, std::memory_order_relaxed))
      chosen = unset;
    kept = chosen;
  }
  if (elements == 1 && (kept & named_lanes) == 0) return batch::isa::scalar;
  return static_cast<batch::isa>(kept & ~named_lanes);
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
  std::vector<pole::wobble> wobbles;              // the pole tide's, of the instants filled
  batch::scratch terms;
  std::unique_ptr<std::atomic<std::size_t>[]> counters_;
  std::size_t counter_count_ = 0;

  // Throws std::bad_alloc when the memory cannot be had.
  member_room() {
    instants.resize(instants_per_fill);
    wobbles.resize(instants_per_fill);
    for (auto* v : {&x, &y, &z, &lat_rad, &lon_rad}) v->resize(points_per_chunk);
  }

  // n counters at 0, in room that later calls reuse.  Throws std::bad_alloc.
  std::atomic<std::size_t>* counters(std::size_t n) {
    if (n > counter_count_) {
      counters_.reset(new std::atomic<std::size_t>[n]);
      counter_count_ = n;
    }
    for (std::size_t k = 0; k < n; ++k) counters_[k].store(0, std::memory_order_relaxed);
    return counters_.get();
  }

  // Ready for a call: the scratch for instants' terms when the call keeps them (false
  // when its memory cannot be had), and no quiet day yet (the last call's may have had
  // another scale or table).  The spans kept depend on their day and quarter alone and
  // serve any call.
  bool begin_call(bool keeps_terms) noexcept {
    quiet = quiet_day{};
    return !keeps_terms || terms.data() != nullptr || terms.reserve();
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

  // The wobbles of instants [first, last), at most a fill of them, indexed from 0.
  void fill_wobbles(const settings& s, const instant_reader& r, std::size_t first,
                    std::size_t last) noexcept {
    for (std::size_t k = first; k < last; ++k) wobbles[k - first] = wobble_at(*s.eop, r.time(k));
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

// The room of the calling thread: made by the thread's first call that computes a tide
// and kept for the thread's life (the pool's workers keep theirs to the end of the
// process), so that no call allocates or clears memory for its members' room.  Null
// when its memory cannot be had.  A call's results never depend on what a room holds
// from earlier calls: the spans kept depend on their day and quarter alone.
// The initial-exec model reads it from the thread's static block, with no call into the
// dynamic loader's __tls_get_addr (nor a need of its library).
member_room* room_of_thread() noexcept {
  static thread_local std::unique_ptr<member_room> room __attribute__((tls_model("initial-exec")));
  if (!room) {
    try {
      room = std::make_unique<member_room>();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return room.get();
}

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

// The checks of a call, shared out in chunks between the members of its team as they
// come: the call's fault is the one a check of every element in order would meet first,
// whichever member meets it and when.  Each element has its place in that order (for an
// outer call the points first, then the instants; for pairs, the pair's index); the
// fault of the lowest place wins, and chunks wholly past a fault found are not checked.
// The warnings are those of every element checked.
class fault_record {
 public:
  bool matters(std::size_t place) const noexcept {
    return place < lowest_.load(std::memory_order_relaxed);
  }

  void add(std::size_t place, const outcome& o) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (place < lowest_.load(std::memory_order_relaxed)) {
      fault_ = o;
      lowest_.store(place, std::memory_order_relaxed);
    }
  }

  void warn(unsigned warnings) noexcept {
    if (warnings != 0) warnings_.fetch_or(warnings, std::memory_order_relaxed);
  }

  // Once every chunk of checks is done (chunks::wait_all).
  bool failed() const noexcept { return lowest_.load(std::memory_order_relaxed) != none; }

  // The call's outcome, once the team has returned.
  outcome result() const noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed()) return fault_;
    outcome o;
    o.warnings = warnings_.load(std::memory_order_relaxed);
    return o;
  }

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  mutable std::mutex mutex_;
  std::atomic<std::size_t> lowest_{none};
  std::atomic<unsigned> warnings_{0};
  outcome fault_;
};

// Points [s.begin, s.end) against the domain, their places from `place0` + index.
void check_points(const point_reader& points, share s, std::size_t place0, const char* noun,
                  fault_record& f) noexcept {
  outcome o;
  point_block p;
  for (std::size_t i0 = s.begin; i0 < s.end; i0 += points_per_check) {
    const std::size_t n = std::min(points_per_check, s.end - i0);
    p.take(points, i0, n);
    if (points.plainly_sound(p.pa, p.pb, p.pc, n)) continue;
    for (std::size_t k = 0; k < n; ++k) {
      if (!points.check(p.pa[k], p.pb[k], p.pc[k], static_cast<std::int64_t>(i0 + k), noun, o)) {
        f.add(place0 + i0 + k, o);
        return;
      }
    }
  }
}

// Instants [s.begin, s.end) against the domain, and against the span of eop when it is
// not null, their places from `place0` + index.
void check_instants(const instant_reader& instants, share s, std::size_t place0, const char* noun,
                    const orvadel_eop_table* eop, fault_record& f) noexcept {
  outcome o;
  std::size_t end = s.end;  // the first instant at fault, or the share's end
  if (!instants.all_pass(s.begin, s.end, o)) {
    quiet_day q;
    for (std::size_t k = s.begin; k < s.end; ++k) {
      if (!instants.check(k, static_cast<std::int64_t>(k), noun, o, q)) {
        f.add(place0 + k, o);
        end = k;
        break;
      }
    }
  }
  if (eop != nullptr) {
    outcome e;
    for (std::size_t k = s.begin; k < end; ++k) {
      if (!check_eop_instant(*eop, instants.time(k), static_cast<std::int64_t>(k), noun, e)) {
        f.add(place0 + k, e);
        return;
      }
    }
    o.warnings |= e.warnings;
  }
  if (end == s.end) f.warn(o.warnings);
}

// Pairs [s.begin, s.end): each pair's point, then its instant, then (eop not null) the
// instant against the table's span.
void check_pairs(const point_reader& points, const instant_reader& instants, share s,
                 const orvadel_eop_table* eop, fault_record& f) noexcept {
  outcome o;
  const bool instants_pass = instants.all_pass(s.begin, s.end, o);
  quiet_day q;
  point_block p;
  for (std::size_t k0 = s.begin; k0 < s.end; k0 += points_per_check) {
    const std::size_t block = std::min(points_per_check, s.end - k0);
    p.take(points, k0, block);
    const bool sound = instants_pass && points.plainly_sound(p.pa, p.pb, p.pc, block);
    if (sound && eop == nullptr) continue;
    for (std::size_t j = 0; j < block; ++j) {
      const auto index = static_cast<std::int64_t>(k0 + j);
      if ((!sound && (!points.check(p.pa[j], p.pb[j], p.pc[j], index, "pair", o) ||
                      (!instants_pass && !instants.check(k0 + j, index, "pair", o, q)))) ||
          (eop != nullptr && !check_eop_instant(*eop, instants.time(k0 + j), index, "pair", o))) {
        f.add(k0 + j, o);
        return;
      }
    }
  }
  f.warn(o.warnings);
}

// Takes chunks of c and does each with do_chunk(share) until none is left.  A member
// that then needs them all done waits with chunks::wait_all, at most for one chunk of
// each other member, never for a member to start.
template <class Do>
void take_all(chunks& c, Do&& do_chunk) noexcept {
  share s;
  while (c.take(s)) {
    do_chunk(s);
    c.finish(s);
  }
}

// The members take the work in chunks, each the next one free, so that a member held
// up (a busy processor, or one that started late) leaves more to the others: some eight
// chunks a member, at least `smallest` and at most `largest` items each.  Where a chunk
// falls changes no bits.
std::size_t chunk_size(std::size_t items, unsigned members, std::size_t smallest,
                       std::size_t largest) noexcept {
  const std::size_t parts = std::size_t{8} * members;
  return std::max<std::size_t>(1,
                               std::min(largest, std::max(smallest, (items + parts - 1) / parts)));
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
  const bool solid = solid_of(s), pole = pole_of(s);
  for (std::size_t k0 = j0; k0 < j1; k0 += cap) {
    const std::size_t k1 = std::min(j1, k0 + cap), nk = k1 - k0;
    if (pole) room.fill_wobbles(s, instants, k0, k1);
    if (!solid || room.fill_instants(s, instants, k0, k1, lanes, known) == k1) {
      for (std::size_t q0 = p0; q0 < p1; q0 += points_per_chunk) {
        const std::size_t q1 = std::min(p1, q0 + points_per_chunk);
        const batch::points_view chunk = room.points(points, q0, q1);
        if (solid) {
          // With the pole tide, the solid tide's kernel adds it, from the station it forms.
          batch::tide_outer(lanes, chunk, 0, q1 - q0, room.instants.data(), nk, o, out.from(q0, k0),
                            &room.terms, pole ? room.wobbles.data() : nullptr);
        } else {
          batch::pole_outer(lanes, chunk, q1 - q0, room.wobbles.data(), nk, s.xyz_frame,
                            out.from(q0, k0));
        }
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
                          &room.terms, pole ? room.wobbles.data() + (a - k0) : nullptr);
      }
    }
  }
}

unsigned all_cores() noexcept {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1u : n;
}

}  // namespace

unsigned threads_for(unsigned allowed, double work_units) noexcept {
  const double by_work = std::max(1.0, work_units / min_work_per_thread);
  if (by_work < 2.0) return 1;  // one thread, whatever the cores (not counted then)
  if (allowed == 0) allowed = all_cores();
  const double n = std::min({static_cast<double>(allowed), by_work, double{max_threads}});
  return static_cast<unsigned>(n);
}

outcome tide_outer(const settings& s, const point_reader& points, const instant_reader& instants,
                   const batch::out_layout& out) {
  const std::size_t n_points = points.count(), n_instants = instants.count();
  fault_record faults;
  if (n_points == 0 || n_instants == 0) {
    // Nothing to compute; the elements that there are still answer for the call.
    check_points(points, {0, n_points}, 0, "point", faults);
    if (!faults.failed())
      check_instants(instants, {0, n_instants}, n_points, "instant", eop_of_call(s), faults);
    return faults.result();
  }

  const bool pole = pole_of(s);
  const double elements = static_cast<double>(n_points) * static_cast<double>(n_instants);
  const double work =
      elements * (pole ? 1.0 + pole_element_cost : 1.0) +
      (instant_cost + bodies_cost(s) + (pole ? pole_instant_cost : 0.0)) *
          static_cast<double>(n_instants) +
      (station_cost + (pole ? pole_station_cost : 0.0)) * static_cast<double>(n_points);
  const orvadel_eop_table* const eop = eop_of_call(s);
  const unsigned wanted = threads_for(s.threads, work);
  // Instants' terms are kept when a part has several points (batch::tide_outer).
  const bool keeps_terms = n_points > 1;
  // The caller's room, before anything is written; a worker that cannot have its own
  // leaves the work to the others.
  member_room* caller_room = room_of_thread();
  if (caller_room == nullptr || !caller_room->begin_call(keeps_terms)) throw std::bad_alloc();
  const batch::isa lanes = lanes_of_call(n_points * n_instants);
  const batch::tide_options opts = options_of(s);

  // The members check chunks of the points and of the instants; when all are sound they
  // take the blocks of elements: every element is the same whoever forms it.
  chunks point_checks(n_points,
                      chunk_size(n_points, wanted, points_per_check, 16 * points_per_check));
  chunks instant_checks(n_instants,
                        chunk_size(n_instants, wanted, 64, batch::instant_cache_capacity));
  // The precise Sun and Moon (some 75 us an instant) are formed once per instant for the
  // whole call when more than one point takes them: 48 bytes an instant.
  std::vector<ephemeris::sun_and_moon> known;
  if (s.precise && n_points > 1 && solid_of(s)) known.resize(n_instants);
  chunks bodies(known.size(), chunk_size(known.size(), wanted, 1, 64));
  std::atomic<std::size_t> next{0};  // the first item of the next chunk to be taken
  // The chunks taken of each member's group of blocks of instants, counters kept in the
  // caller's room from call to call.
  std::atomic<std::size_t>* const taken = caller_room->counters(wanted);
  run_team(wanted, [&](unsigned rank) {
    take_all(point_checks, [&](share c) {
      if (faults.matters(c.begin)) check_points(points, c, 0, "point", faults);
    });
    take_all(instant_checks, [&](share c) {
      if (faults.matters(n_points + c.begin))
        check_instants(instants, c, n_points, "instant", eop, faults);
    });
    point_checks.wait_all();
    instant_checks.wait_all();
    if (faults.failed()) return;
    if (!known.empty()) {
      take_all(bodies, [&](share c) {
        for (std::size_t k = c.begin; k < c.end; ++k) {
          const gps_time g = instants.time(k);
          if (!g.nan) known[k] = bodies_at(s, g);
        }
      });
      bodies.wait_all();
    }
    member_room* const room = rank == 0 ? caller_room : room_of_thread();
    if (room == nullptr || (rank != 0 && !room->begin_call(keeps_terms))) return;
    if (n_points < wanted) {
      // Fewer points than members: the instants shared out, each formed once.
      const std::size_t chunk = chunk_size(n_instants, wanted, 1, instants_per_fill);
      for (std::size_t a; (a = next.fetch_add(chunk, std::memory_order_relaxed)) < n_instants;) {
        outer_part(s, points, instants, 0, n_points, a, std::min(n_instants, a + chunk), lanes,
                   opts, out, *room, known);
      }
      return;
    }
    // The points shared out, the instants in blocks of equal length: as many as one fill
    // holds at most, and one for each member where they are many enough.  The blocks
    // fall into a group for each member (fewer when there are fewer blocks), each block's
    // chunks of points one after another; a member takes the chunks of a group of its own
    // first, then those left of the others in turn, so that a block's spans are formed
    // by few members, each once for all the chunks it takes of it.
    const std::size_t blocks = outer_blocks(n_instants, wanted);
    const std::size_t chunk =
        std::min(n_points, chunk_size(n_points * blocks, wanted, 1, points_per_chunk));
    const std::size_t chunks = (n_points + chunk - 1) / chunk;
    const std::size_t groups = std::min<std::size_t>(blocks, wanted);
    const part_split block_of{n_instants, blocks}, group_of{blocks, groups};
    for (std::size_t k = 0; k < groups; ++k) {
      const std::size_t g = (rank % groups + k) % groups;
      const std::size_t b0 = group_of.first(g), items = (group_of.first(g + 1) - b0) * chunks;
      for (std::size_t m; (m = taken[g].fetch_add(1, std::memory_order_relaxed)) < items;) {
        const std::size_t b = b0 + m / chunks, p0 = m % chunks * chunk;
        outer_part(s, points, instants, p0, std::min(n_points, p0 + chunk), block_of.first(b),
                   block_of.first(b + 1), lanes, opts, out, *room, known);
      }
    }
  });
  return faults.result();
}

outcome tide_pairwise(const settings& s, const point_reader& points, const instant_reader& instants,
                      const batch::out_layout& out) {
  const std::size_t n = points.count();
  if (n == 0) return {};
  const bool solid = solid_of(s), pole = pole_of(s);
  const double work = (1.0 + instant_cost + bodies_cost(s) + station_cost +
                       (pole ? pole_element_cost + pole_station_cost + pole_instant_cost : 0.0)) *
                      static_cast<double>(n);
  const orvadel_eop_table* const eop = eop_of_call(s);
  const unsigned wanted = threads_for(s.threads, work);
  member_room* caller_room = room_of_thread();
  if (caller_room == nullptr || !caller_room->begin_call(false)) throw std::bad_alloc();
  const batch::isa lanes = lanes_of_call(n);
  const batch::tide_options opts = options_of(s);
  // A pair's point and instant are checked together, pair after pair.
  fault_record faults;
  chunks checks(n, chunk_size(n, wanted, points_per_check, 16 * points_per_check));
  chunks work_chunks(n, chunk_size(n, wanted, 64, points_per_chunk));
  run_team(wanted, [&](unsigned rank) {
    take_all(checks, [&](share c) {
      if (faults.matters(c.begin)) check_pairs(points, instants, c, eop, faults);
    });
    checks.wait_all();
    if (faults.failed()) return;
    member_room* room = rank == 0 ? caller_room : room_of_thread();
    if (room == nullptr || (rank != 0 && !room->begin_call(false))) return;
    take_all(work_chunks, [&](share c) {
      for (std::size_t x = c.begin, y; x < c.end; x = y) {
        const std::size_t most = std::min(c.end, x + instants_per_fill);
        y = solid ? room->fill_instants(s, instants, x, most, lanes) : most;
        const batch::points_view chunk = room->points(points, x, y);
        if (pole) room->fill_wobbles(s, instants, x, y);
        const pole::wobble* const w = pole ? room->wobbles.data() : nullptr;
        if (solid) {
          // With the pole tide, the solid tide's kernel adds it, from the station it forms.
          batch::tide_pairwise(lanes, chunk, room->instants.data(), 0, y - x, opts, out.from(x, 0),
                               w);
        } else {
          batch::pole_pairwise(lanes, chunk, w, y - x, s.xyz_frame, out.from(x, 0));
        }
      }
    });
  });
  return faults.result();
}

outcome sun_moon(const settings& s, const instant_reader& instants, double* sun, double* moon) {
  const std::size_t n = instants.count();
  outcome o;
  for (std::size_t k = 0; k < n; ++k) {
    if (!instants.check(k, static_cast<std::int64_t>(k), "instant", o)) return o;
    if (s.precise && s.eop != nullptr &&
        !check_eop_instant(*s.eop, instants.time(k), static_cast<std::int64_t>(k), "instant", o))
      return o;
  }
  if (n == 0 || (sun == nullptr && moon == nullptr)) return o;
  const unsigned wanted =
      threads_for(s.threads, (sun_moon_cost + bodies_cost(s)) * static_cast<double>(n));
  chunks parts(n, chunk_size(n, wanted, 1, 1024));
  run_team(wanted, [&](unsigned) {
    take_all(parts, [&](share c) {
      for (std::size_t k = c.begin; k < c.end; ++k) {
        const gps_time g = instants.time(k);
        ephemeris::sun_and_moon b{{nan, nan, nan}, {nan, nan, nan}};
        if (!g.nan) b = bodies_at(s, g);
        if (sun != nullptr) store(sun + 3 * k, b.sun);
        if (moon != nullptr) store(moon + 3 * k, b.moon);
      }
    });
  });
  return o;
}

outcome instants_from_counts(const settings& s, const std::int64_t* counts, std::size_t n,
                             time::tick_unit unit, std::int32_t* mjd, double* seconds) {
  const time::count_bounds b = time::counts_with_32_bit_days(unit);
  const unsigned wanted = threads_for(s.threads, count_cost * static_cast<double>(n));
  // The first count out of bounds (n: none), whichever member finds it; then the split
  // once all are sound.
  std::atomic<std::size_t> first_bad{n};
  chunks checks(n, chunk_size(n, wanted, 4096, std::size_t{1} << 16));
  chunks splits(n, chunk_size(n, wanted, 4096, std::size_t{1} << 16));
  run_team(wanted, [&](unsigned) {
    const std::int64_t lowest = b.lowest, highest = b.highest;
    take_all(checks, [&](share c) {
      if (c.begin >= first_bad.load(std::memory_order_relaxed)) return;
      for (std::size_t k = c.begin; k < c.end; ++k) {
        const std::int64_t v = counts[k];
        if (v != time::not_a_count && (v < lowest || v > highest)) {
          std::size_t seen = first_bad.load(std::memory_order_relaxed);
          while (k < seen && !first_bad.compare_exchange_weak(seen, k, std::memory_order_relaxed)) {
          }
          return;
        }
      }
    });
    checks.wait_all();
    if (first_bad.load(std::memory_order_relaxed) != n) return;
    take_all(splits,
             [&](share c) { time::split_counts(counts, c.begin, c.end, unit, mjd, seconds); });
  });
  const std::size_t k = first_bad.load(std::memory_order_relaxed);
  if (k != n) {
    return failure(ORVADEL_ERROR_DOMAIN, static_cast<std::int64_t>(k),
                   "counts[%zu] = %lld ticks of %lld/%lld s: its day lies beyond the 32-bit "
                   "range of day numbers",
                   k, static_cast<long long>(counts[k]), static_cast<long long>(unit.numerator),
                   static_cast<long long>(unit.denominator));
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
