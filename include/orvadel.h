/*
 * orvadel: displacement of a point on the Earth's surface by the solid Earth tide
 * (degree-2 and degree-3 tides of the Sun and the Moon, latitude-dependent Love and
 * Shida numbers, step-1 out-of-phase and latitude corrections, step-2 frequency
 * corrections of the diurnal and long-period bands).
 *
 * Conventions of the whole interface:
 *  - every argument is passed by address; no routine checks its pointers;
 *  - angles are radians, except calctide_, which takes degrees; lengths are metres;
 *  - times are on the GPS scale unless a routine says otherwise;
 *  - a time pair is (mjd_day, day_fraction): a Modified Julian Date (MJD 51544 is
 *    1 January 2000) and the elapsed part of that day (1.0 is 24:00; values outside
 *    0..1 are allowed and are not folded into the day number);
 *  - offset seconds are GPS seconds from 0h of the reference day held in mjdoff_;
 *  - Earth-fixed vectors: z toward the north pole, x toward longitude 0 on the
 *    equator, y toward 90 degrees east.
 *
 * Threads: the library starts no threads and takes no locks.  The blocks below are
 * process-wide.  Serialise against each other the routines marked "writes blocks" or
 * "reads mjdoff_"; the others use only their arguments and may run concurrently.
 *
 * Accuracy: two evaluations, one contract.  The routines use optimised kernels (their
 * own sines and cosines, products of phasors, sums in another order); a test-only
 * reference evaluation of the model, in the order it is written with the C library's
 * functions, holds them to it.  getghar_ is bit-identical to the reference; the
 * displacements (detide_, st1idiu_, st1isem_, st1l1_, step2diu_, step2lon_, and the
 * north, east and up of calctide_) stay within 1e-12 m; sunxyz_ and moonxyz_ within
 * 1e-9 relative to the distance; the sidereal angle within 1e-12 of a turn; a NaN
 * comes out exactly where the reference gives one.  Largest deviations measured over
 * the test cases: 1.5e-13 m (calctide_), 2.8e-16 m (detide_), 1.2e-17 m or less (each
 * correction), 1.4e-14 (Sun) and 3.9e-13 (Moon) relative, 0 for the sidereal angle.
 */
#ifndef ORVADEL_H
#define ORVADEL_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(ORVADEL_BUILDING)
#define ORVADEL_API __declspec(dllexport)
#else
#define ORVADEL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ORVADEL_API __attribute__((visibility("default")))
#else
#define ORVADEL_API
#endif

