// Step-1 corrections to the solid-tide displacement: the out-of-phase response of the
// diurnal and semidiurnal bands and the latitude dependence through l(1), each on its
// own.  Each takes the Earth-fixed station, Sun and Moon (m) and the bodies' degree-2
// scale factors (m) and gives an Earth-fixed correction in metres, by the formulas the
// whole displacement sums (tide_of.hpp).
#pragma once

#include "types.hpp"

namespace orvadel::tide {

vec3 out_of_phase_diurnal(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
                          double moon_factor) noexcept;
vec3 out_of_phase_semidiurnal(const vec3& station, const vec3& sun, const vec3& moon,
                              double sun_factor, double moon_factor) noexcept;
vec3 latitude_dependence_l1(const vec3& station, const vec3& sun, const vec3& moon,
                            double sun_factor, double moon_factor) noexcept;

}  // namespace orvadel::tide
