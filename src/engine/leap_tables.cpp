#include "engine/leap_tables.hpp"

#include <atomic>
#include <memory>

#include "time/leap_second_file.hpp"
#include "time/utc_leap_seconds_table.hpp"

namespace orvadel::engine {

orvadel_leap_table* new_builtin_table() {
  return new orvadel_leap_table{time::builtin_utc_leap_seconds, "built-in"};
}

orvadel_leap_table* new_table_from_list(const char* path, outcome& o) {
  char quoted[4 * 48 + 1];
  if (path == nullptr) {
    o = failure(ORVADEL_ERROR_ARGUMENT, -1, "no path of a leap-second list (NULL)");
    return nullptr;
  }
  // The result holds a whole table (a few kB): not on a stack that a host thread may
  // have made small.
  const auto result = std::make_unique<time::leap_list_result>(time::read_leap_second_list(path));
  if (result->status != time::leap_list_status::ok) {
    escaped(path, 48, quoted);
    if (result->line != 0) {
      o = failure(ORVADEL_ERROR_LEAP_TABLE, -1, "leap-second list '%s', line %zu: %s", quoted,
                  result->line, result->message);
    } else {
      o = failure(ORVADEL_ERROR_LEAP_TABLE, -1, "leap-second list '%s': %s", quoted,
                  result->message);
    }
    return nullptr;
  }
  return new orvadel_leap_table{result->table, path};
}

namespace {

orvadel_leap_table* choose_default_table() {
  const auto chosen = std::make_unique<time::chosen_utc_leap_table>(
      time::choose_utc_leap_table(time::system_leap_second_list));
  const bool from_list = chosen->choice == time::leap_table_choice::list_newer;
  return new orvadel_leap_table{chosen->table,
                                from_list ? time::system_leap_second_list : "built-in"};
}

// Set once, never changed nor freed: what it points to is immutable.
std::atomic<const orvadel_leap_table*> the_default_table{nullptr};

}  // namespace

const orvadel_leap_table& default_table() {
  const orvadel_leap_table* t = the_default_table.load(std::memory_order_acquire);
  if (t != nullptr) return *t;
  std::unique_ptr<orvadel_leap_table> fresh(choose_default_table());
  const orvadel_leap_table* expected = nullptr;
  if (the_default_table.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel,
                                                std::memory_order_acquire)) {
    return *fresh.release();
  }
  return *expected;  // another thread was first; ours goes
}

}  // namespace orvadel::engine
