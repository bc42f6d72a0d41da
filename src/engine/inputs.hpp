// The points and instants of a call: their arrays checked, each element checked against
// the domain, and each element turned into what the tide pipeline takes (a station, a
// GPS time pair with its GPS - UTC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "constants.hpp"
#include "engine/outcome.hpp"
#include "engine/settings.hpp"
#include "orvadel/engine.h"
#include "series/station_tide.hpp"
#include "time/tick_counts.hpp"
#include "types.hpp"

namespace orvadel::engine {

// The bounds of the domain (orvadel_limits gives them to callers).
inline constexpr double min_latitude_deg = -90.0;
inline constexpr double max_latitude_deg = 90.0;
inline constexpr double min_height_m = -12000.0;
inline constexpr double max_height_m = 100000.0;
inline constexpr double min_geocentric_distance_m = 6.0e6;
inline constexpr double max_geocentric_distance_m = 6.6e6;
// |UT1 - UTC| lies below it: the precise ephemeris refuses a dut1 outside (-0.9, 0.9) s
// (ephemeris::dut1_in_range).
inline constexpr double max_abs_dut1_s = 0.9;
// A radar line of sight's incidence from the vertical lies within [0, 90) degrees: at 90
// the radar would look along the ground.  The engine computes no line of sight; the tool
// (--los) and the Python package (line_of_sight) take the bound from orvadel_limits.
inline constexpr double min_incidence_deg = 0.0;
inline constexpr double max_incidence_deg = 90.0;

// Where the coordinates of the points lie: three arrays of count doubles, or an array of
// up to ORVADEL_MAX_DIMENSIONS dimensions whose coordinates each have strides of their
// own (0 repeats a value along a dimension), read in C order.
struct point_layout {
  std::size_t count = 0;
  int ndim = 1;
  std::size_t shape[ORVADEL_MAX_DIMENSIONS] = {};
  const double* base[3] = {nullptr, nullptr, nullptr};  // c may be null: height 0
  std::ptrdiff_t strides[3][ORVADEL_MAX_DIMENSIONS] = {};
  bool contiguous = true;  // three plain arrays: base[k][i] is point i's
};

// The layout of plain arrays, and of an array (checked: an argument error for a rank
// beyond ORVADEL_MAX_DIMENSIONS, a count that overflows, or strides that would reach
// beyond the address space).
point_layout layout_of(const orvadel_points& p) noexcept;
outcome layout_of(const orvadel_point_array& p, point_layout& layout) noexcept;

class point_reader {
 public:
  point_reader(const point_layout& layout, const settings& s) noexcept
      : p_(layout), xyz_(s.xyz_points) {}

  std::size_t count() const noexcept { return p_.count; }

  // The arrays: an argument error for a NULL array with a nonzero count.
  outcome check_arrays() const noexcept;

  // The coordinates of points [first, last) into a, b and c (at least last - first
  // each): c is 0 for geodetic points without heights.
  void read(std::size_t first, std::size_t last, double* a, double* b, double* c) const noexcept;

  // A point's coordinates against the domain; false with a domain error at `index` in
  // o, the element named as "<noun> <index>: " (nothing for a NULL noun).  coordinate,
  // when not NULL, is set to the one at fault: 0, 1 or 2 for a, b or c, 3 for an
  // Earth-fixed point's distance from the geocentre.
  bool check(double a, double b, double c, std::int64_t index, const char* noun, outcome& o,
             int* coordinate = nullptr) const noexcept;

  // Whether n points are plainly within the domain, each coordinate well inside its
  // bounds (and none NaN), so that check would pass them all: a test without branches
  // for blocks of points.  False says nothing: check them one by one.
  bool plainly_sound(const double* a, const double* b, const double* c,
                     std::size_t n) const noexcept;

  // Three plain arrays, read in place (else through read).
  bool contiguous() const noexcept { return p_.contiguous; }
  const point_layout& layout() const noexcept { return p_; }
  // Whether they hold x, y, z (else latitude, longitude, height).
  bool xyz() const noexcept { return xyz_; }

