// Step-1 corrections to the solid-tide displacement: the out-of-phase response of the
// diurnal and semidiurnal bands and the latitude dependence through l(1).  Each takes
// the Earth-fixed station, Sun and Moon (m) and the bodies' degree-2 scale factors (m)
// and gives an Earth-fixed correction in metres.
#pragma once

#include "tide/station_geometry.hpp"
#include "types.hpp"

namespace orvadel::tide {

vec3 out_of_phase_diurnal(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
                          double moon_factor) noexcept;
vec3 out_of_phase_semidiurnal(const vec3& station, const vec3& sun, const vec3& moon,
                              double sun_factor, double moon_factor) noexcept;
vec3 latitude_dependence_l1(const vec3& station, const vec3& sun, const vec3& moon,
                            double sun_factor, double moon_factor) noexcept;

// What the three corrections share: the sums over the Sun and the Moon of
// F Z (X sin(lon) - Y cos(lon)) / r^2 and F Z (X cos(lon) + Y sin(lon)) / r^2 (diurnal),
// and of F ((X^2 - Y^2) sin 2lon - 2 X Y cos 2lon) / r^2 and
// F ((X^2 - Y^2) cos 2lon + 2 X Y sin 2lon) / r^2 (semidiurnal).
struct band_sums {
  double s, c;
};
struct step1_sums {
  band_sums diurnal, semidiurnal;
};
step1_sums make_step1_sums(const station_geometry& g, const vec3& sun, const vec3& moon,
                           double sun_factor, double moon_factor) noexcept;

// The corrections in the station's frame from the shared parts; local_to_ecef of each
// is the one above bit for bit.
local_triple out_of_phase_diurnal(const station_geometry& g, const step1_sums& sums) noexcept;
local_triple out_of_phase_semidiurnal(const station_geometry& g, const step1_sums& sums) noexcept;
local_triple latitude_dependence_l1(const station_geometry& g, const step1_sums& sums) noexcept;

// The three together in the station's frame.
local_triple step1_corrections(const station_geometry& g, const vec3& sun, const vec3& moon,
                               double sun_factor, double moon_factor) noexcept;

}  // namespace orvadel::tide
