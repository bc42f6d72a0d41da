// C entries of the geodetic conversion, the local frame and the vector helpers.
#include "blocks.hpp"
#include "geodesy/geodetic.hpp"
#include "geodesy/vector.hpp"

using orvadel::abi::load_vec3;

extern "C" {

ORVADEL_API void geoxyz_(const double* lat_rad, const double* lon_rad, const double* height,
                         double* x, double* y, double* z) ORVADEL_NOEXCEPT {
  orvadel::abi::store_constant_blocks();
  // The result is complete in p before the first store, so an output may share storage with an
  // input.
  const auto p = orvadel::geodesy::geodetic_to_ecef(*lat_rad, *lon_rad, *height);
  *x = p[0];
  *y = p[1];
  *z = p[2];
}

// The outputs sit between the angles and the vector in the argument list. The frame is built anew
// on each call; at latitude and longitude 0, (1, 0, 0) comes out as up = 1.
ORVADEL_API void rge_(const double* lat_rad, const double* lon_rad, double* north, double* east,
                      double* up, const double* dx, const double* dy,
                      const double* dz) ORVADEL_NOEXCEPT {
  const auto neu = orvadel::geodesy::ecef_to_local(
      orvadel::geodesy::make_local_frame(*lat_rad, *lon_rad), {*dx, *dy, *dz});
  *north = neu[0];
  *east = neu[1];
  *up = neu[2];
}

// Azimuth is negative west of north: north 0, east -1, up 0 gives range 1, azimuth -pi/2 and
// vertical angle 0.
ORVADEL_API void lhsaaz_(const double* north, const double* east, const double* up, double* range,
                         double* azimuth, double* vertical_angle) ORVADEL_NOEXCEPT {
  const auto r = orvadel::geodesy::local_to_range_azimuth({*north, *east, *up});
  *range = r.range;
  *azimuth = r.azimuth;
  *vertical_angle = r.vertical_angle;
}

ORVADEL_API void sprod_(const double* a, const double* b, double* dot, double* norm_a,
                        double* norm_b) ORVADEL_NOEXCEPT {
  const auto va = load_vec3(a);
  const auto vb = load_vec3(b);
  // All three results wait in locals until both vectors have been used, so outputs may overlap
  // inputs. For (1, 2, 2) and (2, 0, 0) the norms are 3 and 2 and the product is 2.
  const double na = orvadel::geodesy::norm(va);
  const double nb = orvadel::geodesy::norm(vb);
  const double d = orvadel::geodesy::dot(va, vb);
  *norm_a = na;
  *norm_b = nb;
  *dot = d;
}

ORVADEL_API double enorm8_(const double* v) ORVADEL_NOEXCEPT {
  return orvadel::geodesy::norm(load_vec3(v));
}

// Writes exactly three doubles, so v needs room for them; later elements of a longer array stay as
// they were.
ORVADEL_API void zero_vec8_(double* v) ORVADEL_NOEXCEPT {
  v[0] = 0.0;
  v[1] = 0.0;
  v[2] = 0.0;
}

// Every input is read before any output is written, so the outputs may alias the inputs.
ORVADEL_API void rot1_(const double* angle, const double* x_in, const double* y_in,
                       const double* z_in, double* x_out, double* y_out,
                       double* z_out) ORVADEL_NOEXCEPT {
  const auto r = orvadel::geodesy::rotate_frame_x(*angle, {*x_in, *y_in, *z_in});
  *x_out = r[0];
  *y_out = r[1];
  *z_out = r[2];
}

ORVADEL_API void rot3_(const double* angle, const double* x_in, const double* y_in,
                       const double* z_in, double* x_out, double* y_out,
                       double* z_out) ORVADEL_NOEXCEPT {
  // r holds the whole rotated vector before any store, which permits rotation in place.
  const auto r = orvadel::geodesy::rotate_frame_z(*angle, {*x_in, *y_in, *z_in});
  *x_out = r[0];
  *y_out = r[1];
  *z_out = r[2];
}

}  // extern "C"
