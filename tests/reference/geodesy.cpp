// Geodetic position on the GRS80 ellipsoid and the local north/east/up frame.
#include <cmath>

#include "reference.hpp"

namespace orvadel::reference {

namespace {

constexpr double semi_major_axis = 6378137.0;                 // m
constexpr double ecc_squared = 0.006694380022903416;          // published, not from a flattening
constexpr double one_minus_ecc_squared = 0.9933056199770965;  // 1 - e^2 in double
static_assert(1.0 - ecc_squared == one_minus_ecc_squared, "1 - e^2 as its own constant");

}  // namespace

vec3 geoxyz(double lat_rad, double lon_rad, double height) {
  const double s = std::sin(lat_rad);
  const double c = std::cos(lat_rad);
  // Radius of curvature in the prime vertical.
  const double n = semi_major_axis / std::sqrt(1.0 - ecc_squared * (s * s));
  return {(n + height) * c * std::cos(lon_rad), (n + height) * c * std::sin(lon_rad),
          (n * one_minus_ecc_squared + height) * s};
}

vec3 rge(double lat_rad, double lon_rad, const vec3& d) {
  const double sin_phi = std::sin(lat_rad), cos_phi = std::cos(lat_rad);
  const double sin_lam = std::sin(lon_rad), cos_lam = std::cos(lon_rad);
  return {-sin_phi * cos_lam * d[0] - sin_phi * sin_lam * d[1] + cos_phi * d[2],
          -sin_lam * d[0] + cos_lam * d[1],
          cos_phi * cos_lam * d[0] + cos_phi * sin_lam * d[1] + sin_phi * d[2]};
}

}  // namespace orvadel::reference
