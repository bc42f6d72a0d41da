// A plain evaluation of the whole tide model, for tests only.
//
// Every function here evaluates its quantity as a fixed sequence of IEEE double
// operations in the order the model is written: the C library's std::sin, std::cos,
// std::atan2, std::sqrt and std::fmod, no factoring, no reassociation, no shared
// sub-expressions beyond the ones the model itself names, no products of phasors.
// Degrees become radians by division by the degrees-per-radian constant
// 57.29577951308232, except in the step-2 corrections, whose angles are multiplied by
// pi/180 = 0.017453292519943295.  Coefficients published at single precision are typed
// float and widened where they are used; the Moon's arc-second coefficients are divided
// by 3600.0 where they are used.
//
// It shares no code with the library: the golden test holds the library's optimised
// kernels to it (bit-identical sidereal angle, displacements within 1e-12 m, Sun and
// Moon within 1e-9 of their distance).  It keeps no state.  Where an exported routine
// reads the reference day from mjdoff_, its counterpart here takes the reference day as
// its first argument.
//
// Names follow the exported routines without the trailing underscore.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The compiler mode the library requires, required here too; the only header of src/ the
// reference takes.
#include "../../src/float_contract.hpp"

namespace orvadel::reference {

using vec3 = std::array<double, 3>;

// ---- calendar and leap seconds -------------------------------------------------------

struct civil_time {
  std::int32_t year, month, day, hour, minute;
  double second;
};

// The day number (MJD) of a civil date by the four-year rule; nothing for a year before
// 1900.  Month and day are not range-checked.
std::optional<std::int32_t> civil_day_number(std::int32_t year, std::int32_t month,
                                             std::int32_t day);

// Time pair to civil date and time (mjdciv_): the date from mjd_day alone, the time of day
// from the whole fraction, each field truncated toward zero, the seconds unrounded.
civil_time mjdciv(std::int32_t mjd_day, double day_fraction);

// A leap-second table: GPS - UTC from the GPS instant of each step on.  The first step
// opens the table; it answers for GPS instants from there through the end of GPS day
// last_day.
struct leap_step {
  std::int32_t gps_day;    // the GPS day (MJD) in which the step falls
  double gps_seconds;      // its instant: seconds from 0h GPS of that day, in [0, 86400)
  double gps_minus_utc_s;  // GPS - UTC from that instant on
};

struct leap_table {
  std::vector<leap_step> steps;  // in increasing order of their instants
  std::int32_t last_day = 0;
};

// The library's table (gpsleap_): 6 January 1980 through 30 June 2016, GPS - UTC 0 s at
// first, each of the 17 leap seconds from 1981 through 2015 taking effect at 0h GPS of
// the day it begins.
const leap_table& library_leap_table();

// TAI - UTC in seconds from 0h UTC of a day on.
struct utc_leap_entry {
  std::int32_t utc_day;
  double tai_minus_utc_s;
};

// The table of UTC itself: each step at the instant 0h UTC of its entry's day, which is
// TAI - UTC - 19 s from 0h GPS of that day; the first entry opens the table, which ends
// with GPS day last_day.  Entries in increasing order of their days.
leap_table leap_table_at_utc_instants(const std::vector<utc_leap_entry>& entries,
                                      std::int32_t last_day);

// GPS - UTC in seconds at the GPS instant offset_seconds from 0h of reference_day, found
// by stepping whole days from the reference day; a quiet NaN outside the table.  Without
// a table, the library's (gpsleap_): a NaN outside 6 January 1980 .. 30 June 2016.
double gpsleap(std::int32_t reference_day, double offset_seconds, const leap_table& table);
double gpsleap(std::int32_t reference_day, double offset_seconds);

// ---- geodesy -------------------------------------------------------------------------

// Geodetic latitude and longitude (rad) and height (m) on GRS80 to Earth-fixed x, y, z (m).
vec3 geoxyz(double lat_rad, double lon_rad, double height);

// An Earth-fixed vector to its (north, east, up) components at a latitude and longitude.
vec3 rge(double lat_rad, double lon_rad, const vec3& d);

// ---- ephemerides ---------------------------------------------------------------------

// Greenwich sidereal angle (rad) in [0, 2 pi] for a GPS time pair; NaN when the leap
// seconds, taken from the table (the library's when none is given) through the reference
// day at 86400 * day_fraction, are NaN.
double getghar(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction,
               const leap_table& table);
double getghar(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction);

// Earth-fixed Sun and Moon (m) for a GPS time pair; x and y NaN where the angle is.
vec3 sunxyz(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction,
            const leap_table& table);
vec3 sunxyz(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction);
vec3 moonxyz(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction,
             const leap_table& table);
vec3 moonxyz(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction);

// ---- tide model ----------------------------------------------------------------------

// Step-1 corrections (m, Earth-fixed) from the station, Sun and Moon (m, Earth-fixed) and
// the bodies' degree-2 scale factors (m).
vec3 st1idiu(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
             double moon_factor);
vec3 st1isem(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
             double moon_factor);
vec3 st1l1(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
           double moon_factor);

// Step-2 corrections (m, Earth-fixed) from the station, the hour of the TT day and the
// Julian centuries of TT; step2lon does not read hour_tt, as the exported routine.
vec3 step2diu(const vec3& station, double hour_tt, double tide_centuries);
vec3 step2lon(const vec3& station, double hour_tt, double tide_centuries);

// Tide displacement of the station (m, Earth-fixed) at a GPS time pair, from the Sun and
// the Moon at that instant.
vec3 detide(const vec3& station, std::int32_t mjd_day, double day_fraction, const vec3& sun,
            const vec3& moon);

// The permanent deformation (m, Earth-fixed) at a station (m, Earth-fixed): radial
// (-0.1206 + 0.0001 P2) P2 and north (-0.0252 - 0.0001 P2) sin(2 phi), P2 = (3 sin^2(phi)
// - 1)/2, phi the geocentric latitude, turned by the geocentric latitude and longitude (0
// on the polar axis).  The mean-tide displacement is the tide less this.
vec3 permanent_deformation(const vec3& station);

// ---- daily series --------------------------------------------------------------------

constexpr int series_rows = 1441;

// The one-day series of calctide_, with the same in-out arguments; reference_day stands
// for mjdoff_: it is read and set as calctide_ reads and sets the block.  series holds
// 4 * 1441 doubles, column by column, and is written only when store_flag is nonzero.
// A year before 1900, or a date whose normal form lies before 1900, returns at once and
// changes nothing, as the library does.
void calctide(std::int32_t& year, std::int32_t& month, std::int32_t& day, double lat_deg,
              double& lon_deg, std::int32_t store_flag, double* series,
              std::int32_t& reference_day);

}  // namespace orvadel::reference