#ifdef __cplusplus
#define ORVADEL_NOEXCEPT noexcept
extern "C" {
#else
#define ORVADEL_NOEXCEPT
#endif

/* ------------------------------------------------------------------------------------
 * Exported data blocks.  All three read zero after the library is loaded.
 * ---------------------------------------------------------------------------------- */

/* Constants for the host (24 bytes).  Written with the same values by initialize_,
 * geoxyz_, getghar_, sunxyz_, moonxyz_ and calctide_; never read by the library. */
typedef struct orvadel_stuff {
  double deg_per_rad; /* 57.29577951308232, degrees per radian */
  double pi;          /* 3.141592653589793 */
  double two_pi;      /* 6.283185307179586 */
} orvadel_stuff;

/* GRS80 ellipsoid for the host (16 bytes); written like stuff_, never read. */
typedef struct orvadel_comgrs {
  double semi_major_axis; /* 6378137.0 m */
  double ecc_squared;     /* 0.006694380022903416 */
} orvadel_comgrs;

/* The reference day (4 bytes): an MJD, 0 until setjd0_ or calctide_ sets it.
 * A host may also write it directly. */
typedef struct orvadel_mjdoff {
  int32_t reference_day;
} orvadel_mjdoff;

ORVADEL_API extern orvadel_stuff stuff_;
ORVADEL_API extern orvadel_comgrs comgrs_;
ORVADEL_API extern orvadel_mjdoff mjdoff_;

/* ------------------------------------------------------------------------------------
 * Library interface
 * ---------------------------------------------------------------------------------- */

/**
 * Stores the five constants into stuff_ and comgrs_.  Leaves mjdoff_ alone.
 * Writes blocks.
 */
ORVADEL_API void initialize_(void) ORVADEL_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Calendar and day numbers.  Calendar rule: every year divisible by 4 is a leap year
 * (no century rule), so day numbers agree with the Gregorian calendar from
 * 1 March 1900 through 28 February 2100 and differ by one day outside it.
 * Years before 1900 are refused: the outputs (and the reference day) keep what they held.
 * Day numbers that would fall outside the 32-bit range saturate at INT32_MIN/INT32_MAX.
 * ---------------------------------------------------------------------------------- */

/**
 * Civil date and time to a time pair.
 * @param[in]  year, month, day, hour, minute  civil fields; month, day, hour, minute are
 *             not range-checked and run on (month 13 is January of the next year).
 * @param[in]  second        seconds of the minute.
 * @param[out] mjd_day       day number of the date.
 * @param[out] day_fraction  (hour*3600 + minute*60 + second) / 86400, not folded into the day.
 * A year before 1900 writes neither output.
 */
ORVADEL_API void civmjd_(const int32_t* year, const int32_t* month, const int32_t* day,
                         const int32_t* hour, const int32_t* minute, const double* second,
                         int32_t* mjd_day, double* day_fraction) ORVADEL_NOEXCEPT;

/**
 * Time pair to civil date and time.  The date comes from mjd_day alone; the whole
 * day_fraction is read as the time of day (1.0 gives 24:00:00, 1.5 gives hour 36, a
 * negative fraction gives negative fields).  Each field is truncated, so a whole minute
 * may come back as the minute before with a second just below 60.
 * @param[in]  mjd_day, day_fraction  the time pair.
 * @param[out] year, month, day, hour, minute  civil fields.
 * @param[out] second        seconds, not rounded.
 * A non-finite fraction gives hour and minute 0 (NaN) or saturated (infinity) and a
 * non-finite second.  The date is in normal form (month 1 to 12, day 1 to 31) from day
 * number -2401476 (1 January of the year -4715 in this calendar) on; before it the
 * truncations toward zero give month 0 and other fields outside those ranges.
 */
ORVADEL_API void mjdciv_(const int32_t* mjd_day, const double* day_fraction, int32_t* year,
                         int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                         double* second) ORVADEL_NOEXCEPT;

/**
 * Sets the reference day mjdoff_ to the day number of a civil date.
 * @param[in] year, month, day  the date; a year before 1900 leaves mjdoff_ unchanged.
 * Writes blocks.
 */
ORVADEL_API void setjd0_(const int32_t* year, const int32_t* month,
                         const int32_t* day) ORVADEL_NOEXCEPT;

/**
 * Civil date and time to offset seconds from 0h of the reference day.
 * @param[in]  year, month, day, hour, minute, second  as for civmjd_.
 * @param[out] offset_seconds  (N - mjdoff_)*86400 + hour*3600 + minute*60 + second, s;
 *             negative before the reference day.  A year before 1900 writes nothing.
 * Reads mjdoff_.
 */
ORVADEL_API void civjts_(const int32_t* year, const int32_t* month, const int32_t* day,
                         const int32_t* hour, const int32_t* minute, const double* second,
                         double* offset_seconds) ORVADEL_NOEXCEPT;

/**
 * Offset seconds from 0h of the reference day to civil date and time.
 * @param[in]  offset_seconds  s; split into whole days (toward minus infinity) and a
 *             remainder in [0, 86400) (a tiny negative offset whose remainder rounds up
 *             to 86400 reads as 24:00 of the day before).
 * @param[out] year, month, day, hour, minute, second  as for mjdciv_.
 * A non-finite offset keeps the reference day's date with a non-finite time of day;
 * a day beyond the 32-bit range saturates.  Reads mjdoff_.
 */
ORVADEL_API void jtsciv_(const double* offset_seconds, int32_t* year, int32_t* month, int32_t* day,
                         int32_t* hour, int32_t* minute, double* second) ORVADEL_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Leap seconds and time scales.  Built-in table: GPS - UTC from 6 January 1980
 * (MJD 44244) through 30 June 2016 (MJD 57569), indexed by the GPS day; quiet NaN
 * outside.  Each step takes effect at 0h GPS of its first day.
 * ---------------------------------------------------------------------------------- */

/**
 * Terrestrial Time of a GPS instant.
 * @param[in] offset_seconds  GPS seconds on any base.
 * @return offset_seconds + 51.184 (TT - GPS).  Reads no state.
 */
ORVADEL_API double gps2tt_(const double* offset_seconds) ORVADEL_NOEXCEPT;

/**
 * UTC of a GPS instant.
 * @param[in] offset_seconds  GPS seconds from 0h of the reference day.
 * @return offset_seconds - gpsleap_(offset_seconds), UTC seconds on the same base; NaN
 *         when the GPS day of the offset lies outside the table and for a non-finite
 *         offset.  While mjdoff_ still holds 0 that is every offset short of the
 *         44244 days to 6 January 1980; offsets that reach the table count from MJD 0.
 * Reads mjdoff_.
 */
ORVADEL_API double gps2utc_(const double* offset_seconds) ORVADEL_NOEXCEPT;

/**
 * GPS minus UTC at an instant.
 * @param[in] offset_seconds  GPS seconds from 0h of the reference day.
 * @return 0 to 17 s for the GPS day in which the offset falls; a quiet NaN when that day
 *         lies outside the table, for an infinite offset, and for a day beyond the
 *         32-bit range.  A NaN offset gives the value of the reference day itself.
 * Reads mjdoff_.
 */
ORVADEL_API double gpsleap_(const double* offset_seconds) ORVADEL_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Geodesy (GRS80: a = 6378137.0 m, e^2 = 0.006694380022903416) and vector helpers
 * ---------------------------------------------------------------------------------- */

/**
 * Geodetic to Earth-fixed Cartesian coordinates.
 * @param[in]  lat_rad, lon_rad  geodetic latitude and longitude (east positive), rad.
 * @param[in]  height   ellipsoidal height, m.
 * @param[out] x, y, z  Earth-fixed position, m.
 * Writes blocks (re-stores stuff_ and comgrs_; does not read them).
 */
ORVADEL_API void geoxyz_(const double* lat_rad, const double* lon_rad, const double* height,
                         double* x, double* y, double* z) ORVADEL_NOEXCEPT;

/**
 * Earth-fixed vector to local north, east and up components (a pure rotation).
 * @param[in]  lat_rad, lon_rad  geodetic latitude and longitude of the station, rad.
 * @param[out] north, east, up   local components, in the unit of the input.
 * @param[in]  dx, dy, dz        Earth-fixed vector.
 * Note the order: the outputs stand between the angles and the inputs.
 */
ORVADEL_API void rge_(const double* lat_rad, const double* lon_rad, double* north, double* east,
                      double* up, const double* dx, const double* dy,
                      const double* dz) ORVADEL_NOEXCEPT;

/**
 * Local vector to range, azimuth and vertical angle.
 * @param[in]  north, east, up  local vector.
 * @param[out] range            its length, in the unit of the input.
 * @param[out] azimuth          atan2(east, north), rad, from north toward east: in (-pi, pi]
 *                              except that a north of -0 or below with an east of -0 (or a
 *                              negative east too small to move the angle) gives -pi, by
 *                              the sign rule of atan2.  Not folded to +pi.
 * @param[out] vertical_angle   atan2(up, horizontal length), rad, in [-pi/2, pi/2].
 */
ORVADEL_API void lhsaaz_(const double* north, const double* east, const double* up, double* range,
                         double* azimuth, double* vertical_angle) ORVADEL_NOEXCEPT;

/**
 * Scalar product and both norms of two 3-vectors.
 * @param[in]  a, b  3-vectors.
 * @param[out] dot, norm_a, norm_b
 */
ORVADEL_API void sprod_(const double* a, const double* b, double* dot, double* norm_a,
                        double* norm_b) ORVADEL_NOEXCEPT;

/**
 * Euclidean norm of a 3-vector.
 * @param[in] v  3-vector.
 * @return sqrt(v1^2 + v2^2 + v3^2).
 */
ORVADEL_API double enorm8_(const double* v) ORVADEL_NOEXCEPT;

/**
 * Clears a 3-vector.
 * @param[out] v  receives three +0.0.
 */
ORVADEL_API void zero_vec8_(double* v) ORVADEL_NOEXCEPT;

/**
 * Components of a vector in a frame turned by +angle about the x axis.
 * @param[in]  angle  rad.
 * @param[in]  x_in, y_in, z_in     components.
 * @param[out] x_out, y_out, z_out  (x, c*y + s*z, -s*y + c*z); may alias the inputs.
 */
ORVADEL_API void rot1_(const double* angle, const double* x_in, const double* y_in,
                       const double* z_in, double* x_out, double* y_out,
                       double* z_out) ORVADEL_NOEXCEPT;

/**
 * Components of a vector in a frame turned by +angle about the z axis.
 * @param[in]  angle  rad.
 * @param[in]  x_in, y_in, z_in     components.
 * @param[out] x_out, y_out, z_out  (c*x + s*y, -s*x + c*y, z); may alias the inputs.
 */
ORVADEL_API void rot3_(const double* angle, const double* x_in, const double* y_in,
                       const double* z_in, double* x_out, double* y_out,
                       double* z_out) ORVADEL_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Ephemerides.  Leap seconds are looked up through the reference day at offset
 * 86400*day_fraction, not through mjd_day: set mjdoff_ first.  A non-finite
 * day_fraction, or a time pair so far from J2000.0 that the sidereal angle in turns
 * does not fit 32 bits, gives NaN.
 * ---------------------------------------------------------------------------------- */

/**
 * Greenwich sidereal angle (linear GMST, UTC standing in for UT1).
 * @param[in]  mjd_day, day_fraction  GPS time pair.
 * @param[out] sidereal_angle  rad, in the closed interval [0, 2*pi]; NaN when the
 *             leap-second lookup fails.
 * Writes blocks; reads mjdoff_.
 */
ORVADEL_API void getghar_(const int32_t* mjd_day, const double* day_fraction,
                          double* sidereal_angle) ORVADEL_NOEXCEPT;

/**
 * Low-precision geocentric Sun, Earth-fixed: a Keplerian orbit with the equation of
 * centre to the second harmonic (Montenbruck and Gill, Satellite Orbits, 2000, section
 * 3.3.2), mean obliquity of J2000.0, turned by the sidereal angle of getghar_.
 * Accuracy against ERFA's eraEpv00 turned Earth-fixed the same way (UTC for UT1, no
 * precession or nutation on either side), 1980-01-06 to 2016-06-30 every 2 h: direction
 * 106" median, 254" largest; distance 2.1e-5 relative median, 8.4e-5 largest.  Most of
 * it is a drift of -0.32 degrees per century in longitude (the longitude of perihelion
 * is held at 282.94 degrees): about +200" in 1980, -170" in 2016.
 * @param[in]  mjd_day, day_fraction  GPS time pair.
 * @param[out] sun  (x, y, z), m; x and y NaN when the leap-second lookup fails, z finite.
 * Writes blocks; reads mjdoff_.
 */
ORVADEL_API void sunxyz_(const int32_t* mjd_day, const double* day_fraction,
                         double* sun) ORVADEL_NOEXCEPT;

/**
 * Low-precision geocentric Moon, Earth-fixed: the principal terms of the lunar series
 * (fourteen in longitude, eight in latitude, eight in distance; Montenbruck and Gill,
 * Satellite Orbits, 2000, section 3.3.2), mean obliquity of J2000.0, turned by the
 * sidereal angle that getghar_ gives for the same time pair.
 * Accuracy against ERFA's eraMoon98 turned Earth-fixed the same way, 1980-01-06 to
 * 2016-06-30 every 2 h: direction 52" median, 322" largest; distance 3.0e-4 relative
 * median, 1.3e-3 largest.  In the tide, the low-precision Sun and Moon together differ
 * from ERFA's by up to 1.05 mm over 1980-2016 (0.73 mm over 2009).
 * @param[in]  mjd_day, day_fraction  GPS time pair.
 * @param[out] moon  (x, y, z), m; x and y NaN when the leap-second lookup fails, z finite.
 * Writes blocks (as getghar_ does, once more); reads mjdoff_.
 */
ORVADEL_API void moonxyz_(const int32_t* mjd_day, const double* day_fraction,
                          double* moon) ORVADEL_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Tide model.  Pure: these routines touch no block and may run concurrently.
 * A station on the polar axis (x = y = 0, z != 0) is given longitude 0 in the
 * corrections, so its displacement is finite; a station, Sun or Moon at the geocentre
 * gives NaN.  A station off the axis but so close to it that x*x + y*y underflows to 0
 * (|x| and |y| below about 2e-162 m) has no usable longitude: its displacement and all
 * five corrections are NaN.
 * ---------------------------------------------------------------------------------- */

/**
 * Step-1 correction: out-of-phase response, diurnal band.
 * @param[in]  station, sun, moon  Earth-fixed positions, m.
 * @param[in]  sun_factor, moon_factor  degree-2 scale factors of the bodies, m.
 * @param[out] correction  Earth-fixed, m.
 */
ORVADEL_API void st1idiu_(const double* station, const double* sun, const double* moon,
                          const double* sun_factor, const double* moon_factor,
                          double* correction) ORVADEL_NOEXCEPT;

/** Step-1 correction: out-of-phase response, semidiurnal band.  Arguments as st1idiu_. */
ORVADEL_API void st1isem_(const double* station, const double* sun, const double* moon,
                          const double* sun_factor, const double* moon_factor,
                          double* correction) ORVADEL_NOEXCEPT;

/** Step-1 correction: latitude dependence through l(1), diurnal and semidiurnal bands
 *  together; perpendicular to the station vector.  Arguments as st1idiu_. */
ORVADEL_API void st1l1_(const double* station, const double* sun, const double* moon,
                        const double* sun_factor, const double* moon_factor,
                        double* correction) ORVADEL_NOEXCEPT;

/**
 * Step-2 correction: frequency dependence of the Love and Shida numbers, diurnal band
 * (31 constituents).
 * @param[in]  station  Earth-fixed position, m.
 * @param[in]  hour_tt  hour of the TT day, h.
 * @param[in]  tide_centuries  Julian centuries of TT (detide_ counts from MJD 51544.0).
 * @param[out] correction  Earth-fixed, m.
 */
ORVADEL_API void step2diu_(const double* station, const double* hour_tt,
                           const double* tide_centuries, double* correction) ORVADEL_NOEXCEPT;

/** Step-2 correction, long-period band (5 constituents).  Arguments as step2diu_;
 *  hour_tt is not read.  The correction has no east part. */
ORVADEL_API void step2lon_(const double* station, const double* hour_tt,
                           const double* tide_centuries, double* correction) ORVADEL_NOEXCEPT;

/**
 * Solid Earth tide displacement of a station at one instant: degree-2 and degree-3
 * tides of the Sun and the Moon plus the five corrections above.
 * @param[in]  station  Earth-fixed position, m.
 * @param[in]  mjd_day, day_fraction  GPS time pair of the instant.
 * @param[in]  sun, moon  Earth-fixed positions of the bodies at the instant, m.
 * @param[out] displacement  Earth-fixed, m; written once complete, so it may alias station.
 * A TT day number mjd_day + (86400*day_fraction + 51.184)/86400 outside the 32-bit range
 * has no hour of the TT day: the displacement is then NaN.
 */
ORVADEL_API void detide_(const double* station, const int32_t* mjd_day, const double* day_fraction,
                         const double* sun, const double* moon,
                         double* displacement) ORVADEL_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Daily series
 * ---------------------------------------------------------------------------------- */

/**
 * One-day, one-minute series of the tide at a station on the ellipsoid (height 0).
 * @param[in,out] year, month, day  civil date (GPS); written back in normal form
 *                (2016-01-32 reads 2016-02-01 afterwards).
 * @param[in]     lat_deg   geodetic latitude, degrees, north positive; not checked.
 * @param[in,out] lon_deg   longitude, degrees, east positive; one step of +-360 brings it
 *                toward [0, 360) and is written back only when it changes it.
 * @param[in]     store_flag  nonzero: series is filled; zero: series is not touched.
 * @param[out]    series    1441 rows by 4 columns, column by column (element
 *                (c-1)*1441 + k): seconds 60k, north, east, up in metres.  Days outside
 *                the leap-second table give NaN in columns 2 to 4 (the 24:00 row looks
 *                up the next day).
 * Sets mjdoff_ to the day.  A year before 1900, or a date whose normal form lies before
 * 1900 (1900-00-01 is 1899-12-01), returns at once: every argument, series, mjdoff_ and
 * the constant blocks stay untouched.
 * Writes blocks; reads mjdoff_.
 */
ORVADEL_API void calctide_(int32_t* year, int32_t* month, int32_t* day, const double* lat_deg,
                           double* lon_deg, const int32_t* store_flag,
                           double* series) ORVADEL_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVADEL_H */
