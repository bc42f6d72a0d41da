// The engine's Earth orientation tables: immutable handles over an eop::eop_table, the
// check of an instant against a table's span, and the values the pole tide and the
// precise ephemeris take from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/inputs.hpp"
#include "engine/outcome.hpp"
#include "eop/eop_table.hpp"
#include "orvadel/engine.h"
#include "pole/pole_tide.hpp"

// The handle of the C interface.  Nothing changes it after it is made, so any number of
// calls may read it at once.
struct orvadel_eop_table {
  orvadel::eop::eop_table table;
  std::string source;  // the path or name it was read from
};

namespace orvadel::engine {

// A table from a file or from text (named `name` in messages); null with o failed
// otherwise.  Throws std::bad_alloc.
orvadel_eop_table* new_eop_table_from_file(const char* path, const time::utc_leap_table& leaps,
                                           outcome& o);
orvadel_eop_table* new_eop_table_from_text(std::string_view text, const char* name,
                                           const time::utc_leap_table& leaps, outcome& o);

// Whether instant g (element `index`, a "<noun> <index>" in the message) lies within the
// table's span: false with a domain error in o; true, with the warning of predicted days
// added to o.warnings when the values take them.  A NaN instant passes.
bool check_eop_instant(const orvadel_eop_table& t, const gps_time& g, std::int64_t index,
                       const char* noun, outcome& o) noexcept;

// The values at instant g, which the checks have passed; NaN for a NaN instant.
eop::eop_values eop_at(const orvadel_eop_table& t, const gps_time& g) noexcept;

// The wobble (m1, m2) of the pole tide at instant g; NaN for a NaN instant.
pole::wobble wobble_at(const orvadel_eop_table& t, const gps_time& g) noexcept;

// x_p, y_p (arcsec) and UT1 - UTC (s) at each instant of r, to the outputs that are not
// null: the instants checked (domain, then span) first, nothing written on a fault.
outcome eop_values(const orvadel_eop_table& t, const instant_reader& r, double* x_p, double* y_p,
                   double* ut1_minus_utc) noexcept;

}  // namespace orvadel::engine
