/*
 * Streams a leap-second list block by block into a leap_list_parser, then weighs the parsed table
 * against the built-in one. A file fault replaces the parser's verdict, and the built-in table
 * stands unless the list passes the status, expiry and entry checks in turn.
 */
#include "time/leap_second_file.hpp"

#include <cstdio>

#include "time/regular_file.hpp"
#include "time/utc_leap_seconds_table.hpp"

namespace orvadel::time {

namespace {

leap_list_status status_of(file_fault_kind kind) noexcept {
  switch (kind) {
    case file_fault_kind::cannot_open:
      return leap_list_status::cannot_open;
    case file_fault_kind::not_regular_file:
      return leap_list_status::not_regular_file;
    case file_fault_kind::too_large:
      return leap_list_status::too_large;
    default:
      return leap_list_status::read_error;
  }
}

// context is the parser local to read_leap_second_list; the result turns false once it has failed,
// since further blocks could not change its verdict.
bool feed_parser(void* context, std::string_view block) noexcept {
  auto& parser = *static_cast<leap_list_parser*>(context);
  parser.feed(block);
  return !parser.failed();
}

}  // namespace

leap_list_result read_leap_second_list(const char* path) noexcept {
  leap_list_parser parser;  // refuses the text once it passes the size limit
  const file_fault fault = read_regular_file(path, leap_list_max_bytes, feed_parser, &parser);
  if (fault.kind != file_fault_kind::none) {
    leap_list_result r;
    r.status = status_of(fault.kind);
    r.error_number = fault.error_number;
    std::snprintf(r.message, sizeof r.message, "%s", fault.message);
    return r;
  }
  return parser.finish();
}

chosen_utc_leap_table choose_utc_leap_table(const char* list_path) noexcept {
  const utc_leap_table& builtin = builtin_utc_leap_seconds;
  chosen_utc_leap_table chosen;
  // Set first so that each early return below carries the built-in table; choice stays
  // list_unusable until a list has been read successfully.
  chosen.table = builtin;
  if (list_path == nullptr) return chosen;

  const leap_list_result list = read_leap_second_list(list_path);
  chosen.list_status = list.status;
  if (list.status != leap_list_status::ok) return chosen;
  if (list.table.expiry_mjd <= builtin.expiry_mjd) {
    chosen.choice = leap_table_choice::builtin_newer;
    return chosen;
  }
  // A newer list holds every entry of the built-in table, and no other entry before the
  // built-in expiry: one that contradicts a published leap second is not believed.
  bool agrees = list.table.count >= builtin.count;
  // With 3 built-in entries, a list of 4 must repeat those 3 exactly, and its fourth may fall on
  // the built-in expiry day or later; a list of 2 fails before the loop.
  for (std::size_t i = 0; agrees && i < list.table.count; ++i) {
    const utc_leap_entry& e = list.table.entries[i];
    if (i < builtin.count) {
      agrees = e.mjd == builtin.entries[i].mjd &&
               e.tai_minus_utc_s == builtin.entries[i].tai_minus_utc_s;
    } else {
      agrees = e.mjd >= builtin.expiry_mjd;
    }
  }
  if (!agrees) {
    chosen.choice = leap_table_choice::list_disagrees;
    return chosen;
  }
  chosen.table = list.table;
  chosen.choice = leap_table_choice::list_newer;
  return chosen;
}

}  // namespace orvadel::time
