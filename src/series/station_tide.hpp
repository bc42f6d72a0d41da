// The tide of one station at one instant, in two halves that a batch may share: what a
// station brings (its Earth-fixed position, the geometry of the corrections, its local
// frame) and what an instant brings (the Sun, the Moon and the terms of the tide that no
// station changes).  The daily series, the command-line tool and any batch of points
// and instants go through these three functions and no other.
#pragma once

#include <cstdint>

#include "ephemeris/bodies.hpp"
#include "geodesy/geodetic.hpp"
#include "tide/displacement.hpp"
#include "types.hpp"

namespace orvadel::series {

struct station {
  vec3 ecef;                   // Earth-fixed position, m
  tide::station_terms terms;   // geocentric geometry and the factors of the displacement
  geodesy::local_frame frame;  // geodetic north, east and up
};

// A station at geodetic latitude and longitude (rad, east positive) and ellipsoidal
// height (m) on GRS80.
station station_at(double lat_rad, double lon_rad, double height) noexcept;

// A station at an Earth-fixed position (m), which it keeps as it is; its local frame is
// that of its geodetic latitude and longitude on GRS80 (ecef_to_geodetic).
station station_at_ecef(const vec3& ecef) noexcept;

struct instant {
  ephemeris::sun_and_moon bodies;  // Earth-fixed, m
  tide::instant_terms terms;
};

// A GPS time pair; leap_seconds is GPS - UTC, which only the sidereal angle needs (a NaN
// leap second gives NaN displacements).
instant instant_at(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept;

struct displacement {
  vec3 ecef;  // Earth-fixed x, y, z, m
  vec3 neu;   // north, east, up at the station, m
};

// The tide displacement of the station at the instant, as detide_ gives it for the same
// station, instant, Sun and Moon, and turned into the station's frame as rge_ turns it.
displacement station_tide(const station& s, const instant& t) noexcept;

}  // namespace orvadel::series
