#include "time/tick_counts.hpp"

#include <cmath>
#include <limits>

namespace orvadel::time {

namespace {

__extension__ typedef __int128 wide_int;

constexpr std::int64_t seconds_of_day = 86400;
constexpr wide_int exact_double_limit = wide_int{1} << 53;

// floor(a / b) for b > 0.
wide_int floor_div(wide_int a, wide_int b) noexcept {
  const wide_int q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// ceil(a / b) for b > 0.
wide_int ceil_div(wide_int a, wide_int b) noexcept {
  const wide_int q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

std::int64_t clamp_to_int64(wide_int v) noexcept {
  if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// The seconds of a remainder of `rest` ticks of 1 / denominator s within a day.
double seconds_of_rest(wide_int rest, std::int64_t denominator) noexcept {
  if (rest < exact_double_limit && denominator < exact_double_limit) {
    return static_cast<double>(rest) / static_cast<double>(denominator);
  }
  const wide_int whole = rest / denominator;
  const wide_int fraction = rest - whole * denominator;
  return static_cast<double>(whole) +
         static_cast<double>(fraction) / static_cast<double>(denominator);
}

// The common units (a second, a millisecond, a microsecond, a nanosecond, or a whole
// number of seconds whose counts stay within 2^62 s): the count in ticks of 1 /
// denominator s fits 62 bits, the day's ticks 47, and the day comes from an estimate in
// doubles corrected exactly, with no division of integers.
using detail::fast_unit;

constexpr std::int64_t fast_count_limit = std::int64_t{1} << 62;

fast_unit fast_form(tick_unit unit) noexcept {
  if (unit.denominator > 1000000000 || unit.numerator > fast_count_limit) return {};
  const std::int64_t per_day = seconds_of_day * unit.denominator;
  return {true,
          unit.numerator,
          fast_count_limit / unit.numerator,
          per_day,
          1.0 / static_cast<double>(per_day),
          static_cast<double>(unit.denominator)};
}

// The estimate of the day, a product by the rounded reciprocal truncated towards zero,
// lies within one day of the floor of the quotient (the quotient is below 2^46 and its
// estimate within a fiftieth of it); one step either way makes the remainder exact.
// The count must lie within +-f.max_count.
inline day_and_seconds fast_split(std::int64_t count, const fast_unit& f) noexcept {
  const std::int64_t ticks = count * f.multiplier;
  std::int64_t days = static_cast<std::int64_t>(static_cast<double>(ticks) * f.per_tick_of_day);
  std::int64_t rest = ticks - days * f.ticks_per_day;
  const bool below = rest < 0;
  days -= below ? 1 : 0;
  rest += below ? f.ticks_per_day : 0;
  const bool above = rest >= f.ticks_per_day;
  days += above ? 1 : 0;
  rest -= above ? f.ticks_per_day : 0;
  return {static_cast<std::int32_t>(days + mjd_of_1970), static_cast<double>(rest) / f.denominator};
}

bool fast_counts(std::int64_t count, const fast_unit& f) noexcept {
  return f.usable && count <= f.max_count && count >= -f.max_count;
}

}  // namespace

count_splitter::count_splitter(tick_unit unit) noexcept : unit_(unit), fast_(fast_form(unit)) {}

day_and_seconds count_splitter::operator()(std::int64_t count) const noexcept {
  if (fast_counts(count, fast_)) return fast_split(count, fast_);
  return split_count(count, unit_);
}

count_bounds counts_with_32_bit_days(tick_unit unit) noexcept {
  const wide_int per_day = wide_int{seconds_of_day} * unit.denominator;
  const wide_int lowest_day = wide_int{std::numeric_limits<std::int32_t>::min()} - mjd_of_1970;
  const wide_int highest_day = wide_int{std::numeric_limits<std::int32_t>::max()} - mjd_of_1970;
  // day(c) = floor(c numerator / per_day) + mjd_of_1970.
  const wide_int lowest = ceil_div(lowest_day * per_day, unit.numerator);
  const wide_int highest = floor_div((highest_day + 1) * per_day - 1, unit.numerator);
  std::int64_t low = clamp_to_int64(lowest);
  if (low == not_a_count) ++low;
  return {low, clamp_to_int64(highest)};
}

day_and_seconds split_count(std::int64_t count, tick_unit unit) noexcept {
  const fast_unit f = fast_form(unit);
  if (fast_counts(count, f)) return fast_split(count, f);
  day_and_seconds out{};
  const wide_int per_day = wide_int{seconds_of_day} * unit.denominator;
  const wide_int ticks = wide_int{count} * unit.numerator;
  const wide_int days = floor_div(ticks, per_day);
  const wide_int day = days + mjd_of_1970;
  out.mjd = static_cast<std::int32_t>(day);
  out.seconds = seconds_of_rest(ticks - days * per_day, unit.denominator);
  // A remainder within half a unit in the last place of the day's end rounds to 86400:
  // the nearest instant the pair can hold is 0h of the next day.  (On the last day that
  // fits 32 bits there is no next day: the largest double below 86400 stands for it.)
  if (out.seconds >= static_cast<double>(seconds_of_day)) {
    if (day < std::numeric_limits<std::int32_t>::max()) {
      out.mjd = static_cast<std::int32_t>(day + 1);
      out.seconds = 0.0;
    } else {
      out.seconds = std::nextafter(static_cast<double>(seconds_of_day), 0.0);
    }
  }
  return out;
}

void split_counts(const std::int64_t* counts, std::size_t first, std::size_t last, tick_unit unit,
                  std::int32_t* mjd, double* seconds) noexcept {
  const fast_unit f = fast_form(unit);
  for (std::size_t k = first; k < last; ++k) {
    const std::int64_t c = counts[k];
    day_and_seconds d;
    if (fast_counts(c, f)) {
      d = fast_split(c, f);
    } else if (c == not_a_count) {
      d = {day_of_not_a_count, std::numeric_limits<double>::quiet_NaN()};
    } else {
      d = split_count(c, unit);
    }
    mjd[k] = d.mjd;
    seconds[k] = d.seconds;
  }
}

}  // namespace orvadel::time
