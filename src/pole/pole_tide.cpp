#include "pole/pole_tide.hpp"

#include <cmath>

namespace orvadel::pole {

namespace {
constexpr double mm = 1e-3;
}

pole_position secular_pole(double years_since_2000) noexcept {
  return {(55.0 + 1.677 * years_since_2000) * 1e-3, (320.5 + 3.460 * years_since_2000) * 1e-3};
}

double years_since_2000(std::int32_t mjd, double day_fraction) noexcept {
  return (static_cast<double>(mjd - 51544) - 0.5 + day_fraction) / 365.25;
}

wobble wobble_of(double x_p_as, double y_p_as, double years_since_2000) noexcept {
  const pole_position s = secular_pole(years_since_2000);
  return {x_p_as - s.x_as, -(y_p_as - s.y_as)};
}

pole_station pole_station_of(const vec3& p, const geodesy::local_frame* frame) noexcept {
  // The geocentric direction of the station: sin and cos of its latitude phi' (the
  // colatitude theta is pi/2 - phi': sin theta = cos phi', cos theta = sin phi') and of
  // its longitude.
  const double rho = std::hypot(p[0], p[1]);
  const double r = std::hypot(rho, p[2]);
  const double sin_phi = p[2] / r, cos_phi = rho / r;
  const double lambda = std::atan2(p[1], p[0]);
  const double sin_lambda = std::sin(lambda), cos_lambda = std::cos(lambda);
  // (7.26) with sin 2 theta = 2 sin phi' cos phi', cos 2 theta = sin^2 phi' - cos^2 phi',
  // cos theta = sin phi'; per unit m1 (c = cos lambda, s = sin lambda) and m2 (c = sin
  // lambda, s = -cos lambda).
  const double radial = -33.0 * mm * (2.0 * sin_phi * cos_phi);
  const double south = -9.0 * mm * (sin_phi * sin_phi - cos_phi * cos_phi);
  const double east = 9.0 * mm * sin_phi;
  // Unit vectors of the sphere, Earth-fixed: up, south, east.
  const vec3 up = {cos_phi * cos_lambda, cos_phi * sin_lambda, sin_phi};
  const vec3 to_south = {sin_phi * cos_lambda, sin_phi * sin_lambda, -cos_phi};
  const vec3 to_east = {-sin_lambda, cos_lambda, 0.0};
  const auto combine = [&](double c, double s) {
    vec3 v;
    for (int k = 0; k < 3; ++k)
      v[k] = radial * c * up[k] + south * c * to_south[k] + east * s * to_east[k];
    return v;
  };
  pole_station out{combine(cos_lambda, sin_lambda), combine(sin_lambda, -cos_lambda)};
  if (frame != nullptr) {
    out.per_m1 = geodesy::ecef_to_local(*frame, out.per_m1);
    out.per_m2 = geodesy::ecef_to_local(*frame, out.per_m2);
  }
  return out;
}

}  // namespace orvadel::pole
