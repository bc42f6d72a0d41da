/*
 * Describes callers' points and instants in one common form, checks them against the engine's
 * domain and hands them on as plain doubles and GPS times. For points, layout_of records bases,
 * shape and byte strides, check_arrays refuses missing arrays, read copies a range into three
 * buffers, and plainly_sound screens such buffers quickly where check judges one point and words
 * the fault. For instants, each element becomes a day and seconds, which check tests by converting
 * them and time converts again without testing, so check must have passed first. NaN counts as a
 * missing value and passes, and faults travel in an outcome.
 */
#include "engine/inputs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "constants.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_scales.hpp"

namespace orvadel::engine {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// "<noun> <index>: ", or nothing for a NULL noun, into buf of at least 48 chars.
const char* element(const char* noun, std::int64_t index, char* buf) noexcept {
  buf[0] = '\0';
  // The write is cut at 48 bytes. A 64-bit index takes at most 20 characters, so a noun of up to
  // 24 fits whole with the space, colon and terminator.
  if (noun != nullptr) std::snprintf(buf, 48, "%s %lld: ", noun, static_cast<long long>(index));
  return buf;
}

}  // namespace

// ---- points ----------------------------------------------------------------------

point_layout layout_of(const orvadel_points& p) noexcept {
  point_layout l;
  l.count = p.count;
  l.shape[0] = p.count;
  l.base[0] = p.a;
  l.base[1] = p.b;
  l.base[2] = p.c;
  // Strides are in bytes, here the size of one double for all three coordinates.
  for (auto& s : l.strides) s[0] = static_cast<std::ptrdiff_t>(sizeof(double));
  return l;
}

// Fills l for a strided array of up to ORVADEL_MAX_DIMENSIONS dimensions. On failure l may be
// partly filled and must not be used. NULL bases are not judged here; that is left to
// check_arrays.
outcome layout_of(const orvadel_point_array& p, point_layout& l) noexcept {
  // Must precede the loops, which index shape and strides by dimension. Zero dimensions are
  // allowed and mean a single point, as the empty product below stays 1.
  if (p.ndim < 0 || p.ndim > ORVADEL_MAX_DIMENSIONS) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "points.ndim %d outside [0, %d]", p.ndim,
                   ORVADEL_MAX_DIMENSIONS);
  }
  l = point_layout{};
  l.contiguous = false;
  l.ndim = p.ndim;
  l.base[0] = p.a;
  l.base[1] = p.b;
  l.base[2] = p.c;
  const std::ptrdiff_t* strides[3] = {p.a_strides, p.b_strides, p.c_strides};
  std::size_t count = 1;
  for (int d = 0; d < p.ndim; ++d) {
    l.shape[d] = p.shape[d];
    if (__builtin_mul_overflow(count, p.shape[d], &count)) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1, "the product of points.shape overflows a size_t");
    }
  }
  l.count = count;
  for (int k = 0; k < 3; ++k) {
    // The farthest reach of the strides from the base, either way, must be an offset.
    std::ptrdiff_t reach = 0;
    for (int d = 0; d < p.ndim; ++d) {
      l.strides[k][d] = strides[k][d];
      std::ptrdiff_t span = 0;
      const std::ptrdiff_t stride = strides[k][d] < 0 ? -strides[k][d] : strides[k][d];
      // Sums |stride| * (extent - 1) over the dimensions: shape {3, 4} with strides {-32, 8}
      // reaches 32 * 2 + 8 * 3 = 88 bytes. That bound lets read add and subtract offsets without
      // overflow. An empty array is exempt, since no address is formed from it and an extent of 0
      // would make extent - 1 wrap.
      if (count != 0 &&
          (strides[k][d] == PTRDIFF_MIN || p.shape[d] - 1 > static_cast<std::size_t>(PTRDIFF_MAX) ||
           __builtin_mul_overflow(stride, static_cast<std::ptrdiff_t>(p.shape[d] - 1), &span) ||
           __builtin_add_overflow(reach, span, &reach))) {
        return failure(ORVADEL_ERROR_ARGUMENT, -1,
                       "points.%c_strides reach beyond the address space", "abc"[k]);
      }
    }
  }
  return {};
}

