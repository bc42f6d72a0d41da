// Mass ratios to the Earth and the Earth's radius of the tide model (IERS Conventions
// 2003, section 7.1.2).
#pragma once

namespace orvadel::tide {

inline constexpr double sun_mass_ratio = 332945.943062;  // Sun / Earth
inline constexpr double moon_mass_ratio = 0.012300034;   // Moon / Earth
inline constexpr double earth_radius = 6378136.55;       // m

}  // namespace orvadel::tide
