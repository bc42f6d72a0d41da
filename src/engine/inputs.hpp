// The points and instants of a call: their arrays checked, each element checked against
// the domain, and each element turned into what the tide pipeline takes (a station, a
// GPS time pair with its GPS - UTC).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/outcome.hpp"
#include "engine/settings.hpp"
#include "orvadel/engine.h"
#include "series/station_tide.hpp"
#include "types.hpp"

namespace orvadel::engine {

// The bounds of the domain.
inline constexpr double min_height_m = -12000.0;
inline constexpr double max_height_m = 100000.0;
inline constexpr double min_geocentric_distance_m = 6.0e6;
inline constexpr double max_geocentric_distance_m = 6.6e6;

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
  // o, the element named as "<noun> <index>".
  bool check(double a, double b, double c, std::int64_t index, const char* noun,
             outcome& o) const noexcept;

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

class instant_reader {
 public:
  instant_reader(const orvadel_instants& instants, const settings& s) noexcept
      : in_(instants), scale_(s.scale), table_(*s.table) {}

  std::size_t count() const noexcept { return in_.count; }

  // The arrays and the evenly spaced form's start and step: an argument error for one
  // array NULL and not the other, or an infinite start or step.
  outcome check_arrays() const noexcept;

  // Element k against the domain; false with a domain error at `index` in o.  An
  // instant past the table's expiry adds its warning to o.warnings.
  bool check(std::size_t k, std::int64_t index, const char* noun, outcome& o) const noexcept;

  // The GPS time of an instant that passed check.
  gps_time time(std::size_t k) const noexcept;

 private:
  struct label {
    bool day_ok;  // the day fits 32 bits
    std::int32_t mjd;
    double seconds;
  };
  label label_of(std::size_t k) const noexcept;
  bool explicit_form() const noexcept { return in_.mjd != nullptr; }

  const orvadel_instants& in_;
  time::time_scale scale_;
  const time::utc_leap_table& table_;
};

}  // namespace orvadel::engine
