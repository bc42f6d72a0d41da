// Built-in TAI - UTC table.  Source: the IERS list of leap seconds (IERS Bulletin C),
// as the file leap-seconds.list of the Debian package tzdata 2025b-0+deb12u2 has it:
// updated 2025-07-07 (#$ 3960835200), expiring 2026-06-28 (#@ 3991593600), with the
// 28 entries below; the newest leap second is that of 31 December 2016, which made
// TAI - UTC 37 s from 1 January 2017.  Each row holds from 0h UTC of its day (MJD) on.
// The GPS-day table of leap_second_table.hpp is a separate, older table and stays
// as it is.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "time/utc_leap_seconds.hpp"

namespace orvadel::time {

inline constexpr utc_leap_entry builtin_utc_leap_entries[] = {
    //  MJD,  TAI - UTC (s)    from
    /*  1 */ {41317, 10},  //  1 January 1972
    /*  2 */ {41499, 11},  //  1 July 1972
    /*  3 */ {41683, 12},  //  1 January 1973
    /*  4 */ {42048, 13},  //  1 January 1974
    /*  5 */ {42413, 14},  //  1 January 1975
    /*  6 */ {42778, 15},  //  1 January 1976
    /*  7 */ {43144, 16},  //  1 January 1977
    /*  8 */ {43509, 17},  //  1 January 1978
    /*  9 */ {43874, 18},  //  1 January 1979
    /* 10 */ {44239, 19},  //  1 January 1980
    /* 11 */ {44786, 20},  //  1 July 1981
    /* 12 */ {45151, 21},  //  1 July 1982
    /* 13 */ {45516, 22},  //  1 July 1983
    /* 14 */ {46247, 23},  //  1 July 1985
    /* 15 */ {47161, 24},  //  1 January 1988
    /* 16 */ {47892, 25},  //  1 January 1990
    /* 17 */ {48257, 26},  //  1 January 1991
    /* 18 */ {48804, 27},  //  1 July 1992
    /* 19 */ {49169, 28},  //  1 July 1993
    /* 20 */ {49534, 29},  //  1 July 1994
    /* 21 */ {50083, 30},  //  1 January 1996
    /* 22 */ {50630, 31},  //  1 July 1997
    /* 23 */ {51179, 32},  //  1 January 1999
    /* 24 */ {53736, 33},  //  1 January 2006
    /* 25 */ {54832, 34},  //  1 January 2009
    /* 26 */ {56109, 35},  //  1 July 2012
    /* 27 */ {57204, 36},  //  1 July 2015
    /* 28 */ {57754, 37},  //  1 January 2017
};
static_assert(std::size(builtin_utc_leap_entries) == 28,
              "TAI - UTC of 1972 and the 27 leap seconds through 2016");

namespace detail {
constexpr std::array<utc_leap_entry, utc_leap_capacity> builtin_utc_leap_array() noexcept {
  std::array<utc_leap_entry, utc_leap_capacity> a{};
  for (std::size_t i = 0; i < std::size(builtin_utc_leap_entries); ++i) {
    a[i] = builtin_utc_leap_entries[i];
  }
  return a;
}
}  // namespace detail

inline constexpr utc_leap_table builtin_utc_leap_seconds{
    detail::builtin_utc_leap_array(), std::size(builtin_utc_leap_entries),
    61219 /* expiry: 28 June 2026 */, true, 60863 /* update: 7 July 2025 */};
static_assert(check_utc_leap_table(builtin_utc_leap_seconds) == utc_leap_table_fault::ok,
              "the built-in table follows the rules of a table");

}  // namespace orvadel::time
