/*
 * Prepares a station and an instant separately, then combines them into a displacement. Both kinds
 * of builder set the positions first, because the terms are computed from them. station_tide only
 * reads its two arguments, so either one can be reused across calls.
 */
#include "series/station_tide.hpp"

namespace orvadel::series {

station station_at(double lat_rad, double lon_rad, double height) noexcept {
  station s{};
  s.ecef = geodesy::geodetic_to_ecef(lat_rad, lon_rad, height);
  s.terms = tide::make_station_terms(s.ecef);
  s.frame = geodesy::make_local_frame(lat_rad, lon_rad);
  return s;
}

station station_at_ecef(const vec3& ecef) noexcept {
  const geodesy::geodetic_point g = geodesy::ecef_to_geodetic(ecef);
  station s{};
  s.ecef = ecef;
  s.terms = tide::make_station_terms(s.ecef);
  // The frame takes geodetic angles, while the terms above come straight from the Earth-fixed
  // position.
  s.frame = geodesy::make_local_frame(g.lat_rad, g.lon_rad);
  return s;
}

instant instant_at(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept {
  instant t{};
  t.bodies = ephemeris::sun_and_moon_ecef(mjd_day, day_fraction, leap_seconds);
  t.terms = tide::make_instant_terms(mjd_day, day_fraction, t.bodies.sun, t.bodies.moon);
  return t;
}

displacement station_tide(const station& s, const instant& t) noexcept {
  const vec3 d = tide::tide_displacement(s.terms, t.terms);
  return {d, geodesy::ecef_to_local(s.frame, d)};
}

}  // namespace orvadel::series