// Run before read, which does not test a strided a or b for NULL. An empty array may have NULL
// bases. A NULL c is accepted for geodetic points, whose heights then read as 0, but not for
// Earth-fixed ones, where it would lose a coordinate.
outcome point_reader::check_arrays() const noexcept {
  if (p_.count == 0) return {};
  const double *a = p_.base[0], *b = p_.base[1], *c = p_.base[2];
  if (a == nullptr || b == nullptr || (xyz_ && c == nullptr)) {
    const char* which = a == nullptr ? "a" : b == nullptr ? "b" : "c";
    // The hint about heights is added when c alone is missing, as that is the case where a caller
    // may have expected c to be optional.
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "points.%s is NULL with %zu points%s", which,
                   p_.count,
                   xyz_ && c == nullptr && a != nullptr && b != nullptr
                       ? " (only geodetic points may leave out the height)"
                       : "");
  }
  return {};
}

namespace {

// n consecutive points along one dimension from the byte offsets oa, ob, oc, the
// offsets advancing by sa, sb, sc; the doubles may be unaligned.  A NULL c reads 0.
void read_run(const double* const base[3], std::ptrdiff_t oa, std::ptrdiff_t ob, std::ptrdiff_t oc,
              std::ptrdiff_t sa, std::ptrdiff_t sb, std::ptrdiff_t sc, std::size_t n, double* a,
              double* b, double* c) noexcept {
  // Offsets count bytes, hence the byte pointers. Each address is worked out from the run's start,
  // so negative and zero strides need no special case, and memcpy allows doubles that are not
  // aligned.
  const auto* pa = reinterpret_cast<const unsigned char*>(base[0]) + oa;
  const auto* pb = reinterpret_cast<const unsigned char*>(base[1]) + ob;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(a + i, pa + static_cast<std::ptrdiff_t>(i) * sa, sizeof(double));
    std::memcpy(b + i, pb + static_cast<std::ptrdiff_t>(i) * sb, sizeof(double));
  }
  if (base[2] == nullptr) {
    for (std::size_t i = 0; i < n; ++i) c[i] = 0.0;
    return;
  }
  const auto* pc = reinterpret_cast<const unsigned char*>(base[2]) + oc;
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(c + i, pc + static_cast<std::ptrdiff_t>(i) * sc, sizeof(double));
}

}  // namespace

