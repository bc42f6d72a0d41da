// Small 3-vector helpers: scalar product, norms, rotations of the frame about an axis.
#pragma once

#include "types.hpp"

namespace orvadel::geodesy {

// sqrt(v1^2 + v2^2 + v3^2), the squares added from left to right.
double norm(const vec3& v) noexcept;

// a1*b1 + a2*b2 + a3*b3, added from left to right.
double dot(const vec3& a, const vec3& b) noexcept;

// Components of an unchanged vector in a frame turned by +angle (rad) about the x axis
// (rotate_frame_x) or the z axis (rotate_frame_z).
vec3 rotate_frame_x(double angle, const vec3& v) noexcept;
vec3 rotate_frame_z(double angle, const vec3& v) noexcept;

}  // namespace orvadel::geodesy
