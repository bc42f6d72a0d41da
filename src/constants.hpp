// The fixed constants that the library computes with.  The exported blocks stuff_ and
// comgrs_ receive copies of the first five; no computation reads the blocks.
#pragma once

#include "float_contract.hpp"

namespace orvadel {

inline constexpr double deg_per_rad = 57.29577951308232;  // 180/pi, nearest double
inline constexpr double pi = 3.141592653589793;
inline constexpr double two_pi = 6.283185307179586;

// Two ways from degrees to radians, which differ by at most a unit in the last place of
// the angle.  The station's latitude and longitude and the sidereal angle are divided by
// deg_per_rad.  The step-2 arguments are multiplied by pi/180, as the model forms them.
// The Sun and the Moon take the product too, where the model divides: one product per
// angle instead of a division, within the tolerance their positions are held to.
inline constexpr double rad_per_deg = 0.017453292519943295;  // pi/180, nearest double
constexpr double radians_by_division(double deg) noexcept { return deg / deg_per_rad; }
constexpr double radians_by_product(double deg) noexcept { return deg * rad_per_deg; }

// GRS80 ellipsoid.  e^2 is the published constant, not derived from a flattening.
inline constexpr double grs80_semi_major_axis = 6378137.0;  // m
inline constexpr double grs80_ecc_squared = 0.006694380022903416;
inline constexpr double grs80_one_minus_ecc_squared = 0.9933056199770965;  // 1 - e^2 in double
static_assert(1.0 - grs80_ecc_squared == grs80_one_minus_ecc_squared);

inline constexpr double seconds_per_day = 86400.0;
inline constexpr double seconds_per_hour = 3600.0;
inline constexpr double seconds_per_minute = 60.0;
inline constexpr double hours_per_day = 24.0;
inline constexpr double tt_minus_gps_s = 51.184;  // TT - GPS: TAI - GPS (19 s) + TT - TAI
inline constexpr double days_per_julian_century = 36525.0;
inline constexpr double metres_per_millimetre = 0.001;

// Mean obliquity of the ecliptic at J2000.0, 23.43929111 degrees, used for every date.
inline constexpr double cos_obliquity = 0.9174820620768958;
inline constexpr double sin_obliquity = 0.3977771559141214;

}  // namespace orvadel
