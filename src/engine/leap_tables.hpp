// The engine's leap-second tables: immutable handles over a UTC leap-second table, and
// the default table of the process.
#pragma once

#include <string>

#include "engine/outcome.hpp"
#include "orvadel/engine.h"
#include "time/utc_leap_seconds.hpp"

// The handle of the C interface.  Nothing changes it after it is made, so any number of
// calls may read it at once.
struct orvadel_leap_table {
  orvadel::time::utc_leap_table table;
  std::string source;  // "built-in" or the path of the list
};

namespace orvadel::engine {

// A new handle of the built-in table.  Throws std::bad_alloc.
orvadel_leap_table* new_builtin_table();

// A new handle of the list at path, or an outcome saying why there is none.  Throws
// std::bad_alloc.
orvadel_leap_table* new_table_from_list(const char* path, outcome& o);

// The table of options whose leap_table is NULL: the newer of the built-in table and the
// system's list, chosen by the first call that asks and kept for the life of the
// process.  It is installed with one compare-and-swap, no lock: threads that race to
// choose it each build one and all but the first discard theirs, and a process that
// forks while one is building leaves its child nothing held.  Throws std::bad_alloc.
const orvadel_leap_table& default_table();

}  // namespace orvadel::engine
