// Leap-second lists in the format of the IERS/IETF file leap-seconds.list (as shipped
// by tzdata, e.g. /usr/share/zoneinfo/leap-seconds.list):
//
//   NTP_SECONDS  TAI_MINUS_UTC  # comment     an entry, from 0h UTC of its day on
//   #$ NTP_SECONDS                            when the list was last updated
//   #@ NTP_SECONDS                            when the list expires
//   #h HEX HEX HEX HEX HEX                    SHA-1 of the list's numbers
//   # anything                                a comment
//
// NTP seconds count from 1900-01-01 0h, which is MJD 15020.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "time/leap_seconds.hpp"

namespace orvadel::cli {

inline constexpr std::int32_t ntp_epoch_mjd = 15020;  // 1900-01-01
inline constexpr std::int32_t gps_epoch_mjd = 44244;  // 1980-01-06
inline constexpr double tai_minus_gps_s = 19.0;

struct leap_second_list {
  std::string name;                        // the path, for messages
  std::vector<time::leap_step> steps;      // GPS - UTC steps after the GPS epoch, ascending
  std::int32_t first_day = gps_epoch_mjd;  // first GPS day the list covers
  std::optional<std::int64_t> expiry_ntp;  // the #@ line, when there is one

  // The table the core reads: GPS - UTC for every day from first_day on, with no upper
  // end (days past the expiry still compute; the caller warns).  It points into steps,
  // so it lives as long as this list, unmoved.
  time::leap_second_table table() const noexcept;
};

// Reads and checks a list; every problem throws input_error, naming the line where
// there is one ("FILE:12: ...").  A list may omit the #$, #@ and #h lines; when the #h
// line is present, its hash must match.
leap_second_list parse_leap_second_list(std::istream& in, const std::string& name);
leap_second_list read_leap_second_list(const std::string& path);

}  // namespace orvadel::cli
