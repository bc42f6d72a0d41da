// Built-in GPS - UTC table.  Source: the UTC leap seconds from the GPS epoch
// (6 January 1980) through 1 July 2015; GPS - UTC is TAI - UTC less 19 s.  Indexed by
// the GPS day number (MJD); each value applies from the day after its threshold, so a
// step takes effect at 0h GPS of its first day.  The table ends with 30 June 2016.
#pragma once

#include <cstddef>
#include <iterator>

#include "time/leap_seconds.hpp"

namespace orvadel::time {

inline constexpr leap_step builtin_leap_steps[] = {
    // after day, GPS - UTC (s)     first day
    {44785, 1.0},   //  1 July 1981
    {45150, 2.0},   //  1 July 1982
    {45515, 3.0},   //  1 July 1983
    {46246, 4.0},   //  1 July 1985
    {47160, 5.0},   //  1 January 1988
    {47891, 6.0},   //  1 January 1990
    {48256, 7.0},   //  1 January 1991
    {48803, 8.0},   //  1 July 1992
    {49168, 9.0},   //  1 July 1993
    {49533, 10.0},  //  1 July 1994
    {50082, 11.0},  //  1 January 1996
    {50629, 12.0},  //  1 July 1997
    {51178, 13.0},  //  1 January 1999
    {53735, 14.0},  //  1 January 2006
    {54831, 15.0},  //  1 January 2009
    {56108, 16.0},  //  1 July 2012
    {57203, 17.0},  //  1 July 2015
};
static_assert(std::size(builtin_leap_steps) == 17, "17 leap seconds from 1981 through 2015");

inline constexpr leap_second_table builtin_leap_seconds{
    builtin_leap_steps, std::size(builtin_leap_steps), 44244 /* 6 January 1980 */,
    57569 /* 30 June 2016 */};

}  // namespace orvadel::time
