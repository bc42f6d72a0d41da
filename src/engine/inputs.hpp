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

struct point_station {
  series::station station;
  vec3 permanent_ecef;  // the permanent deformation, Earth-fixed, m (mean tide only)
  bool nan;             // a NaN coordinate: the point's every element is NaN
};

class point_reader {
 public:
  point_reader(const orvadel_points& points, const settings& s) noexcept
      : p_(points), xyz_(s.xyz_points), mean_tide_(s.mean_tide) {}

  std::size_t count() const noexcept { return p_.count; }

  // The arrays: an argument error for a NULL array with a nonzero count.
  outcome check_arrays() const noexcept;

  // Element i against the domain; false with a domain error at `index` in o, the
  // element named as "<noun> <index>".
  bool check(std::size_t i, std::int64_t index, const char* noun, outcome& o) const noexcept;

  // The station of a point that passed check.
  point_station station(std::size_t i) const noexcept;

  // The caller's arrays, and whether they hold x, y, z (else latitude, longitude, height).
  const orvadel_points& arrays() const noexcept { return p_; }
  bool xyz() const noexcept { return xyz_; }

 private:
  double c(std::size_t i) const noexcept { return p_.c != nullptr ? p_.c[i] : 0.0; }

  const orvadel_points& p_;
  bool xyz_, mean_tide_;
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