// Copies points first up to, but not including, last in row-major order, the last dimension
// running fastest. The range must lie within the count, and each output must hold last - first
// doubles.
void point_reader::read(std::size_t first, std::size_t last, double* a, double* b,
                        double* c) const noexcept {
  double* to[3] = {a, b, c};
  const std::size_t n = last - first;
  if (p_.contiguous) {
    for (int k = 0; k < 3; ++k) {
      if (p_.base[k] == nullptr) {
        for (std::size_t i = 0; i < n; ++i) to[k][i] = 0.0;
      } else {
        for (std::size_t i = 0; i < n; ++i) to[k][i] = p_.base[k][first + i];
      }
    }
    return;
  }
  // The index of point `first` in the array, then onward a run along the last
  // dimension at a time, carried into the others as an odometer: the offsets of the
  // three coordinates follow the index.
  if (p_.ndim == 0) {  // a single point
    // Zero strides suffice, for the count is 1 and there is no second element to step to.
    read_run(p_.base, 0, 0, 0, 0, 0, 0, n, a, b, c);
    return;
  }
  const int nd = p_.ndim;
  const int last_d = nd - 1;
  std::size_t index[ORVADEL_MAX_DIMENSIONS] = {};
  std::ptrdiff_t offset[3] = {0, 0, 0};
  std::size_t rest = first;
  // Splits the flat position into one index per dimension, from the last to the first. With shape
  // {2, 3} and strides {24, 8}, point 4 gives 4 % 3 = 1, then 1 % 2 = 1, so the offset is 8 + 24 =
  // 32 bytes. The extents must be nonzero, which holds when the array has points.
  for (int d = last_d; d >= 0; --d) {
    index[d] = rest % p_.shape[d];
    rest /= p_.shape[d];
    for (int k = 0; k < 3; ++k)
      offset[k] += static_cast<std::ptrdiff_t>(index[d]) * p_.strides[k][d];
  }
  const std::size_t row = p_.shape[last_d];
  const std::ptrdiff_t sa = p_.strides[0][last_d], sb = p_.strides[1][last_d],
                       sc = p_.strides[2][last_d];
  for (std::size_t i = 0; i < n;) {
    // Stops at whichever comes first, the end of the request or of the row. For shape {2, 3} and
    // points 1 to 4, the first run takes 2 points from index {0, 1}, the next takes 2 from {1, 0}.
    const std::size_t run = std::min(n - i, row - index[last_d]);
    read_run(p_.base, offset[0], offset[1], offset[2], sa, sb, sc, run, a + i, b + i, c + i);
    i += run;
    // Leaves before the carry, as there may be no further row to move to.
    if (i == n) break;
    // The end of a row: back to its start (within the strides' reach), then the carry.
    for (int k = 0; k < 3; ++k)
      offset[k] -= static_cast<std::ptrdiff_t>(index[last_d]) * p_.strides[k][last_d];
    // The offsets still stand at the start of the run just read, so taking off the index it began
    // with brought them to the row's start; the index now follows.
    index[last_d] = 0;
    for (int d = last_d - 1; d >= 0; --d) {
      // A dimension with room left moves on by one stride and ends the carry. A full one goes back
      // to 0, its whole contribution taken off the offsets, and passes the carry to the dimension
      // before it.
      if (index[d] + 1 < p_.shape[d]) {
        ++index[d];
        for (int k = 0; k < 3; ++k) offset[k] += p_.strides[k][d];
        break;
      }
      for (int k = 0; k < 3; ++k)
        offset[k] -= static_cast<std::ptrdiff_t>(index[d]) * p_.strides[k][d];
      index[d] = 0;
    }
  }
}

