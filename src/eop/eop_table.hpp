// A table of daily Earth orientation parameters and their values at any instant.
//
// The table holds, for consecutive UTC days from its first, x_p and y_p (arcsec) and
// UT1 - TAI (s): UT1 - UTC of the file less TAI - UTC of the day from a leap-second
// table, so that a leap second is no step in what is interpolated.  Days before
// 1972-01-01 (C04 begins in 1962) are left out: no TAI - UTC of whole seconds exists for
// them, and no instant the tide takes lies there.
//
// Interpolation: the IERS's recommended four-point Lagrange interpolation of the daily
// values, in TAI: day i stands at 0h UTC of its date, which is TAI day i plus TAI - UTC
// of that day, so the nodes are a day apart except across a leap second (a day and a
// second).  An instant between nodes k and k + 1 takes nodes k - 1 .. k + 2; within
// the first or the last day of the table, the first or the last four.  The span is from
// 0h UTC of the first day through 0h UTC of the last; outside it, no value.
//
// The sub-daily variations are not added: the diurnal and semidiurnal ocean-tide terms
// of polar motion (up to about 0.6 mas together) and UT1 (up to about 0.1 ms), and the
// libration terms (about 0.06 mas, 0.005 ms; IERS Conventions 2010, 5.5.1 and 8.2).
// For the displacements computed from them they are far below a micrometre: 0.6 mas of
// polar motion changes the pole tide by 0.02 mm, and 0.1 ms of UT1 turns the Sun and
// Moon by 1.5 mas, 7e-9 rad, as seen from the rotating Earth.
//
// Values depend only on the table and the instant, so every call for the same instant
// gives the same bits.  A table is immutable once made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "eop/eop_file.hpp"
#include "time/utc_leap_seconds.hpp"

namespace orvadel::eop {

struct eop_table {
  eop_format format = eop_format::finals2000a;
  std::int32_t first_mjd = 0;  // UTC day of entry 0; entries are consecutive days
  std::vector<double> x_as, y_as, ut1_minus_tai_s;
  std::vector<std::int32_t> tai_minus_utc_s;  // of each day
  std::vector<unsigned char> predicted;       // 1 for a predicted day
  std::int32_t first_predicted_mjd = 0;       // the first predicted day; past the last if none

  std::size_t count() const noexcept { return x_as.size(); }
  std::int32_t last_mjd() const noexcept {
    return first_mjd + static_cast<std::int32_t>(count()) - 1;
  }
};

enum class table_status {
  ok,
  too_few_days,  // fewer than four days from 1972-01-01 on
  unknown_leap,  // UT1 - UTC steps by about a second where the leap table has no step
};

struct table_result {
  table_status status = table_status::ok;
  std::int32_t mjd = 0;  // the day of an unknown_leap fault
  eop_table table;
};

// The table of a file's days, with TAI - UTC from leaps.  A step of UT1 - TAI of more
// than 0.5 s between consecutive days means a leap second that leaps does not hold.
table_result make_table(const std::vector<eop_day>& days, eop_format format,
                        const time::utc_leap_table& leaps);

// The parameters at an instant.
struct eop_values {
  double x_as;             // x_p, arcsec
  double y_as;             // y_p, arcsec
  double ut1_minus_tai_s;  // UT1 - TAI, s
  bool predicted;          // a node of the interpolation is a predicted day
};

enum class lookup { ok, before_span, after_span, not_a_number };

// The values at the instant of GPS day gps_mjd and GPS seconds gps_seconds of that day
// (any finite value; the engine gives [0, 86400)).  A NaN second is not_a_number.
lookup values_at(const eop_table& table, std::int32_t gps_mjd, double gps_seconds,
                 eop_values& out) noexcept;

}  // namespace orvadel::eop
