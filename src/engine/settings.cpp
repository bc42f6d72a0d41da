#include "engine/settings.hpp"

#include <cmath>

#include "engine/leap_tables.hpp"
#include "ephemeris/precise.hpp"

namespace orvadel::engine {

orvadel_options default_options() noexcept {
  orvadel_options o{};
  o.size = sizeof(orvadel_options);
  o.scale = ORVADEL_SCALE_GPS;
  o.frame = ORVADEL_FRAME_NEU;
  o.tide_system = ORVADEL_TIDE_FREE;
  o.ephemeris = ORVADEL_EPHEMERIS_SERIES;
  o.points = ORVADEL_POINTS_GEODETIC;
  o.threads = 0;
  o.leap_table = nullptr;
  o.dut1 = 0.0;
  return o;
}

outcome read_settings(const orvadel_options* options, settings& s) {
  // The size first, and nothing beyond it: a struct of another layout may be shorter.
  // Only the one layout exists so far; an older, smaller one would be read here field
  // by field, with the defaults for what it lacks.
  if (options != nullptr && options->size != sizeof(orvadel_options)) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "options.size is %zu, not the size of any orvadel_options this engine "
                   "knows (%zu): fill the options with orvadel_options_init",
                   options->size, sizeof(orvadel_options));
  }
  const orvadel_options o = options != nullptr ? *options : default_options();
  switch (o.scale) {
    case ORVADEL_SCALE_GPS:
      s.scale = time::time_scale::gps;
      break;
    case ORVADEL_SCALE_UTC:
      s.scale = time::time_scale::utc;
      break;
    case ORVADEL_SCALE_TAI:
      s.scale = time::time_scale::tai;
      break;
    case ORVADEL_SCALE_TT:
      s.scale = time::time_scale::tt;
      break;
    default:
      return failure(ORVADEL_ERROR_ARGUMENT, -1, "options.scale %d is not an orvadel_scale",
                     o.scale);
  }
  if (o.frame != ORVADEL_FRAME_NEU && o.frame != ORVADEL_FRAME_XYZ) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "options.frame %d is not an orvadel_frame", o.frame);
  }
  if (o.tide_system != ORVADEL_TIDE_FREE && o.tide_system != ORVADEL_MEAN_TIDE) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "options.tide_system %d is not an orvadel_tide_system", o.tide_system);
  }
  if (o.ephemeris != ORVADEL_EPHEMERIS_SERIES && o.ephemeris != ORVADEL_EPHEMERIS_PRECISE) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "options.ephemeris %d is not an orvadel_ephemeris",
                   o.ephemeris);
  }
  if (o.points != ORVADEL_POINTS_GEODETIC && o.points != ORVADEL_POINTS_XYZ) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "options.points %d is not an orvadel_point_kind",
                   o.points);
  }
  if (o.threads < 0) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "options.threads is %d: 0 for all cores, or a count of threads", o.threads);
  }
  if (!ephemeris::dut1_in_range(o.dut1)) {
    char v[32];
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "options.dut1 is %s s: UT1 - UTC lies within (-0.9, 0.9) s",
                   shortest(o.dut1, v));
  }
  s.xyz_frame = o.frame == ORVADEL_FRAME_XYZ;
  s.mean_tide = o.tide_system == ORVADEL_MEAN_TIDE;
  s.xyz_points = o.points == ORVADEL_POINTS_XYZ;
  s.precise = o.ephemeris == ORVADEL_EPHEMERIS_PRECISE;
  s.dut1 = o.dut1;
  s.threads = static_cast<unsigned>(o.threads);
  s.table = o.leap_table != nullptr ? &o.leap_table->table : &default_table().table;
  return {};
}

}  // namespace orvadel::engine
