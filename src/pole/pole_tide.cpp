/*
 * Gives the pole tide in plain doubles: the station functions wrap their arguments as one-lane
 * values, run the header's lane templates and unwrap the result, so scalar and vector callers
 * share one set of formulas.
 */
#include "pole/pole_tide.hpp"

#include <cmath>

namespace orvadel::pole {

pole_position secular_pole(double years_since_2000) noexcept {
  return {(55.0 + 1.677 * years_since_2000) * 1e-3, (320.5 + 3.460 * years_since_2000) * 1e-3};
}

// The whole days are subtracted as integers, hence exactly, before the fraction enters: day 51909
// with fraction 0.75 gives (365 - 0.5 + 0.75) / 365.25 = 1.
double years_since_2000(std::int32_t mjd, double day_fraction) noexcept {
  return (static_cast<double>(mjd - 51544) - 0.5 + day_fraction) / 365.25;
}

wobble wobble_of(double x_p_as, double y_p_as, double years_since_2000) noexcept {
  const pole_position s = secular_pole(years_since_2000);
  return {x_p_as - s.x_as, -(y_p_as - s.y_as)};
}

namespace {

using wide::w1;

station_direction plain(const direction_lanes<w1>& d) noexcept {
  return {d.sin_lat.v, d.cos_lat.v, d.sin_lon.v, d.cos_lon.v};
}
direction_lanes<w1> lanes(const station_direction& d) noexcept {
  return {{d.sin_lat}, {d.cos_lat}, {d.sin_lon}, {d.cos_lon}};
}
pole_station plain(const station_lanes<w1>& s) noexcept {
  return {{s.per_m1[0].v, s.per_m1[1].v, s.per_m1[2].v},
          {s.per_m2[0].v, s.per_m2[1].v, s.per_m2[2].v}};
}

}  // namespace

station_direction direction_of(const vec3& p) noexcept {
  return plain(direction_of_position(w1{p[0]}, w1{p[1]}, w1{p[2]}));
}

pole_station pole_station_ecef(const station_direction& d) noexcept {
  return plain(station_ecef(lanes(d)));
}

// sin_phi and cos_phi belong to the geodetic latitude, d to the geocentric one; passing d's own
// pair would drop the tilt between the two verticals.
pole_station pole_station_neu(const station_direction& d, double sin_phi, double cos_phi) noexcept {
  return plain(station_neu(lanes(d), w1{sin_phi}, w1{cos_phi}));
}

}  // namespace orvadel::pole
