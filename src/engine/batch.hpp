// The computations of the engine over checked arguments: every element is checked
// against the domain first, and only then is anything computed or written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/drivers.hpp"
#include "engine/inputs.hpp"
#include "engine/outcome.hpp"
#include "engine/settings.hpp"
#include "time/tick_counts.hpp"

namespace orvadel::engine {

// Every point at every instant, to the layout of out (drivers.hpp), whose every element
// the caller has checked.
outcome tide_outer(const settings& s, const point_reader& points, const instant_reader& instants,
                   const batch::out_layout& out);

// Point k at instant k, to the layout of out (pairs the point stride apart).
outcome tide_pairwise(const settings& s, const point_reader& points, const instant_reader& instants,
                      const batch::out_layout& out);

// The Earth-fixed Sun and Moon at each instant (either output may be null).
outcome sun_moon(const settings& s, const instant_reader& instants, double* sun, double* moon);

// GPS - UTC at each instant.
outcome gps_minus_utc(const settings& s, const instant_reader& instants, double* out);

// The sidereal angle the series' Sun and Moon turn by, at each instant.
outcome sidereal_angle(const settings& s, const instant_reader& instants, double* out);

// Day numbers and seconds of counts of a tick from 1970 (time/tick_counts.hpp); a count
// whose day does not fit 32 bits is a domain error at its index, with nothing written.
outcome instants_from_counts(const settings& s, const std::int64_t* counts, std::size_t n,
                             time::tick_unit unit, std::int32_t* mjd, double* seconds);

// How many threads a call of the given work would use, out of those it may (0: all
// cores): no more than one per min_work_per_thread units (a unit is about one station
// at one instant).
unsigned threads_for(unsigned allowed, double work_units) noexcept;

}  // namespace orvadel::engine