namespace {

// Two doubles side by side in the vector extension of GCC and clang (SSE2 on x86-64, the
// plain pair elsewhere); a comparison gives all ones or zero per lane, false for NaN, as
// the scalar comparison is.
using double_pair = double __attribute__((vector_size(16)));
using lane_mask = long long __attribute__((vector_size(16)));

// Loads through memcpy, so p need not be aligned to 16 bytes.
double_pair pair_at(const double* p) noexcept {
  double_pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

double_pair both(double x) noexcept { return double_pair{x, x}; }

}  // namespace

// A quick screen that answers true when all n points are surely within bounds; no points at all
// gives true. False is not a refusal: NaN fails these comparisons although check lets it pass, and
// so does an Earth-fixed point close to a bound. Such points need check to decide. The c array
// must be filled, as read does even for a NULL base.
bool point_reader::plainly_sound(const double* a, const double* b, const double* c,
                                 std::size_t n) const noexcept {
  // Two points at a time: the same comparisons of the same values as one at a time.
  lane_mask sound = {-1, -1};
  bool rest = true;
  std::size_t i = 0;
  if (xyz_) {
    // Squared distances a little inside the bounds: their rounding cannot matter.
    constexpr double low =
        (min_geocentric_distance_m * 1.000001) * (min_geocentric_distance_m * 1.000001);
    // The margin of one part in a million dwarfs the rounding of a squared sum in doubles, about
    // one part in 10^15, so a true answer here agrees with the square root that check takes.
    constexpr double high =
        (max_geocentric_distance_m * 0.999999) * (max_geocentric_distance_m * 0.999999);
    for (; i + 2 <= n; i += 2) {
      const double_pair x = pair_at(a + i), y = pair_at(b + i), z = pair_at(c + i);
      const double_pair r2 = x * x + y * y + z * z;
      // Failures are gathered with & and no early exit, keeping the loop free of branches. A lane
      // once cleared stays zero until the end.
      sound &= (r2 >= both(low)) & (r2 <= both(high));
    }
    for (; i < n; ++i) {
      const double r2 = a[i] * a[i] + b[i] * b[i] + c[i] * c[i];
      rest = rest & (r2 >= low) & (r2 <= high);
    }
    return rest && sound[0] != 0 && sound[1] != 0;
  }
  // A finite longitude: within the largest double either way.
  constexpr double largest = std::numeric_limits<double>::max();
  for (; i + 2 <= n; i += 2) {
    const double_pair lat = pair_at(a + i), lon = pair_at(b + i), h = pair_at(c + i);
    sound &= (lat >= both(min_latitude_deg)) & (lat <= both(max_latitude_deg)) &
             (lon >= both(-largest)) & (lon <= both(largest)) & (h >= both(min_height_m)) &
             (h <= both(max_height_m));
  }
  // The last point of an odd count, under the same limits.
  for (; i < n; ++i) {
    rest = rest & (a[i] >= min_latitude_deg) & (a[i] <= max_latitude_deg) &
           (std::fabs(b[i]) <= largest) & (c[i] >= min_height_m) & (c[i] <= max_height_m);
  }
  return rest && sound[0] != 0 && sound[1] != 0;
}

// Judges one point and, on a fault, fills o and, if asked for, the failing coordinate: 0 to 2 for
// a, b and c, 3 for the distance as a whole. On true both are left alone.
bool point_reader::check(double a, double b, double c, std::int64_t index, const char* noun,
                         outcome& o, int* coordinate) const noexcept {
  char at[48], v[32], lo[32], hi[32];
  const auto fault = [&](int which) {
    if (coordinate != nullptr) *coordinate = which;
    return false;
  };
  if (xyz_) {
    // NaN has to be let through before the range test, whose negated form would refuse it. An
    // infinite coordinate without a NaN gives an infinite distance and is refused below.
    if (std::isnan(a) || std::isnan(b) || std::isnan(c)) return true;
    const double r = std::sqrt(a * a + b * b + c * c);
    if (!(r >= min_geocentric_distance_m && r <= max_geocentric_distance_m)) {
      o = failure(ORVADEL_ERROR_DOMAIN, index,
                  "%sEarth-fixed point %s m from the geocentre, outside [%s, %s] m",
                  element(noun, index, at), shortest(r, v), shortest(min_geocentric_distance_m, lo),
                  shortest(max_geocentric_distance_m, hi));
      return fault(3);
    }
    return true;
  }
  const double lat = a, lon = b, h = c;
  // Faults are sought in the order latitude, height, longitude, and the first found is reported. A
  // NaN latitude is skipped, yet the height beside it is still judged.
  if (!std::isnan(lat) && !(lat >= min_latitude_deg && lat <= max_latitude_deg)) {
    o = failure(ORVADEL_ERROR_DOMAIN, index, "%slatitude %s outside [%s, %s] degrees",
                element(noun, index, at), shortest(lat, v), shortest(min_latitude_deg, lo),
                shortest(max_latitude_deg, hi));
    return fault(0);
  }
  if (!std::isnan(h) && !(h >= min_height_m && h <= max_height_m)) {
    o = failure(ORVADEL_ERROR_DOMAIN, index, "%sheight %s outside [%s, %s] m",
                element(noun, index, at), shortest(h, v), shortest(min_height_m, lo),
                shortest(max_height_m, hi));
    return fault(2);
  }
  // Longitudes have no range, being angles that may wrap, so infinity is the one fault; it is
  // overlooked when the latitude or height is NaN, the point then being missing anyway.
  if (std::isinf(lon) && !std::isnan(lat) && !std::isnan(h)) {
    o = failure(ORVADEL_ERROR_DOMAIN, index, "%slongitude %s is not finite",
                element(noun, index, at), shortest(lon, v));
    return fault(1);
  }
  return true;
}

// ---- instants --------------------------------------------------------------------

outcome instant_reader::check_arrays() const noexcept {
  if (tick_form_) {
    // The tick length is a fraction of a second, 1/1000 for milliseconds. It is checked even for
    // an empty array, while the counts may then be NULL.
    if (unit_.numerator < 1 || unit_.denominator < 1) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "instants.numerator/denominator is %lld/%lld s: each must be at least 1",
                     static_cast<long long>(unit_.numerator),
                     static_cast<long long>(unit_.denominator));
    }
    if (in_.count > 0 && ticks_ == nullptr) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1, "instants.counts is NULL with %zu instants",
                     in_.count);
    }
    return {};
  }
  if (in_.count == 0) return {};
  // True when exactly one of the two is NULL. Both given means explicit instants, neither means
  // even spacing; one alone would leave the form in doubt.
  if ((in_.mjd == nullptr) != (in_.seconds == nullptr)) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "instants.%s is NULL but instants.%s is not: give both arrays, or neither "
                   "for evenly spaced instants",
                   in_.mjd == nullptr ? "mjd" : "seconds", in_.mjd == nullptr ? "seconds" : "mjd");
  }
  // Infinity would spoil a whole evenly spaced series, so it is refused here as an argument. NaN
  // is not stopped: its instants pass as missing values.
  if (!explicit_form() && (std::isinf(in_.start_seconds) || std::isinf(in_.step_seconds))) {
    char v[32];
    const bool start = std::isinf(in_.start_seconds);
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "instants.%s is %s",
                   start ? "start_seconds" : "step_seconds",
                   shortest(start ? in_.start_seconds : in_.step_seconds, v));
  }
  return {};
}

