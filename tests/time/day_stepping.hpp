// The GPS day of an offset found the slow way, one day at a time, and the offsets that
// probe the day boundaries.  The library finds the day by a floor division; these are
// the reference it is held to.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace orvadel_test {

// Steps 86400 s at a time until the rest lies in [0, 86400): first down while the rest
// is a day or more, then up while it is negative.  The count is 64-bit so that a day
// beyond the 32-bit range shows as such.  A NaN offset passes neither test.
inline std::int64_t stepped_day(std::int32_t reference_day, double offset_seconds) {
  std::int64_t day = reference_day;
  double rest = offset_seconds;
  while (rest >= 86400.0) {
    rest -= 86400.0;
    ++day;
  }
  while (rest < 0.0) {
    rest += 86400.0;
    --day;
  }
  return day;
}

// Whole-day counts whose boundaries are probed: every day within about a year of the
// reference day, and a few distant ones (ten years, a century, the table's day numbers).
inline std::vector<std::int64_t> probed_day_counts() {
  std::vector<std::int64_t> ks;
  for (std::int64_t k = -400; k <= 400; ++k) ks.push_back(k);
  for (std::int64_t k : {1000, 3652, 10000, 36525, 44244, 57569, 100000}) {
    ks.push_back(k);
    ks.push_back(-k);
  }
  return ks;
}

// For each probed count k: k days exactly, the doubles just below and just above, and
// the middle of the day.
inline std::vector<double> boundary_offsets() {
  std::vector<double> offsets;
  for (std::int64_t k : probed_day_counts()) {
    const double boundary = 86400.0 * static_cast<double>(k);
    offsets.push_back(boundary);
    offsets.push_back(std::nextafter(boundary, -INFINITY));
    offsets.push_back(std::nextafter(boundary, INFINITY));
    offsets.push_back(boundary + 43200.0);
  }
  return offsets;
}

}  // namespace orvadel_test
