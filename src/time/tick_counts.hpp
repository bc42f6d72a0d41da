// Instants given as counts of a fixed tick from 1970-01-01 0h (Unix time, numpy's
// datetime64): split exactly into a day number and the seconds of that day.
//
// The days are days of 86400 s of whatever scale the counts are on: a count of UTC ticks
// has no reading for a leap second (23:59:60), as Unix time has none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvadel::time {

// MJD of 1970-01-01.
inline constexpr std::int32_t mjd_of_1970 = 40587;

// The count that stands for no instant (numpy's NaT), and the day it is given.
inline constexpr std::int64_t not_a_count = INT64_MIN;
inline constexpr std::int32_t day_of_not_a_count = 51544;

// A tick of numerator / denominator seconds, both at least 1.
struct tick_unit {
  std::int64_t numerator, denominator;
};

// The counts whose day number fits 32 bits: [lowest, highest].  The day grows with the
// count, so these bounds decide for every count at once.
struct count_bounds {
  std::int64_t lowest, highest;
};
count_bounds counts_with_32_bit_days(tick_unit unit) noexcept;

struct day_and_seconds {
  std::int32_t mjd;
  double seconds;  // in [0, 86400)
};

// The day number and seconds of day of a count within counts_with_32_bit_days (other
// than not_a_count).  The split is exact; the seconds are the exact remainder of the
// day divided once by the denominator, correctly rounded, when both fit 53 bits (any
// tick of a nanosecond or longer), and else its whole seconds plus the rounded fraction;
// a remainder that rounds to 86400 is carried: 0h of the next day.
day_and_seconds split_count(std::int64_t count, tick_unit unit) noexcept;

namespace detail {
// The constants of a unit for the common ticks (tick_counts.cpp).
struct fast_unit {
  bool usable;
  std::int64_t multiplier;  // ticks of 1 / denominator s in one tick of the count
  std::int64_t max_count;   // counts beyond +-max_count take the exact path
  std::int64_t ticks_per_day;
  double per_tick_of_day;  // 1 / ticks_per_day, rounded
  double denominator;
};
}  // namespace detail

// split_count of one unit count after count, its constants formed once.
class count_splitter {
 public:
  explicit count_splitter(tick_unit unit) noexcept;
  // A count within counts_with_32_bit_days, other than not_a_count.
  day_and_seconds operator()(std::int64_t count) const noexcept;

 private:
  tick_unit unit_;
  detail::fast_unit fast_;
};

// split_count of counts[first, last) into mjd and seconds at the same places; a
// not_a_count gives day 51544 and NaN seconds.  Every count must lie within the bounds.
void split_counts(const std::int64_t* counts, std::size_t first, std::size_t last, tick_unit unit,
                  std::int32_t* mjd, double* seconds) noexcept;

}  // namespace orvadel::time