// Turns s seconds counted from the start of start_mjd into a day and the seconds within it: from
// day 60000, 90000 s falls on day 60001 with 90000 - 86400 = 3600 s left. If no day can be given,
// s is kept whole so that check can still name the day in its message. The day difference is taken
// in 64 bits to avoid overflow.
instant_reader::label instant_reader::label_far(double s) const noexcept {
  const auto day = time::gps_day_of_offset(in_.start_mjd, s);
  if (!day) return {false, 0, s};
  const double days = static_cast<double>(std::int64_t{*day} - in_.start_mjd);
  return {true, *day, s - days * seconds_per_day};
}

// Judges element k, while index and noun serve the message alone. True may come with a warning
// added to o.
bool instant_reader::check(std::size_t k, std::int64_t index, const char* noun,
                           outcome& o) const noexcept {
  const label l = label_of(k);
  char where[48], v[32], w[32];
  // The element's name, formed only for a fault's message.
  const auto at = [&] { return element(noun, index, where); };
  const auto out_of_years = [&](double day) {
    o = failure(ORVADEL_ERROR_DOMAIN, index, "%sday %s (MJD) outside 1900-2099 (%d to %d)", at(),
                shortest(day, v), static_cast<int>(time::scale_first_mjd),
                static_cast<int>(time::scale_last_mjd));
    return false;
  };
  if (!l.day_ok) {
    // The day is worked out as a double because it may not fit 32 bits: 1e15 s from day 60000 is
    // day 11574134074.
    return out_of_years(std::floor(in_.start_mjd + l.seconds / seconds_per_day));
  }
  // Missing seconds excuse the seconds but not the day, which must still lie in the supported
  // years.
  if (std::isnan(l.seconds)) {
    if (l.mjd < time::scale_first_mjd || l.mjd > time::scale_last_mjd) return out_of_years(l.mjd);
    return true;
  }
  // On the GPS, TAI and TT scales a day two or more after the table's first entry and
  // one or more before its expiry, with seconds within the day, is converted without
  // fault or warning (its UTC day lies within one of it): no need to convert it here.
  const std::int64_t day = l.mjd;
  // With a first entry at day 41317 and expiry at day 60000, this covers days 41319 to 59998. UTC
  // is left out because its days can be longer or shorter than 86400 s. The count is tested before
  // entries[0] is read, and 64-bit days keep the additions from overflowing.
  if (scale_ != time::time_scale::utc && table_.count >= 1 &&
      table_.count <= time::utc_leap_capacity && l.seconds >= 0.0 && l.seconds <= seconds_per_day &&
      day >= std::int64_t{table_.entries[0].mjd} + 2 && day <= time::scale_last_mjd &&
      day + 1 < std::int64_t{table_.expiry_mjd}) {
    return true;
  }
  const time::gps_instant g = time::to_gps_instant(table_, scale_, l.mjd, l.seconds);
  switch (g.status) {
    case time::scale_status::ok:
      // Expiry is added to the warnings already gathered, not treated as a fault.
      if (g.expired) o.warnings |= ORVADEL_WARNING_LEAP_TABLE_EXPIRED;
      return true;
    case time::scale_status::day_out_of_range:
      return out_of_years(l.mjd);
    case time::scale_status::before_utc:
      o = failure(ORVADEL_ERROR_DOMAIN, index,
                  "%sday %d at %s s (%s) lies before 1972-01-01 0h UTC, where the "
                  "leap-second table begins",
                  at(), static_cast<int>(l.mjd), shortest(l.seconds, v), time::scale_name(scale_));
      return false;
    case time::scale_status::bad_seconds: {
      // The upper limit to be printed. On UTC it follows the day's own length, so a day with a
      // leap second shows 86401; if the length is unknown, 86400 stands.
      double end = seconds_per_day;
      if (scale_ == time::time_scale::utc) {
        if (const auto length = time::utc_day_length_s(table_, l.mjd)) {
          end = *length > 86400 ? *length : seconds_per_day;
          if (*length < 86400) {
            // A negative leap second: the readings stop at 86399 s, then comes 24:00.
            o = failure(ORVADEL_ERROR_DOMAIN, index,
                        "%s%s s outside day %d (0 to %d s and its end, 86400 s, UTC: the day "
                        "ends with a negative leap second)",
                        at(), shortest(l.seconds, v), static_cast<int>(l.mjd),
                        static_cast<int>(*length));
            return false;
          }
        }
      }
      o = failure(ORVADEL_ERROR_DOMAIN, index, "%s%s s outside day %d (0 to %s s, %s)", at(),
                  shortest(l.seconds, v), static_cast<int>(l.mjd), shortest(end, w),
                  time::scale_name(scale_));
      return false;
    }
    case time::scale_status::empty_table:
    case time::scale_status::bad_scale:
      break;
  }
  // The table or scale is at fault, not this element, hence an argument error with index -1 and no
  // element name.
  o = failure(ORVADEL_ERROR_ARGUMENT, -1, "the leap-second table or the scale is not usable");
  return false;
}

