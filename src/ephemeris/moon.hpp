// Low-precision geocentric position of the Moon.
#pragma once

#include <cstdint>

#include "phasor.hpp"
#include "types.hpp"

namespace orvadel::ephemeris {

// Celestial equatorial (x, y, z) of the Moon in metres: fourteen periodic terms in
// ecliptic longitude, eight in latitude and eight in distance, turned to the equator
// with the mean obliquity of J2000.0.
vec3 moon_position_equatorial(double centuries_tt) noexcept;

// The stages of moon_position_equatorial, for a caller that takes the sines and
// cosines of two bodies at once: the fundamental arguments (deg); from them and their
// phasors the periodic series, up to the argument s of the main latitude term; from
// those and e^(i s) the position.
struct moon_arguments {
  double l0, l, lp, f, d;  // mean longitude, anomalies of Moon and Sun, F, D
};
moon_arguments moon_arguments_at(double centuries_tt) noexcept;
struct moon_series {
  double longitude_deg;      // of the mean equinox of J2000.0
  double s_deg;              // argument of the main latitude term
  double other_latitude_deg; // the other latitude terms
  double distance;           // m
};
moon_series moon_series_from(double centuries_tt, const moon_arguments& a, const phasor& e_l,
                             const phasor& e_lp, const phasor& e_f, const phasor& e_d) noexcept;
vec3 moon_equatorial_from(const moon_series& m, const phasor& e_s) noexcept;

}  // namespace orvadel::ephemeris
