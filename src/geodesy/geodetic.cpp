#include "geodesy/geodetic.hpp"

#include <cmath>

#include "constants.hpp"

namespace orvadel::geodesy {

vec3 geodetic_to_ecef(double lat_rad, double lon_rad, double height) noexcept {
  const double s = std::sin(lat_rad);
  const double c = std::cos(lat_rad);
  // Radius of curvature in the prime vertical.
  const double n = grs80_semi_major_axis / std::sqrt(1.0 - grs80_ecc_squared * s * s);
  return {(n + height) * c * std::cos(lon_rad), (n + height) * c * std::sin(lon_rad),
          (n * grs80_one_minus_ecc_squared + height) * s};
}

local_frame make_local_frame(double lat_rad, double lon_rad) noexcept {
  return {std::sin(lat_rad), std::cos(lat_rad), std::sin(lon_rad), std::cos(lon_rad)};
}

vec3 ecef_to_local(const local_frame& f, const vec3& v) noexcept {
  const double dx = v[0], dy = v[1], dz = v[2];
  return {-f.sin_lat * f.cos_lon * dx - f.sin_lat * f.sin_lon * dy + f.cos_lat * dz,
          -f.sin_lon * dx + f.cos_lon * dy,
          f.cos_lat * f.cos_lon * dx + f.cos_lat * f.sin_lon * dy + f.sin_lat * dz};
}

range_azimuth local_to_range_azimuth(const vec3& neu) noexcept {
  const double north = neu[0], east = neu[1], up = neu[2];
  return {std::sqrt(north * north + east * east + up * up), std::atan2(east, north),
          std::atan2(up, std::sqrt(north * north + east * east))};
}

}  // namespace orvadel::geodesy
