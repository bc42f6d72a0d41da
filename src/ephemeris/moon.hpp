// Low-precision geocentric position of the Moon, in stages, so that a caller may take
// the sines and cosines of the Sun's and the Moon's angles two at a time.
#pragma once

#include "phasor.hpp"
#include "types.hpp"

namespace orvadel::ephemeris {

// Fundamental arguments in degrees at centuries_tt (Julian centuries of TT since
// J2000.0), linear in time and not reduced to one turn.
struct moon_arguments {
  double l0;  // mean longitude, of date
  double l;   // Moon's mean anomaly
  double lp;  // Sun's mean anomaly
  double f;   // Moon's mean argument of latitude
  double d;   // mean elongation of the Moon from the Sun
};
moon_arguments moon_arguments_at(double centuries_tt) noexcept;

// The periodic series (moon_tables.hpp) from the arguments and e^(i l), e^(i l'),
// e^(i F), e^(i D): every combination is a product of those phasors.
struct moon_series {
  double longitude_deg;       // ecliptic longitude, mean equinox of J2000.0
  double s_deg;               // argument S of the main latitude term
  double other_latitude_deg;  // the latitude terms but the main one
  double distance;            // m
};
moon_series moon_series_from(double centuries_tt, const moon_arguments& a, const phasor& e_l,
                             const phasor& e_lp, const phasor& e_f, const phasor& e_d) noexcept;

// Celestial equatorial (x, y, z) of the Moon in metres from the series and e^(i S):
// ecliptic coordinates turned to the equator by the mean obliquity of J2000.0.
vec3 moon_equatorial_from(const moon_series& m, const phasor& e_s) noexcept;

}  // namespace orvadel::ephemeris
