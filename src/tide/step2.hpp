// Step-2 corrections: frequency dependence of the Love and Shida numbers in the diurnal
// and long-period bands, summed over the constituents of step2_tables.hpp, each band on
// its own, by the formulas the whole displacement sums (tide_of.hpp).
#pragma once

#include "types.hpp"

namespace orvadel::tide {

// Fundamental arguments in degrees, as their polynomials give them: not reduced to one
// turn (the sums bring each within half a turn of zero, exactly).
struct fundamental_arguments {
  double s_prime;  // Moon's mean longitude plus general precession in longitude
  double tau;      // mean lunar time (diurnal band only)
  double h;        // Sun's mean longitude
  double p;        // longitude of the Moon's perigee
  double n_prime;  // negative longitude of the Moon's node
  double ps;       // longitude of the Sun's perigee
};

// The arguments at hour_tt (h) and tide_centuries (Julian centuries of TT).
fundamental_arguments step2_arguments(double hour_tt, double tide_centuries) noexcept;

// Earth-fixed corrections in metres of a station (Earth-fixed, m), as the C entries give.
vec3 frequency_correction_diurnal(const vec3& station, double hour_tt,
                                  double tide_centuries) noexcept;
vec3 frequency_correction_long_period(const vec3& station, double tide_centuries) noexcept;

}  // namespace orvadel::tide
