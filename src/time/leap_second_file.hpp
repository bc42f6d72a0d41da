// Leap-second lists read from files, and the choice between the built-in TAI - UTC table
// and the system's list.  The format and its rules: leap_second_list.hpp.
//
// These functions read files (POSIX stat, open, read), so they live apart from the pure
// core, in the object library orvadel_time_files; whatever calls them links it.  Nothing
// allocates, throws or keeps state; each call has its own, so any number of threads may
// call at once.
#pragma once

#include "time/leap_second_list.hpp"
#include "time/utc_leap_seconds.hpp"

namespace orvadel::time {

// Where Debian's tzdata installs the list.
inline constexpr char system_leap_second_list[] = "/usr/share/zoneinfo/leap-seconds.list";

// Reads and parses the list at path (NUL-terminated; a null path cannot be opened).
// What is not a regular file is refused before it is opened (not_regular_file: a FIFO
// would block the open, a device like /dev/zero would never end), with the message
// "Is a directory" for a directory; a file over leap_list_max_bytes is refused from its
// size before it is read (too_large).  Both checks are repeated on what was opened, and
// reading stops as soon as it passes the size limit, in case the path changed between.
// cannot_open and read_error carry errno in error_number and its text in message.
leap_list_result read_leap_second_list(const char* path) noexcept;

// How choose_utc_leap_table decided.
enum class leap_table_choice {
  list_newer,      // the list expires later than the built-in table and agrees with it
  builtin_newer,   // the list was read but expires no later: the built-in table
  list_unusable,   // the list could not be read or was refused: the built-in table
  list_disagrees,  // the list expires later but does not hold exactly the built-in
                   // table's entries up to the built-in expiry: the built-in table
};

struct chosen_utc_leap_table {
  utc_leap_table table;  // the table chosen
  leap_table_choice choice = leap_table_choice::list_unusable;
  leap_list_status list_status = leap_list_status::cannot_open;  // how reading the list went
};

// The newer of the built-in table (builtin_utc_leap_seconds) and the list at list_path
// (normally system_leap_second_list): the list when it is valid, expires later than the
// built-in table and agrees with every leap second the built-in table knows of, the
// built-in table otherwise (on equal expiries too).  A null list_path gives the built-in
// table with list_unusable.
chosen_utc_leap_table choose_utc_leap_table(const char* list_path) noexcept;

}  // namespace orvadel::time
