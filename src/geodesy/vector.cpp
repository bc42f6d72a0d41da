/*
 * Forms lengths, scalar products and frame rotations directly from the components, with no shared
 * state, so each result depends on the arguments alone.
 */
#include "geodesy/vector.hpp"

#include <cmath>

namespace orvadel::geodesy {

double norm(const vec3& v) noexcept { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double dot(const vec3& a, const vec3& b) noexcept {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

vec3 rotate_frame_x(double angle, const vec3& v) noexcept {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // At angle pi/2, (0, 1, 0) becomes (0, 0, -1) to rounding.
  return {v[0], c * v[1] + s * v[2], -s * v[1] + c * v[2]};
}

vec3 rotate_frame_z(double angle, const vec3& v) noexcept {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
}

}  // namespace orvadel::geodesy
