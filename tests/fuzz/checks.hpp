// Documented properties of each routine, checked after the common checks for any input.
// Each holds for every input the check's condition admits; where a property only holds
// for inputs of ordinary size (no overflow), the condition says so.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "harness.hpp"

namespace fuzz {

namespace detail {

inline bool finite(const vec& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
inline bool all_nan(const vec& v) {
  return std::isnan(v[0]) && std::isnan(v[1]) && std::isnan(v[2]);
}
// The squares overflow for components above about 1.3e154 and vanish for very small ones, so
// callers compare lengths only after limiting the size of the vector.
inline double length(const vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// The largest component: a length scale that cannot underflow.
inline double largest(const vec& v) {
  // fmax passes over a NaN operand when the other is a number, so a NaN component does not show in
  // the result.
  return std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
}
// Off the polar axis but so close that x^2 + y^2 underflows: no usable longitude.
inline bool within_underflow_of_axis(const vec& v) {
  // With x = 1e-170 and y = 0 the square 1e-340 lies below the smallest subnormal, about 4.9e-324,
  // and becomes 0 although the point is off the axis. A NaN in x or y makes the whole condition
  // false.
  return !(v[0] == 0.0 && v[1] == 0.0) && v[0] * v[0] + v[1] * v[1] == 0.0 && std::isfinite(v[2]) &&
         v[2] != 0.0;
}
inline bool is_zero(const vec& v) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }

// A position of ordinary size: finite, length in [lo, hi], and either on the polar axis
// or far enough off it that x^2 + y^2 does not underflow to zero.
inline bool ordinary(const vec& v, double lo, double hi) {
  if (!finite(v)) return false;
  const double r = length(v);
  // Finite components can still give an infinite length through their squares; the upper bound
  // turns those away too.
  if (!(r >= lo && r <= hi)) return false;
  const bool on_axis = v[0] == 0.0 && v[1] == 0.0;
  return on_axis || v[0] * v[0] + v[1] * v[1] > 0.0;
}

// First GPS day of each value of GPS - UTC, from the published leap seconds (the MJD
// of 1 July 1981, ..., 1 July 2015); GPS - UTC is the number of these days passed.
inline constexpr std::int32_t leap_first_days[] = {44786, 45151, 45516, 46247, 47161, 47892,
                                                   48257, 48804, 49169, 49534, 50083, 50630,
                                                   51179, 53736, 54832, 56109, 57204};
// Counts the first days that are not later than day. For day 55000 fifteen entries qualify, up to
// 54832, so the result is 15. The step takes effect on the listed day itself: 57203 gives 16 and
// 57204 gives 17. Both ends of the range 44244 to 57569 are inside.
inline double gps_minus_utc_on(std::int32_t day) {
  if (day < 44244 || day > 57569) return std::numeric_limits<double>::quiet_NaN();
  double n = 0.0;
  for (std::int32_t first : leap_first_days)
    if (day >= first) n += 1.0;
  return n;
}

inline int32_t civil_day(std::int32_t y, std::int32_t m, std::int32_t d, bool& ok) {
  const std::int32_t zero = 0;
  const double zero_s = 0.0;
  // A recognisable start value: if civmjd_ left its output unwritten, this number would be
  // returned and fail the comparison in the caller.
  std::int32_t mjd = 0x7EADBEEF;
  double frac = 0.0;
  civmjd_(&y, &m, &d, &zero, &zero, &zero_s, &mjd, &frac);
  // Depends on the year alone, not on what the call did. For an earlier year the returned number
  // must not be used.
  ok = y >= 1900;
  return mjd;
}

struct civil {
  std::int32_t y, m, d, h, mi;
  double s;
};
inline civil to_civil(std::int32_t mjd, double frac) {
  civil c{};
  mjdciv_(&mjd, &frac, &c.y, &c.m, &c.d, &c.h, &c.mi, &c.s);
  return c;
}

// Tests ranges only, so 31 February would pass. The mjdciv_ branch covers that case by turning the
// date back into a day number.
inline bool normal_date(const civil& c) { return c.m >= 1 && c.m <= 12 && c.d >= 1 && c.d <= 31; }

inline double leap(double offset, std::int32_t reference_day) {
  // Writes the live block and does not put the old value back. Whoever calls a routine that reads
  // the reference day afterwards must set it again first; sidereal has the same effect.
  mjdoff_.reference_day = reference_day;
  return gpsleap_(&offset);
}

inline double sidereal(std::int32_t mjd, double frac, std::int32_t reference_day) {
  mjdoff_.reference_day = reference_day;
  double theta;
  getghar_(&mjd, &frac, &theta);
  return theta;
}

}  // namespace detail

inline void check_routine(prepared_call& c, const blocks_state& before, const result& a) {
  using namespace detail;
  const char* n = c.which().name;
  // The reference day the tested call started with. The checks below overwrite the live block with
  // their own calls, so they work from this copy and from the state kept in the result, not from
  // what mjdoff_ happens to hold.
  const std::int32_t ref = before.mjdoff.reference_day;
  // Each branch is chosen by the routine's name. initialize_ matches none and gets the common
  // checks alone, as does a calctide_ call whose year is refused.
  const auto is = [n](const char* name) { return std::strcmp(n, name) == 0; };

  if (is("civmjd_") && c.in_int(0) >= 1900) {
    // (hour*3600 + minute*60, an exact integer sum, + second) / 86400.
    const double whole = static_cast<double>(static_cast<std::int64_t>(c.in_int(3)) * 3600 +
                                             static_cast<std::int64_t>(c.in_int(4)) * 60);
    // The integer part is at most about 7.9e12 in size, well below 2^53, so its conversion to
    // double is exact and only the addition of the second and the division round. That is why the
    // result can be compared bit for bit. For 12:30:00 it is 45000 / 86400.
    const double want = (whole + c.in_real(5)) / 86400.0;
    FUZZ_REQUIRE(
        bits_of(a.real_at(7)) == bits_of(want) || (std::isnan(want) && std::isnan(a.real_at(7))), n,
        "the day fraction is not the documented quotient");
    // setjd0_ takes the same day number.
    const std::int32_t y = c.in_int(0), m = c.in_int(1), d = c.in_int(2);
    // Puts back the state the tested call saw, so a setjd0_ that did nothing would leave ref
    // behind instead of a leftover of some other call.
    mjdoff_.reference_day = ref;
    setjd0_(&y, &m, &d);
    FUZZ_REQUIRE(mjdoff_.reference_day == a.int_at(6), n, "setjd0_ sets another day number");
  } else if (is("mjdciv_")) {
    const std::int32_t mjd = c.in_int(0);
    const double f = c.in_real(1);
    const civil got{a.int_at(2), a.int_at(3), a.int_at(4), a.int_at(5), a.int_at(6), a.real_at(7)};
    // The truncations toward zero keep the date in normal form from MJD -2401476 on.
    if (mjd >= -2401476) FUZZ_REQUIRE(normal_date(got), n, "the date is not in normal form");
    if (std::isnan(f)) {
      FUZZ_REQUIRE(got.h == 0 && got.mi == 0 && std::isnan(got.s), n,
                   "a NaN fraction must give hour 0, minute 0 and a NaN second");
    } else if (std::isinf(f)) {
      const std::int32_t end = f > 0 ? std::numeric_limits<std::int32_t>::max()
                                     : std::numeric_limits<std::int32_t>::min();
      FUZZ_REQUIRE(got.h == end && !std::isfinite(got.s), n,
                   "an infinite fraction must saturate the hour and give a non-finite second");
    } else if (std::fabs(24.0 * f) < 2147483647.0) {
      // The guard above keeps the conversion to int32 defined. Truncation is toward zero: a
      // fraction of 0.8125 gives 19.5 and hour 19, while -0.1 gives -2.4 and hour -2.
      FUZZ_REQUIRE(got.h == static_cast<std::int32_t>(24.0 * f), n, "the hour is not truncated");
    }
    // The two directions are exact inverses of each other on the date.
    if (got.y >= 1900) {
      // Earlier years are skipped because civil_day gives no usable number for them.
      bool ok = false;
      const std::int32_t back = civil_day(got.y, got.m, got.d, ok);
      FUZZ_REQUIRE(ok && back == mjd, n, "civmjd_ does not give back the day number");
    }
    // The date comes from mjd_day alone.
    const civil at_zero = to_civil(mjd, 0.0);
    // Only the fraction differs between the two calls, the drawn one against 0, so a difference in
    // the date can come from nothing else.
    FUZZ_REQUIRE(at_zero.y == got.y && at_zero.m == got.m && at_zero.d == got.d, n,
                 "the date depends on the day fraction");
  } else if (is("setjd0_")) {
    const std::int32_t y = c.in_int(0);
    if (y >= 1900) {
      bool ok = false;
      const std::int32_t want = civil_day(y, c.in_int(1), c.in_int(2), ok);
      FUZZ_REQUIRE(a.after.mjdoff.reference_day == want, n, "set another day than civmjd_ gives");
    }
  } else if (is("civjts_") && c.in_int(0) >= 1900) {
    bool ok = false;
    const std::int32_t day = civil_day(c.in_int(0), c.in_int(1), c.in_int(2), ok);
    // (N - reference day) * 86400 + hour*3600 + minute*60 + second, left to right.
    const double want = static_cast<double>(static_cast<std::int64_t>(day) - ref) * 86400.0 +
                        static_cast<double>(static_cast<std::int64_t>(c.in_int(3)) * 3600) +
                        static_cast<double>(static_cast<std::int64_t>(c.in_int(4)) * 60) +
                        c.in_real(5);
    // The comparison is on bits, so the terms above must keep their order; another grouping could
    // round differently. The day difference is taken in 64 bits because two int32 days can lie
    // further apart than an int32 holds. One day after the reference day at 01:02:03 gives 86400 +
    // 3600 + 120 + 3 = 90123.
    FUZZ_REQUIRE(ok && (bits_of(a.real_at(6)) == bits_of(want) ||
                        (std::isnan(want) && std::isnan(a.real_at(6)))),
                 n, "the offset is not the documented sum");
  } else if (is("jtsciv_")) {
    const double off = c.in_real(0);
    const civil got{a.int_at(1), a.int_at(2), a.int_at(3), a.int_at(4), a.int_at(5), a.real_at(6)};
    if (ref >= -2401476 && off >= 0.0)
      FUZZ_REQUIRE(normal_date(got), n, "the date is not in normal form");
    if (!std::isfinite(off)) {
      // to_civil at fraction 0 supplies the expected date, since the offset itself has no day to
      // offer.
      const civil day = to_civil(ref, 0.0);
      FUZZ_REQUIRE(got.y == day.y && got.m == day.m && got.d == day.d && !std::isfinite(got.s), n,
                   "a non-finite offset must keep the reference day's date with a non-finite time");
    } else {
      // Both ends are closed: hour 24 and a second of 60.0 are accepted as well as midnight at 0.
      FUZZ_REQUIRE(
          got.h >= 0 && got.h <= 24 && got.mi >= 0 && got.mi <= 59 && got.s >= 0.0 && got.s <= 60.0,
          n, "the time of day lies outside 00:00:00 .. 24:00:00");
    }
  } else if (is("gps2tt_")) {
    // TT is TAI + 32.184 s and GPS time is TAI - 19 s, which together give 51.184 s.
    FUZZ_REQUIRE(a.value_bits == bits_of(c.in_real(0) + 51.184) ||
                     (std::isnan(a.value()) && std::isnan(c.in_real(0))),
                 n, "TT - GPS is not 51.184 s");
  } else if (is("gps2utc_")) {
    const double off = c.in_real(0);
    // The lookup runs under the reference day of the tested call, so the subtraction below uses
    // the same leap seconds and can be compared bit for bit.
    const double l = leap(off, ref);
    const double want = off - l;
    FUZZ_REQUIRE(a.value_bits == bits_of(want) || (std::isnan(want) && std::isnan(a.value())), n,
                 "UTC is not the offset less gpsleap_");
    if (!std::isfinite(off) || (ref == 0 && off >= 0.0 && off < 86400.0))
      FUZZ_REQUIRE(std::isnan(a.value()), n, "must be NaN on day 0 and for a non-finite offset");
  } else if (is("gpsleap_")) {
    const double off = c.in_real(0), v = a.value();
    FUZZ_REQUIRE(std::isnan(v) || (v >= 0.0 && v <= 17.0 && v == std::floor(v)), n,
                 "GPS - UTC is not a whole number of seconds from 0 to 17");
    if (std::isinf(off)) FUZZ_REQUIRE(std::isnan(v), n, "an infinite offset must give NaN");
    if (std::isnan(off)) {
      // There is no separate allowance for NaN here: even when the lookup fails, both calls must
      // return the same bits.
      FUZZ_REQUIRE(bits_of(v) == bits_of(leap(0.0, ref)), n,
                   "a NaN offset must give the value of the reference day");
    }
    // Within the first day of the reference day: the published value of that day.
    if (off >= 0.0 && off < 86400.0) {
      // Such an offset stays on day ref, so the independent table can be asked for that day
      // directly. A reference day of 55000 and an offset of 3600 must give 15.
      const double want = gps_minus_utc_on(ref);
      FUZZ_REQUIRE(bits_of(v) == bits_of(want) || (std::isnan(v) && std::isnan(want)), n,
                   "differs from the published leap seconds");
    }
    // Never decreasing: one day later gives at least as much, where both are defined.
    if (std::isfinite(off) && std::fabs(off) < 1e300) {
      // The limit on the offset keeps this sum finite. A NaN on either side means that time lies
      // outside the table, and then there is nothing to compare.
      const double later = leap(off + 86400.0, ref);
      FUZZ_REQUIRE(std::isnan(v) || std::isnan(later) || later >= v, n, "decreases with time");
    }
  } else if (is("geoxyz_")) {
    const double lat = c.in_real(0), lon = c.in_real(1), h = c.in_real(2);
    const vec p{a.real_at(3), a.real_at(4), a.real_at(5)};
    if (std::isfinite(lat) && std::isfinite(lon) && std::fabs(h) <= 1e7) {
      const double r = length(p);
      // The bounds are the polar and equatorial radii. Moving a point by h along the normal
      // changes its distance from the centre by at most |h|, so a height of 1000 m must give a
      // radius between about 6355752 and 6379137 m, with a millimetre for rounding.
      FUZZ_REQUIRE(finite(p) && r >= 6356752.31414 - std::fabs(h) - 1e-3 &&
                       r <= 6378137.0 + std::fabs(h) + 1e-3,
                   n, "the point is not within its height of the ellipsoid");
    }
  } else if (is("rge_")) {
    const vec d{c.in_real(5), c.in_real(6), c.in_real(7)};
    const vec neu{a.real_at(2), a.real_at(3), a.real_at(4)};
    if (std::fabs(c.in_real(0)) < 1e6 && std::fabs(c.in_real(1)) < 1e6 && finite(d)) {
      const double r = length(d);
      // Within these limits the squares in length neither overflow nor vanish, so the relative
      // tolerance of 1e-14 measures the rotation and not the helper.
      if (r > 1e-100 && r < 1e100)
        FUZZ_REQUIRE(std::fabs(length(neu) - r) <= 1e-14 * r, n, "the rotation changes the length");
    }
  } else if (is("lhsaaz_")) {
    const double range = a.real_at(3), az = a.real_at(4), va = a.real_at(5);
    FUZZ_REQUIRE(std::isnan(range) || range >= 0.0, n, "negative range");
    FUZZ_REQUIRE(std::isnan(az) || (az >= -3.141592653589793 && az <= 3.141592653589793), n,
                 "azimuth outside [-pi, pi]");
    // -pi only from a north of -0 or below and an east of -0 or a negative east too
    // small to move the angle off -pi (atan2's sign rule); +pi otherwise.
    if (az == -3.141592653589793)
      FUZZ_REQUIRE(std::signbit(c.in_real(0)) && std::signbit(c.in_real(1)) &&
                       c.in_real(1) >= -1e-15 * std::fabs(c.in_real(0)),
                   n, "azimuth -pi away from the negative north axis");
    FUZZ_REQUIRE(std::isnan(va) || (va >= -1.5707963267948966 && va <= 1.5707963267948966), n,
                 "vertical angle outside [-pi/2, pi/2]");
  } else if (is("sprod_")) {
    vec va = c.in_vec(0), vb = c.in_vec(1);
    FUZZ_REQUIRE(bits_of(a.real_at(3)) == bits_of(enorm8_(va.data())), n,
                 "norm_a differs from enorm8_");
    FUZZ_REQUIRE(bits_of(a.real_at(4)) == bits_of(enorm8_(vb.data())), n,
                 "norm_b differs from enorm8_");
    double dot, na, nb;
    // The vectors are swapped on purpose and only dot is compared; the norms were already checked
    // against enorm8_ above.
    sprod_(vb.data(), va.data(), &dot, &na, &nb);
    FUZZ_REQUIRE(
        bits_of(dot) == bits_of(a.real_at(2)) || (std::isnan(dot) && std::isnan(a.real_at(2))), n,
        "the scalar product is not symmetric");
  } else if (is("enorm8_")) {
    const vec v = c.in_vec(0);
    const double r = a.value();
    FUZZ_REQUIRE(std::isnan(r) || r >= 0.0, n, "negative norm");
    const bool has_nan = std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]);
    const bool has_inf = std::isinf(v[0]) || std::isinf(v[1]) || std::isinf(v[2]);
    // NaN takes precedence over infinity: a vector holding both must give NaN, unlike std::hypot,
    // which returns infinity for such a pair.
    if (has_inf && !has_nan)
      FUZZ_REQUIRE(std::isinf(r), n, "an infinite component must give infinity");
    if (has_nan) FUZZ_REQUIRE(std::isnan(r), n, "a NaN component must give NaN");
  } else if (is("zero_vec8_")) {
    // Comparing bits also rejects -0.0, which an ordinary comparison with zero would accept.
    for (std::size_t i = 0; i < 3; ++i)
      FUZZ_REQUIRE(bits_of(a.real_at(0, i)) == 0, n, "did not leave three +0.0");
  } else if (is("rot1_") || is("rot3_")) {
    const bool about_x = is("rot1_");
    const double angle = c.in_real(0);
    const vec in{c.in_real(1), c.in_real(2), c.in_real(3)};
    const vec out{a.real_at(4), a.real_at(5), a.real_at(6)};
    const std::size_t axis = about_x ? 0 : 2;
    // Equal bits mean that the axis component has to be passed through untouched, the sign of a
    // zero included.
    FUZZ_REQUIRE(bits_of(out[axis]) == bits_of(in[axis]), n, "the rotation axis component changed");
    // Outputs aliasing the inputs give the same results.
    vec inplace = in;
    if (about_x)
      rot1_(&angle, &inplace[0], &inplace[1], &inplace[2], &inplace[0], &inplace[1], &inplace[2]);
    else
      rot3_(&angle, &inplace[0], &inplace[1], &inplace[2], &inplace[0], &inplace[1], &inplace[2]);
    // Fails if a routine stores one rotated component before it has read that input for the other
    // one.
    for (std::size_t i = 0; i < 3; ++i)
      FUZZ_REQUIRE(bits_of(inplace[i]) == bits_of(out[i]), n,
                   "an in-place call gives another result");
    if (std::fabs(angle) < 1e6 && finite(in)) {
      const double r = length(in);
      if (r > 1e-100 && r < 1e100)
        FUZZ_REQUIRE(std::fabs(length(out) - r) <= 1e-14 * r, n, "the rotation changes the length");
    }
  } else if (is("getghar_")) {
    const double theta = a.real_at(2), f = c.in_real(1);
    // The upper end is included because a tiny negative angle plus 2*pi rounds to 2*pi itself in
    // double precision.
    FUZZ_REQUIRE(std::isnan(theta) || (theta >= 0.0 && theta <= 6.283185307179586), n,
                 "angle outside [0, 2*pi]");
    if (!std::isfinite(f))
      FUZZ_REQUIRE(std::isnan(theta), n, "a non-finite fraction must give NaN");
    // The lookup receives the day fraction in seconds, counted from the reference day, so mjd
    // plays no part in this condition. A fraction of 0.5 asks for the offset 43200.
    if (std::isnan(leap(86400.0 * f, ref)))
      FUZZ_REQUIRE(std::isnan(theta), n, "must be NaN when the leap-second lookup fails");
  } else if (is("sunxyz_") || is("moonxyz_")) {
    const bool sun = is("sunxyz_");
    const std::int32_t mjd = c.in_int(0);
    const double f = c.in_real(1);
    const vec p = a.vec_at(2);
    if (std::isnan(sidereal(mjd, f, ref)))
      FUZZ_REQUIRE(std::isnan(p[0]) && std::isnan(p[1]), n,
                   "x and y must be NaN when the sidereal angle is");
    // z does not depend on the reference day.
    vec other{};
    // The second call needs a reference day that differs from ref, hence the fallback to 57000
    // when ref is already 51544.
    mjdoff_.reference_day = ref == 51544 ? 57000 : 51544;
    if (sun)
      sunxyz_(&mjd, &f, other.data());
    else
      moonxyz_(&mjd, &f, other.data());
    FUZZ_REQUIRE(bits_of(other[2]) == bits_of(p[2]), n, "z depends on the reference day");
    if (std::isfinite(f) && std::fabs(f) < 1e300)
      FUZZ_REQUIRE(std::isfinite(p[2]), n, "z must be finite for a finite time pair");
    if (finite(p)) {
      const double r = length(p);
      // For the Sun these are the extremes of its distance series in Gm: 149.619 - 2.499 - 0.021 =
      // 147.099 and 149.619 + 2.499 - 0.021 = 152.097. The factor 1e-12 below leaves room for
      // rounding.
      const double lo = sun ? 147099000000.0 : 356096000.0;
      const double hi = sun ? 152097000000.0 : 413904000.0;
      FUZZ_REQUIRE(r >= lo * (1 - 1e-12) && r <= hi * (1 + 1e-12), n, "distance out of its bounds");
      // Declination: the obliquity for the Sun, plus the Moon's greatest latitude.
      const double max_sin_dec = sun ? 0.3977771559141214 : 0.48134;
      // |z| / r is the sine of the declination, so the bound needs no inverse function.
      FUZZ_REQUIRE(std::fabs(p[2]) <= max_sin_dec * r * (1 + 1e-12), n,
                   "declination out of bounds");
    }
  } else if (is("st1idiu_") || is("st1isem_") || is("st1l1_")) {
    const vec st = c.in_vec(0), su = c.in_vec(1), mo = c.in_vec(2);
    const double fs = c.in_real(3), fm = c.in_real(4);
    const vec corr = a.vec_at(5);
    if (is_zero(st) || is_zero(su) || is_zero(mo))
      FUZZ_REQUIRE(all_nan(corr), n, "a station, Sun or Moon at the geocentre must give NaN");
    if (within_underflow_of_axis(st))
      FUZZ_REQUIRE(all_nan(corr), n, "a station within underflow of the axis must give NaN");
    // A finite result is demanded only inside this box. The ranges are wide around real values: a
    // station on the ground is about 6.4e6 m from the centre, the Moon about 3.8e8 m and the Sun
    // about 1.5e11 m.
    const bool in_domain = ordinary(st, 1.0, 1e8) && ordinary(su, 1e3, 1e14) &&
                           ordinary(mo, 1e3, 1e14) && std::fabs(fs) <= 1e6 && std::fabs(fm) <= 1e6;
    if (in_domain) {
      FUZZ_REQUIRE(finite(corr), n, "NaN or infinity for an ordinary station, Sun and Moon");
      if (fs == 0.0 && fm == 0.0)
        FUZZ_REQUIRE(is_zero(corr), n, "zero scale factors must give a zero correction");
      if (is("st1l1_")) {
        // Within rounding of the largest component; subnormal results (a tiny factor or
        // latitude) carry an absolute error of their own.
        const double along = (corr[0] * st[0] + corr[1] * st[1] + corr[2] * st[2]) / length(st);
        // The projection on the station direction cancels large terms, so its error scales with
        // the largest component of the correction. The added 1e-300 takes over when that component
        // is itself close to the subnormal range.
        FUZZ_REQUIRE(std::fabs(along) <= 1e-12 * largest(corr) + 1e-300, n,
                     "the l(1) correction is not perpendicular to the station");
      }
    }
  } else if (is("step2diu_") || is("step2lon_")) {
    const vec st = c.in_vec(0);
    const double hour = c.in_real(1), t = c.in_real(2);
    const vec corr = a.vec_at(3);
    if (is_zero(st)) FUZZ_REQUIRE(all_nan(corr), n, "a station at the geocentre must give NaN");
    if (within_underflow_of_axis(st))
      FUZZ_REQUIRE(all_nan(corr), n, "a station within underflow of the axis must give NaN");
    if (ordinary(st, 1.0, 1e8) && std::fabs(hour) <= 1e6 && std::fabs(t) <= 1e4)
      FUZZ_REQUIRE(finite(corr), n, "NaN or infinity for an ordinary station and time");
    if (is("step2lon_")) {
      // hour_tt is not read.
      vec s2 = st, other{};
      // The replacement hour must differ from the drawn one, or the comparison below would prove
      // nothing.
      const double hour2 = hour == 7.5 ? 19.25 : 7.5;
      step2lon_(s2.data(), &hour2, &t, other.data());
      for (std::size_t i = 0; i < 3; ++i)
        FUZZ_REQUIRE(bits_of(other[i]) == bits_of(corr[i]), n, "depends on hour_tt");
      // No east part: the correction lies in the station's meridian plane.
      if (ordinary(st, 1.0, 1e8) && std::fabs(t) <= 1e4 && !(st[0] == 0.0 && st[1] == 0.0)) {
        const double h = std::hypot(st[0], st[1]);
        // Projection on the east unit vector (-y, x, 0) / h. For a station at (3, 4, 0) a
        // correction of (0.6, 0.8, 1) gives (-2.4 + 2.4) / 5 = 0. Stations on the axis are
        // excluded above because h would be 0 and no meridian is defined.
        const double east = (-corr[0] * st[1] + corr[1] * st[0]) / h;
        FUZZ_REQUIRE(std::fabs(east) <= 1e-12 * largest(corr) + 1e-300, n, "has an east part");
      }
    }
  } else if (is("detide_")) {
    const vec st = c.in_vec(0), su = c.in_vec(3), mo = c.in_vec(4);
    const std::int32_t mjd = c.in_int(1);
    const double f = c.in_real(2);
    const vec d = a.vec_at(5);
    if (is_zero(st) || is_zero(su) || is_zero(mo))
      FUZZ_REQUIRE(all_nan(d), n, "a station, Sun or Moon at the geocentre must give NaN");
    if (within_underflow_of_axis(st))
      FUZZ_REQUIRE(all_nan(d), n, "a station within underflow of the axis must give NaN");
    // A TT day number outside the 32-bit range has no hour of the TT day.
    const double tt_day = static_cast<double>(mjd) + (f * 86400.0 + 51.184) / 86400.0;
    // Written as a negation so that a NaN or infinite day is caught as well. Day 2147483647 with
    // fraction 1.0 passes the upper end. The lower end is one below the smallest int32, because
    // -2147483648.5 still truncates to a valid number.
    if (!(tt_day > -2147483649.0 && tt_day < 2147483648.0))
      FUZZ_REQUIRE(all_nan(d), n, "a TT day beyond the 32-bit range must give NaN");
    // The limit 2.1e9 stays clear of the 32-bit boundary tested above; between the two neither a
    // finite result nor NaN is demanded.
    if (ordinary(st, 1.0, 1e8) && ordinary(su, 1e3, 1e14) && ordinary(mo, 1e3, 1e14) &&
        std::fabs(f) <= 1e9 && std::fabs(static_cast<double>(mjd) + f) < 2.1e9)
      FUZZ_REQUIRE(finite(d), n, "NaN or infinity for an ordinary station, Sun, Moon and time");
    // The displacement may alias the station.
    vec inplace = st;
    vec su2 = su, mo2 = mo;
    // Station and displacement share one array here, so a routine that wrote a component before
    // its last read of the station would give other bits than the separate call did.
    detide_(inplace.data(), &mjd, &f, su2.data(), mo2.data(), inplace.data());
    for (std::size_t i = 0; i < 3; ++i)
      FUZZ_REQUIRE(bits_of(inplace[i]) == bits_of(d[i]), n,
                   "aliasing the station changes the result");
  } else if (is("calctide_") && !refuses_year(c.which(), c)) {
    const std::int32_t y = c.in_int(0), m = c.in_int(1), dd = c.in_int(2);
    const double lat = c.in_real(3), lon = c.in_real(4);
    bool ok = false;
    const std::int32_t day = civil_day(y, m, dd, ok);
    // The expected date goes through the day number and back, so a month or day out of range is
    // carried over exactly as civmjd_ and mjdciv_ do it.
    const civil normal = to_civil(day, 0.0);
    FUZZ_REQUIRE(a.int_at(0) == normal.y && a.int_at(1) == normal.m && a.int_at(2) == normal.d, n,
                 "the date is not written back in normal form");
    const std::int32_t want_ref = day;
    FUZZ_REQUIRE(a.after.mjdoff.reference_day == want_ref, n, "set the wrong reference day");
    double lon_norm = lon;
    // At most one turn is added and one removed: -10 becomes 350, 370 becomes 10, but 800 becomes
    // only 440. A tiny negative value such as -1e-20 rounds to 360 in this step and is brought to
    // 0 by the next.
    if (lon_norm < 0.0) lon_norm += 360.0;
    if (lon_norm >= 360.0) lon_norm -= 360.0;
    // An unchanged longitude is compared with its original bits, so a NaN or -0.0 must come back
    // exactly as it went in.
    const bool changed = !(lon_norm == lon) && !std::isnan(lon);
    FUZZ_REQUIRE(bits_of(a.real_at(4)) == bits_of(changed ? lon_norm : lon), n,
                 "the longitude is not written back by the rule");
    if (c.in_int(5) != 0) {
      // One row per minute from 0 to 86400 s, with both midnights included, hence 1441 rows.
      for (std::size_t k = 0; k < 1441; ++k) {
        FUZZ_REQUIRE(bits_of(a.real_at(6, k)) == bits_of(60.0 * static_cast<double>(k)), n,
                     "column 1 is not 60 k seconds");
        // The time column is checked before this skip, so it must be right even when the latitude
        // or longitude is not finite.
        if (!std::isfinite(lat) || !std::isfinite(lon)) continue;
        // Defined where the Sun and the Moon are: the sidereal angle of the row.
        const bool defined =
            !std::isnan(sidereal(day, 60.0 * static_cast<double>(k) / 86400.0, want_ref));
        for (std::size_t col = 1; col < 4; ++col) {
          // The series is stored column by column: row 10 of column index 2 is element 2 * 1441 +
          // 10 = 2892.
          const double v = a.real_at(6, col * 1441 + k);
          // Works both ways: a number where the sidereal angle is NaN fails just as a NaN where
          // the angle exists.
          FUZZ_REQUIRE(std::isfinite(v) == defined, n,
                       "a row is NaN exactly when its sidereal angle is");
          FUZZ_REQUIRE(!defined || std::fabs(v) < 1.0, n, "a tide of a metre or more");
        }
      }
    }
  }
}

// Common and specific checks of one drawn call of r.
inline void check_one(const routine& r, source& s) {
  // The blocks are drawn before the arguments. Both come from the same stream, so swapping the two
  // would make stored inputs decode to different calls.
  const blocks_state before = draw_blocks(s);
  prepared_call c(r, s);
  const result a = check_common(c, before);
  // Comes last because it calls further routines and changes the live blocks.
  check_routine(c, before, a);
}

// A harness over a subset of the catalogue: each input is a sequence of drawn calls.
inline void fuzz_routines(const char* const* names, std::size_t count, const std::uint8_t* data,
                          std::size_t size, int max_calls) {
  source s(data, size);
  // Ends at max_calls or when the input is used up, whichever comes first. All calls share one
  // source, so what an earlier call draws shifts the data of the later ones.
  for (int i = 0; i < max_calls && s.more(); ++i) {
    // The input picks an index into names, so a harness reaches only the routines it lists, and
    // each listed name must be spelled as in the catalogue.
    const routine& r = find_routine(names[s.below(static_cast<std::uint32_t>(count))]);
    check_one(r, s);
  }
}

}  // namespace fuzz
