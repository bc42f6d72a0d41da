// The time arguments of an instant over a lane type (phasor_wide.hpp), one instant per
// lane, from a GPS time pair (the day number held as a double, exactly, and the elapsed
// fraction of that GPS day): the TT instant, its Julian centuries and the hour of its TT
// day.  The scalar routines are these in one lane.
#pragma once

#include "constants.hpp"
#include "phasor_wide.hpp"

namespace orvadel::time::lanes {

// The hour of the TT day of a fractional TT MJD beyond the 32-bit day range (NaN there)
// or not finite, one at a time.
double hour_tt_outline(double mjd_tt) noexcept;

// Julian centuries of TT from J2000.0 (JD 2451545.0):
// (mjd_day + (86400 day_fraction + 51.184) / 86400 + 2400000.5 - 2451545.0) / 36525.
// The Sun and the Moon take these.
template <class V>
ORVADEL_LANES_INLINE V centuries_tt(V mjd_day, V day_fraction) noexcept {
  using A = V;
  const V s = A::all(seconds_per_day) * day_fraction;
  return (mjd_day + (s + A::all(tt_minus_gps_s)) / A::all(seconds_per_day) + A::all(2400000.5) -
          A::all(2451545.0)) /
         A::all(days_per_julian_century);
}

// The TT time arguments of the tide: the TT instant as a fractional MJD, Julian
// centuries of TT from MJD 51544.0 (not 51544.5) and the hour of the TT day, restarting
// at 0 at each TT midnight (NaN beyond the 32-bit day range or not finite).
template <class V>
struct tide_time_lanes {
  V mjd_tt, centuries, hour;
};

template <class V>
ORVADEL_LANES_INLINE V hour_of_tt_day(V mjd_tt) noexcept {
  using A = V;
  V hour = (mjd_tt - trunc_small(mjd_tt)) * A::all(hours_per_day);
  if (__builtin_expect(bits(abs(mjd_tt) < A::all(2147483647.0)) != wide::full_mask<V>, 0)) {
    double v[V::n], h[V::n];
    mjd_tt.store(v);
    hour.store(h);
    for (int i = 0; i < V::n; ++i)
      if (!(__builtin_fabs(v[i]) < 2147483647.0)) h[i] = hour_tt_outline(v[i]);
    hour = V::load(h);
  }
  return hour;
}

template <class V>
ORVADEL_LANES_INLINE tide_time_lanes<V> tide_time_at(V mjd_day, V day_fraction) noexcept {
  using A = V;
  const V mjd_tt = mjd_day + (day_fraction * A::all(seconds_per_day) + A::all(tt_minus_gps_s)) /
                                 A::all(seconds_per_day);
  const V centuries = (mjd_tt - A::all(51544.0)) / A::all(days_per_julian_century);
  return {mjd_tt, centuries, hour_of_tt_day(mjd_tt)};
}

// tide_time_at by products with the reciprocals of 86400 and 36525 in place of the
// quotients: within a few units in the last place of it, which moves the step-2
// corrections by less than 1e-15 m.  For the terms formed from spans, where only tau
// and the step-2 sums take them.
template <class V>
ORVADEL_LANES_INLINE tide_time_lanes<V> tide_time_fast(V mjd_day, V day_fraction) noexcept {
  using A = V;
  const V mjd_tt = mjd_day + (day_fraction * A::all(seconds_per_day) + A::all(tt_minus_gps_s)) *
                                 A::all(1.0 / seconds_per_day);
  const V centuries = (mjd_tt - A::all(51544.0)) * A::all(1.0 / days_per_julian_century);
  return {mjd_tt, centuries, hour_of_tt_day(mjd_tt)};
}

}  // namespace orvadel::time::lanes
