// The tide model assembled, over a lane type (phasor_wide.hpp), one element per lane:
// what an instant brings (the Earth-fixed Sun and Moon, from the low-precision series,
// from their slowly varying terms or from elsewhere, and the step-2 sums), then the
// displacement of a station at an instant, tide_of: the degree-2 and degree-3 tides and
// the five corrections.  Every caller goes through it: the C entries and the daily
// series in one lane (tide/displacement.hpp), the engine's loops in one, two or four.
// Every operation is one IEEE operation per lane, so every element has the bits of the
// one-lane evaluation, whatever the width and the lane it falls in.
//
// Only templates over the lane type live here (and nothing of the standard library that
// would be compiled as a function of its own): a source compiled for a wider instruction
// set instantiates them with its own type, and no function compiled there is shared
// with the baseline code.  The rare elements that leave the common path (zero or huge
// angles, days beyond 32 bits, NaN) go through out-of-line scalar helpers, lane by lane.
#pragma once

#include "constants.hpp"
#include "ephemeris/bodies_lanes.hpp"
#include "ephemeris/sidereal_lanes.hpp"
#include "geodesy/geodetic_lanes.hpp"
#include "phasor_wide.hpp"
#include "tide/body_constants.hpp"
#include "tide/degree23_lanes.hpp"
#include "tide/slow_terms.hpp"
#include "tide/station_lanes.hpp"
#include "tide/step1_lanes.hpp"
#include "tide/step2_lanes.hpp"
#include "time/tide_time_lanes.hpp"

