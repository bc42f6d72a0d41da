// Leap-second lists for the tool: the core's parser (time/leap_second_list.hpp, which
// describes the format and the rules a list must follow), its refusals thrown as
// input_error, and the GPS-day table that the daily series reads.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "time/leap_second_file.hpp"
#include "time/leap_seconds.hpp"

namespace orvadel::cli {

using time::ntp_epoch_mjd;
inline constexpr std::int32_t gps_epoch_mjd = 44244;  // 1980-01-06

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
// there is one ("FILE:12: ...") and otherwise the file ("FILE: ...", or "cannot read
// leap-second file 'FILE': ..." when it cannot be read).
leap_second_list parse_leap_second_list(std::istream& in, const std::string& name);
leap_second_list read_leap_second_list(const std::string& path);

}  // namespace orvadel::cli