// Finds out whether the offset from the scale to GPS time is constant around this day and, if so,
// between which seconds a label stays on the same GPS day. Within [lo, hi) a caller can convert by
// plain addition. The flag is cleared first, so each early return leaves the day to the full
// conversion.
void instant_reader::find_quiet(std::int32_t day, quiet_day& q) const noexcept {
  q.day = day;
  q.quiet = false;
  const std::size_t n = table_.count;
  if (n == 0 || n > time::utc_leap_capacity) return;
  if (day < time::scale_first_mjd || day > time::scale_last_mjd) return;
  const std::int64_t d = day;
  // Nothing within two days: the first entry, the table's expiry, an entry's start.
  if (d < std::int64_t{table_.entries[0].mjd} + 3) return;
  // Shuts out the days from two before to two after the expiry, 59998 to 60002 for an expiry at
  // 60000. Later days may be quiet again.
  if (d + 2 >= table_.expiry_mjd && d - 2 <= table_.expiry_mjd) return;
  const time::utc_leap_entry* begin = table_.entries.data();
  const time::utc_leap_entry* end = begin + n;
  // Needs the entries in ascending order of day. The result cannot be begin, because the first
  // entry lies at least three days back, so stepping back by one is valid.
  const time::utc_leap_entry* after = std::upper_bound(
      begin, end, d + 2, [](std::int64_t x, const time::utc_leap_entry& e) { return x < e.mjd; });
  const time::utc_leap_entry* e = after - 1;  // the last entry starting by day + 2
  // Refuses a day with an entry from the day before to two days after. An entry at 57754 therefore
  // rules out 57752 to 57755, and 57756 is the first quiet day again.
  if (e->mjd >= d - 1) return;
  const double gps_minus_utc = static_cast<double>(e->tai_minus_utc_s - time::tai_minus_gps_s);
  q.gps_minus_utc_s = gps_minus_utc;
  // The labels whose GPS time lies on the same day, in [0, 86400) s of it.
  switch (scale_) {
    case time::time_scale::utc:
      // With GPS 18 s ahead of UTC, labels from 0 to below 86382 s stay on the day. In early 1972
      // GPS time, carried back, is 9 s behind, so the labels begin at 9 s instead.
      q.lo = gps_minus_utc < 0.0 ? -gps_minus_utc : 0.0;
      q.hi = gps_minus_utc > 0.0 ? seconds_per_day - gps_minus_utc : seconds_per_day;
      break;
    case time::time_scale::tai:
      // TAI runs 19 s ahead of GPS, so its first 19 s belong to the previous GPS day. TT is alike
      // with its own offset.
      q.lo = static_cast<double>(time::tai_minus_gps_s);
      q.hi = seconds_per_day;
      break;
    case time::time_scale::tt:
      q.lo = tt_minus_gps_s;
      q.hi = seconds_per_day;
      break;
    case time::time_scale::gps:
      q.lo = 0.0;
      q.hi = seconds_per_day;
      break;
    default:
      return;
  }
  q.quiet = true;
}

