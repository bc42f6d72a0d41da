/*
 * Turns a caller's options into the checked settings the engine works from, and supplies the
 * defaults when there are none. The size field is judged before the rest, since it tells which of
 * two layouts the memory holds. The first layout's fields are then checked one by one, and the
 * second's extra fields are read last. Settings are filled along the way, so they are complete
 * only when the returned outcome is ok. The tables in them are borrowed pointers.
 */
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

orvadel_options_v2 default_options_v2() noexcept {
  orvadel_options_v2 o{};
  o.base = default_options();
  // The base carries its own, smaller size from default_options; unless it is replaced,
  // read_settings would take the struct for the first layout and ignore the fields below.
  o.base.size = sizeof(orvadel_options_v2);
  o.components = ORVADEL_COMPONENT_SOLID;
  o.eop = nullptr;
  o.ocean_loading = nullptr;
  return o;
}

namespace {

// The displacements of the second layout; the first gives the solid tide alone.
outcome read_components(const orvadel_options_v2& o, settings& s) {
  constexpr int known = ORVADEL_COMPONENT_SOLID | ORVADEL_COMPONENT_POLE | ORVADEL_COMPONENT_OCEAN;
  // Zero would ask for no displacement at all. With 1, 2 and 4 known, 5 passes as solid plus
  // ocean, while 8 or a negative number has bits outside the mask and fails.
  if (o.components == 0 || (o.components & ~known) != 0) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "options.components is %d: a non-empty bitwise or of "
                   "ORVADEL_COMPONENT_SOLID (1), _POLE (2) and _OCEAN (4)",
                   o.components);
  }
  // A table is demanded only for a component that is asked for; one given without its component is
  // accepted and passed on.
  if ((o.components & ORVADEL_COMPONENT_POLE) != 0) {
    if (o.eop == nullptr) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "options.components asks for the pole tide, which needs options.eop: "
                     "an Earth orientation table");
    }
  }
  if ((o.components & ORVADEL_COMPONENT_OCEAN) != 0) {
    if (o.ocean_loading == nullptr) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "options.components asks for ocean loading, which needs "
                     "options.ocean_loading: coefficients for each point");
    }
  }
  // The cast keeps the value, because the mask above has already refused negative numbers.
  s.components = static_cast<unsigned>(o.components);
  s.eop = o.eop;
  s.ocean = o.ocean_loading;
  return {};
}

}  // namespace

outcome read_settings(const orvadel_options* options, settings& s) {
  // The size first, and nothing beyond it: a struct of the first layout is shorter than
  // the second, which begins with it.
  if (options != nullptr && options->size != sizeof(orvadel_options) &&
      options->size != sizeof(orvadel_options_v2)) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "options.size is %zu, not the size of any orvadel_options this engine "
                   "knows (%zu, or %zu for orvadel_options_v2): fill the options with "
                   "orvadel_options_init or orvadel_options_v2_init",
                   options->size, sizeof(orvadel_options), sizeof(orvadel_options_v2));
  }
  // Copies the first layout only, which memory of either accepted size covers. NULL options take
  // the defaults and go through the same checks.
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
  // Checked whichever ephemeris is chosen, so a bad value fails even in a call that would not use
  // it.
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
  // Points into the caller's table when one is given, so that table must outlive s. The default
  // table is asked for only otherwise, which spares a call with its own table from building it.
  s.table = o.leap_table != nullptr ? &o.leap_table->table : &default_table().table;
  // The second layout begins with the first, so a pointer to its base is one to it.
  if (options != nullptr && options->size == sizeof(orvadel_options_v2)) {
    return read_components(*reinterpret_cast<const orvadel_options_v2*>(options), s);
  }
  // NULL options and the first layout end here; the pointers are set too, so that a reused s keeps
  // nothing from an earlier call.
  s.components = ORVADEL_COMPONENT_SOLID;
  s.eop = nullptr;
  s.ocean = nullptr;
  return {};
}

}  // namespace orvadel::engine
