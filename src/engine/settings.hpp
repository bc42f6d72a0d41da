// The options of a call, checked, with the leap-second table they name.
#pragma once

#include <cstddef>

#include "engine/outcome.hpp"
#include "orvadel/engine.h"
#include "time/utc_leap_seconds.hpp"

namespace orvadel::engine {

struct settings {
  time::time_scale scale;
  bool xyz_frame;    // Earth-fixed output instead of north, east, up
  bool mean_tide;    // the permanent deformation taken out
  bool xyz_points;   // points given as Earth-fixed x, y, z
  bool precise;      // the Sun and the Moon from ERFA (ephemeris/precise.hpp)
  double dut1;       // UT1 - UTC, s, in (-0.9, 0.9); only the precise bodies use it
  unsigned threads;  // 0: all cores (counted only by a call large enough for two)
  const time::utc_leap_table* table;
  unsigned components;  // bitwise or of orvadel_component: the displacements summed
  const orvadel_eop_table* eop;
  const orvadel_ocean_loading* ocean;
};

// The defaults of orvadel_options_init and orvadel_options_v2_init.
orvadel_options default_options() noexcept;
orvadel_options_v2 default_options_v2() noexcept;

// Checks options of either layout (NULL: the defaults) and fills s; on a fault returns an argument
// error. May build the default leap-second table (std::bad_alloc).
outcome read_settings(const orvadel_options* options, settings& s);

}  // namespace orvadel::engine