 private:
  const point_layout& p_;
  bool xyz_;
};

struct gps_time {
  bool nan;              // NaN seconds: every element of the instant is NaN
  bool expired;          // past the leap-second table's expiry
  std::int32_t mjd_day;  // GPS time pair, the fraction in [0, 1)
  double day_fraction;
  double gps_minus_utc_s;  // for the sidereal angle
};

// A day of labels on which the conversion to GPS time is a fixed offset over a range of
// seconds (no leap second, table entry or expiry within two days of it), found by
// instant_reader::times and kept from one instant to the next.
struct quiet_day {
  std::int64_t day = std::numeric_limits<std::int64_t>::min();  // none yet
  bool quiet = false;
  double lo = 0.0, hi = 0.0;  // labels' seconds in [lo, hi)
  double gps_minus_utc_s = 0.0;
};

class instant_reader {
 public:
  instant_reader(const orvadel_instants& instants, const settings& s) noexcept
      : in_(instants), scale_(s.scale), table_(*s.table) {}
  // Instants as counts of a tick since 1970 (each split as orvadel_instants_from_counts
  // splits it; a numerator or denominator below 1 is an argument error of check_arrays).
  instant_reader(const orvadel_tick_instants& ticks, const settings& s) noexcept
      : in_{ticks.count, nullptr, nullptr, time::mjd_of_1970, 0.0, 0.0},
        scale_(s.scale),
        table_(*s.table),
        ticks_(ticks.counts),
        unit_{ticks.numerator, ticks.denominator},
        tick_bounds_(ticks.numerator >= 1 && ticks.denominator >= 1
                         ? time::counts_with_32_bit_days(unit_)
                         : time::count_bounds{0, -1}),
        splitter_(ticks.numerator >= 1 && ticks.denominator >= 1 ? unit_ : time::tick_unit{1, 1}),
        tick_form_(true) {}

  std::size_t count() const noexcept { return in_.count; }

  // The arrays and the evenly spaced form's start and step: an argument error for one
  // array NULL and not the other, or an infinite start or step.
  outcome check_arrays() const noexcept;

  // Element k against the domain; false with a domain error at `index` in o, the
  // element named as "<noun> <index>: " (nothing for a NULL noun).  An instant past the
  // table's expiry adds its warning to o.warnings.
  bool check(std::size_t k, std::int64_t index, const char* noun, outcome& o) const noexcept;

  // The same, with the quiet day of the last element checked kept in q (as times keeps
  // it): an instant whose label lies within its day's quiet range passes as it is, since
  // it converts without fault by the day's fixed offset (which times then applies, the
  // instant's one conversion); it is past the table's expiry when its day is.
  bool check(std::size_t k, std::int64_t index, const char* noun, outcome& o,
             quiet_day& q) const noexcept {
    const label l = label_of(k);
    if (l.day_ok && l.seconds == l.seconds) {
      if (l.mjd != q.day) find_quiet(l.mjd, q);
      if (q.quiet && l.seconds >= q.lo && l.seconds < q.hi) {
        if (l.mjd > table_.expiry_mjd) o.warnings |= ORVADEL_WARNING_LEAP_TABLE_EXPIRED;
        return true;
      }
    }
    return check(k, index, noun, o);
  }

  // Whether all of instants [first, last) pass check, known from the first and the last
  // alone, whose warnings it adds to o: evenly spaced instants run one way through
  // time, and on the GPS, TAI and TT scales, or on UTC with no negative leap second in
  // the table, each condition of check holds over a stretch of time.  False says
  // nothing: check them one by one.
  bool all_pass(std::size_t first, std::size_t last, outcome& o) const noexcept;

  // The GPS time of an instant that passed check.
  gps_time time(std::size_t k) const noexcept;