// Settles an evenly spaced range by its two ends: the instants between them lie in order, and the
// accepted span has no gap. False means undecided, not refused, and leaves o untouched, so the
// elements must then be checked singly. Ranges under three gain nothing from it. The caller must
// keep last at or above first.
bool instant_reader::all_pass(std::size_t first, std::size_t last, outcome& o) const noexcept {
  if (tick_form_ || explicit_form() || last - first < 3) return false;
  if (scale_ == time::time_scale::utc) {
    if (table_.count > time::utc_leap_capacity) return false;
    // A drop in TAI - UTC is a negative leap second, which removes 23:59:59 from a UTC day. An
    // instant between two good ends could fall into that hole, so such a table rules the shortcut
    // out.
    for (std::size_t i = 1; i < table_.count; ++i)
      if (table_.entries[i].tai_minus_utc_s < table_.entries[i - 1].tai_minus_utc_s) return false;
  }
  // A separate outcome keeps a fault at the far end from being reported ahead of an earlier one.
  outcome ends;
  if (!check(first, 0, "instant", ends) || !check(last - 1, 0, "instant", ends)) return false;
  o.warnings |= ends.warnings;
  return true;
}

// Converts element k on the assumption that check has accepted it: the conversion's status is not
// looked at.
gps_time instant_reader::time(std::size_t k) const noexcept {
  const label l = label_of(k);
  gps_time t{};
  // A missing instant keeps its day but has NaN for the fraction and offset, so results computed
  // from them become NaN too.
  if (std::isnan(l.seconds)) {
    t.nan = true;
    t.mjd_day = l.mjd;
    t.day_fraction = nan;
    t.gps_minus_utc_s = nan;
    return t;
  }
  const time::gps_instant g = time::to_gps_instant(table_, scale_, l.mjd, l.seconds);
  t.expired = g.expired;
  t.mjd_day = g.gps_mjd;
  // The fraction belongs to the GPS day, not the labelled one: 0h UTC on 2017-01-01 is 18 s into
  // it, 18 / 86400 = 0.000208.
  t.day_fraction = g.gps_seconds / seconds_per_day;
  t.gps_minus_utc_s = g.gps_minus_utc_s;
  return t;
}

}  // namespace orvadel::engine