namespace orvadel::tide::lanes {

using time::lanes::tide_time_lanes;

// ---- what an instant brings ------------------------------------------------------------

template <class V>
struct instant_lanes {
  typename V::mask nan_instant;  // a NaN day fraction: every element NaN
  body_lanes<V> sun, moon;
  vphasor<V> diurnal_radial, diurnal_transverse;  // step 2, mm
  V long_radial, long_transverse;                 // step 2, mm
};

namespace detail {

template <class V>
ORVADEL_LANES_INLINE void set_bodies(instant_lanes<V>& out, V sun_x, V sun_y, V sun_z, V moon_x,
                                     V moon_y, V moon_z) noexcept {
  out.sun = make_body(sun_x, sun_y, sun_z, sun_mass_ratio * earth_radius);
  out.moon = make_body(moon_x, moon_y, moon_z, moon_mass_ratio * earth_radius);
}

}  // namespace detail

// The terms of an instant of a GPS time pair and the Earth-fixed Sun and Moon (m): the
// bodies' distances and scale factors, the TT time arguments and the step-2 sums.
template <class V>
ORVADEL_LANES_INLINE void terms_from_bodies(instant_lanes<V>& out, V mjd_day, V day_fraction,
                                            V sun_x, V sun_y, V sun_z, V moon_x, V moon_y,
                                            V moon_z) noexcept {
  out.nan_instant = day_fraction != day_fraction;
  detail::set_bodies(out, sun_x, sun_y, sun_z, moon_x, moon_y, moon_z);
  const tide_time_lanes<V> time = time::lanes::tide_time_at(mjd_day, day_fraction);
  const step2_lanes<V> w = step2_sums<true>(time.hour, time.centuries);
  out.diurnal_radial = w.diurnal_radial;
  out.diurnal_transverse = w.diurnal_transverse;
  out.long_radial = w.long_radial;
  out.long_transverse = w.long_transverse;
}

// The Sun, the Moon and the instant terms of a GPS time pair and GPS - UTC.
template <class V>
__attribute__((flatten)) instant_lanes<V> instant_at(V mjd_day, V day_fraction,
                                                     V leap_seconds) noexcept {
  const ephemeris::lanes::bodies_lanes<V> b =
      ephemeris::lanes::bodies_at(mjd_day, day_fraction, leap_seconds);
  instant_lanes<V> out;
  terms_from_bodies(out, mjd_day, day_fraction, b.sun_x, b.sun_y, b.sun_z, b.moon_x, b.moon_y,
                    b.moon_z);
  return out;
}

// The instant terms of a GPS time pair whose Sun and Moon (Earth-fixed, m) come from
// elsewhere.
template <class V>
__attribute__((flatten)) instant_lanes<V> instant_with_bodies(V mjd_day, V day_fraction, V sun_x,
                                                              V sun_y, V sun_z, V moon_x, V moon_y,
                                                              V moon_z) noexcept {
  instant_lanes<V> out;
  terms_from_bodies(out, mjd_day, day_fraction, sun_x, sun_y, sun_z, moon_x, moon_y, moon_z);
  return out;
}

// ---- instants from their slowly varying terms --------------------------------------------

// What of an instant varies slowly, over days: the celestial equatorial Sun (m; x, y,
// z) and the Moon's series (the sum of its longitude terms, deg; its distances from the
// ecliptic's axis and from its plane, m) at Julian centuries t of TT from J2000.0, and
// the step-2 sums before the diurnal band's turn by tau (mm; the cosine and sine of its
// radial and transverse sums, then the long-period radial and transverse sums) at the
// centuries t2 of the step-2 arguments, slow_term_count values in this order.  Within
// a few hours they are smooth enough to be taken from polynomials in t and t2.
template <class V>
struct slow_lanes {
  V v[slow_term_count];
};

template <class V>
__attribute__((flatten)) void slow_bodies_at(V t, slow_lanes<V>& out) noexcept {
  const ephemeris::lanes::slow_bodies_lanes<V> b = ephemeris::lanes::slow_bodies(t);
  const V v[] = {b.sun_x, b.sun_y, b.sun_z, b.moon_sum_lon, b.moon_from_axis, b.moon_from_plane};
  for (int k = 0; k < slow_body_terms; ++k) out.v[k] = v[k];
}

template <class V>
__attribute__((flatten)) void slow_step2_at(V t2, slow_lanes<V>& out) noexcept {
  const step2_lanes<V> w = step2_slow(t2);
  const V v[] = {w.diurnal_radial.c,     w.diurnal_radial.s, w.diurnal_transverse.c,
                 w.diurnal_transverse.s, w.long_radial,      w.long_transverse};
  for (int k = 0; k < slow_term_count - slow_body_terms; ++k) out.v[slow_body_terms + k] = v[k];
}

// The instant terms of a GPS time pair and GPS - UTC from its Julian centuries of TT, its
// TT time arguments and its slowly varying terms q: the Moon from its series, the Sun
// and the Moon turned into the Earth-fixed frame by the sidereal angle, the
// diurnal sums by tau.
template <class V>
__attribute__((flatten)) instant_lanes<V> instant_from_slow(V mjd_day, V day_fraction,
                                                            V leap_seconds, V centuries,
                                                            const tide_time_lanes<V>& time,
                                                            const slow_lanes<V>& q) noexcept {
  namespace eph = ephemeris::lanes;
  const V theta = eph::sidereal_lanes(mjd_day, day_fraction, leap_seconds);
  const V tau = step2_s_tau(time.hour, time.centuries).tau;
  vphasor<V> e_theta, e_tau, e_lambda;
  wide::phasor_three_lanes(theta, detail::step2_radians(tau),
                           eph::moon_longitude(centuries, q.v[3]) * V::all(rad_per_deg), e_theta,
                           e_tau, e_lambda);
  eph::bodies_lanes<V> celestial{q.v[0], q.v[1], q.v[2], V::all(0.0), V::all(0.0), V::all(0.0)};
  eph::moon_from_longitude(e_lambda, q.v[4], q.v[5], celestial.moon_x, celestial.moon_y,
                           celestial.moon_z);
  const eph::bodies_lanes<V> e = eph::equatorial_to_ecef(celestial, e_theta);
  instant_lanes<V> out;
  out.nan_instant = day_fraction != day_fraction;
  detail::set_bodies(out, e.sun_x, e.sun_y, e.sun_z, e.moon_x, e.moon_y, e.moon_z);
  out.diurnal_radial = e_tau * vphasor<V>{q.v[6], q.v[7]};
  out.diurnal_transverse = e_tau * vphasor<V>{q.v[8], q.v[9]};
  out.long_radial = q.v[10];
  out.long_transverse = q.v[11];
  return out;
}

// ---- the displacement ------------------------------------------------------------------

// The degree-2 and degree-3 tides and the five corrections of a station at an instant,
// Earth-fixed, m.  The corrections are summed in the station's frame and turned into the
// Earth-fixed frame once.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> tide_of(const station_lanes<V>& s,
                                           const instant_lanes<V>& t) noexcept {
  using A = V;
  const step1_sum_lanes<V> q = step1_sums(s, t.sun, t.moon);
  const local_lanes<V> a = out_of_phase_diurnal(s, q), b = out_of_phase_semidiurnal(s, q),
                       c = latitude_dependence_l1(s, q);
  const local_lanes<V> d = frequency_diurnal_mm(s, t.diurnal_radial, t.diurnal_transverse);
  const local_lanes<V> l = frequency_long_period_mm(s, t.long_radial, t.long_transverse);
  const V mm = A::all(metres_per_millimetre);
  const local_lanes<V> sum{((a.dr + b.dr) + c.dr) + (d.dr + l.dr) * mm,
                           ((a.dn + b.dn) + c.dn) + (d.dn + l.dn) * mm,
                           ((a.de + b.de) + c.de) + (d.de + l.de) * mm};
  const tide_lanes<V> corr = geodesy::lanes::local_to_ecef<V>(s, sum);
  const tide_lanes<V> deg = degree23(s, t.sun, t.moon);
  return {deg.x + corr.x, deg.y + corr.y, deg.z + corr.z};
}

// The displacement as asked for: less the permanent deformation for the mean-tide
// system, in the local or the Earth-fixed frame, NaN for a NaN point or instant.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> result_at(const station_lanes<V>& s, const instant_lanes<V>& t,
                                             bool local, bool mean_tide) noexcept {
  tide_lanes<V> d = tide_of(s, t);
  if (mean_tide) d = {d.x - s.perm_x, d.y - s.perm_y, d.z - s.perm_z};
  if (local) d = geodesy::lanes::to_local<V>(s, d);
  const auto nan_element = s.nan_point | t.nan_instant;
  if (__builtin_expect(bits(nan_element) != 0, 0)) {
    const V nan = V::all(__builtin_nan(""));
    d = {select(nan_element, nan, d.x), select(nan_element, nan, d.y),
         select(nan_element, nan, d.z)};
  }
  return d;
}

}  // namespace orvadel::tide::lanes