  // The GPS times of instants [first, last) that passed check, as time gives them, to
  // store(k, day, fraction, gps_minus_utc) (fraction and gps_minus_utc NaN for a NaN
  // instant), a quiet day at a time where it can; store returns false to stop there.
  // The end of the instants stored.
  template <class Store>
  std::size_t times(std::size_t first, std::size_t last, quiet_day& q, Store store) const noexcept {
    for (std::size_t k = first; k < last; ++k) {
      const label l = label_of(k);
      if (l.day_ok && l.mjd != q.day && l.seconds == l.seconds) find_quiet(l.mjd, q);
      bool more;
      if (l.day_ok && q.quiet && l.mjd == q.day && l.seconds >= q.lo && l.seconds < q.hi) {
        more = store(k, l.mjd, gps_seconds_on_quiet_day(l.seconds, q) / seconds_per_day,
                     q.gps_minus_utc_s);
      } else {
        const gps_time t = time(k);
        more = store(k, t.mjd_day, t.nan ? nan_value() : t.day_fraction,
                     t.nan ? nan_value() : t.gps_minus_utc_s);
      }
      if (!more) return k;
    }
    return last;
  }

 private:
  struct label {
    bool day_ok;  // the day fits 32 bits
    std::int32_t mjd;
    double seconds;
  };
  label label_of(std::size_t k) const noexcept {
    if (tick_form_) return tick_label(ticks_[k]);
    if (explicit_form()) return {true, in_.mjd[k], in_.seconds[k]};
    // start + k step, carried into whole days of 86400 s.  The day is found as the GPS
    // day of an offset is (an exact floor division); the rest is then exact.
    const double s = in_.start_seconds + static_cast<double>(k) * in_.step_seconds;
    if (s != s) return {true, in_.start_mjd, s};
    // Offsets of up to some 2^31 days ahead: the day count as gps_day_of_offset finds
    // it, the whole number n of days with n 86400 <= s < (n + 1) 86400, from an
    // estimate within one of it (a product by 1/86400 and a conversion, instead of a
    // quotient and the C library's floor) corrected by one step, exactly.
    if (s >= 0.0 && s < 1.8e14) {
      const double q = s * (1.0 / seconds_per_day);
      double whole = static_cast<double>(static_cast<std::int64_t>(q));  // floor: q >= 0
      if (whole * seconds_per_day > s) {
        whole -= 1.0;
      } else if ((whole + 1.0) * seconds_per_day <= s) {
        whole += 1.0;
      }
      const double day = static_cast<double>(in_.start_mjd) + whole;
      if (day <= 2147483647.0) {
        const auto d = static_cast<std::int32_t>(day);
        return {true, d, s - whole * seconds_per_day};
      }
    }
    return label_far(s);
  }
  // Offsets before the start or beyond some 2^31 days, by gps_day_of_offset.
  label label_far(double s) const noexcept;
  // A count of ticks: a day beyond 32 bits has its seconds from 1970 (the start of the
  // form) as an approximate double, for the message.
  label tick_label(std::int64_t c) const noexcept {
    if (c == time::not_a_count) {
      return {true, time::day_of_not_a_count, std::numeric_limits<double>::quiet_NaN()};
    }
    if (c < tick_bounds_.lowest || c > tick_bounds_.highest) {
      return {false, 0,
              static_cast<double>(c) * static_cast<double>(unit_.numerator) /
                  static_cast<double>(unit_.denominator)};
    }
    const time::day_and_seconds d = splitter_(c);
    return {true, d.mjd, d.seconds};
  }
  bool explicit_form() const noexcept { return in_.mjd != nullptr; }
  void find_quiet(std::int32_t day, quiet_day& q) const noexcept;
  // What to_gps_instant forms of seconds on a quiet day: the same function.
  double gps_seconds_on_quiet_day(double seconds, const quiet_day& q) const noexcept {
    return time::gps_seconds_of_reading(scale_, seconds, q.gps_minus_utc_s);
  }
  static double nan_value() noexcept { return std::numeric_limits<double>::quiet_NaN(); }

  const orvadel_instants in_;
  time::time_scale scale_;
  const time::utc_leap_table& table_;
  const std::int64_t* ticks_ = nullptr;
  time::tick_unit unit_{1, 1};
  time::count_bounds tick_bounds_{0, -1};
  time::count_splitter splitter_{time::tick_unit{1, 1}};
  bool tick_form_ = false;
};

}  // namespace orvadel::engine
