#include "leap_second_list.hpp"

#include <istream>
#include <limits>

#include "errors.hpp"
#include "time/utc_leap_seconds.hpp"

namespace orvadel::cli {

namespace {

[[noreturn]] void refuse(const time::leap_list_result& r, const std::string& name) {
  switch (r.status) {
    case time::leap_list_status::malformed:
      if (r.line != 0) throw input_error(name + ":" + std::to_string(r.line) + ": " + r.message);
      throw input_error(name + ": " + r.message);
    default:
      throw input_error("cannot read leap-second file '" + name + "': " + r.message);
  }
}

// The GPS-day steps of a UTC table.  Each leap second takes effect at 0h UTC of its
// entry's day; the GPS-day table moves it to 0h GPS of that day, as the library's own
// table does.
leap_second_list gps_day_list(const time::leap_list_result& r, const std::string& name) {
  leap_second_list list;
  list.name = name;
  const time::utc_leap_table& t = r.table;
  if (t.expiry_stated) {
    list.expiry_ntp = std::int64_t{t.expiry_mjd - ntp_epoch_mjd} * 86400;
  }
  // The entry in force on the GPS epoch: the list begins in 1972, long before it.
  const time::utc_leap_entry* at_epoch = nullptr;
  for (std::size_t i = 0; i < t.count; ++i) {
    const time::utc_leap_entry& e = t.entries[i];
    if (e.mjd <= gps_epoch_mjd) {
      at_epoch = &e;
    } else {
      list.steps.push_back(
          {e.mjd - 1, static_cast<double>(e.tai_minus_utc_s - time::tai_minus_gps_s)});
    }
  }
  // GPS time was set equal to UTC on 6 January 1980, when TAI - UTC was 19 s.
  if (at_epoch == nullptr || at_epoch->tai_minus_utc_s != time::tai_minus_gps_s) {
    throw input_error(name + ": TAI - UTC on 1980-01-06 is " +
                      std::to_string(at_epoch ? at_epoch->tai_minus_utc_s : 0) + " s, not 19 s");
  }
  list.first_day = gps_epoch_mjd;
  return list;
}

}  // namespace

time::leap_second_table leap_second_list::table() const noexcept {
  return {steps.data(), steps.size(), first_day, std::numeric_limits<std::int32_t>::max()};
}

leap_second_list parse_leap_second_list(std::istream& in, const std::string& name) {
  // One byte past the limit is enough to have the parser refuse the size.
  std::string text(time::leap_list_max_bytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw input_error("cannot read leap-second file '" + name + "'");
  text.resize(static_cast<std::size_t>(in.gcount()));
  const time::leap_list_result r = time::parse_leap_second_list(text);
  if (r.status != time::leap_list_status::ok) refuse(r, name);
  return gps_day_list(r, name);
}

leap_second_list read_leap_second_list(const std::string& path) {
  const time::leap_list_result r = time::read_leap_second_list(path.c_str());
  if (r.status != time::leap_list_status::ok) refuse(r, path);
  return gps_day_list(r, path);
}

}  // namespace orvadel::cli
