// Step-2 corrections: frequency dependence of the Love and Shida numbers in the diurnal
// and long-period bands, summed over the constituents of step2_tables.hpp.
#pragma once

#include "phasor.hpp"
#include "tide/station_geometry.hpp"
#include "types.hpp"

namespace orvadel::tide {

// Fundamental arguments in degrees, as their polynomials give them: not reduced to one
// turn (make_argument_phasors brings each within half a turn of zero, exactly).
struct fundamental_arguments {
  double s_prime;  // Moon's mean longitude plus general precession in longitude
  double tau;      // mean lunar time (diurnal band only)
  double h;        // Sun's mean longitude
  double p;        // longitude of the Moon's perigee
  double n_prime;  // negative longitude of the Moon's node
  double ps;       // longitude of the Sun's perigee
};

// The arguments at hour_tt (h) and tide_centuries (Julian centuries of TT).
fundamental_arguments step2_arguments(double hour_tt, double tide_centuries) noexcept;

// e^(i k a) of the arguments for the multiples k = 0..kmax that the tables use; the
// negative multiples are the conjugates.
struct argument_phasors {
  phasor tau;
  phasor s_prime[4];  // k = 0..3
  phasor h[4];        // k = 0..3
  phasor p[3];        // k = 0..2
  phasor n_prime[3];  // k = 0..2
  phasor ps[2];       // k = 0..1
};

// The phasors of a's arguments (reduced or not); tau's only when with_tau is set.
argument_phasors make_argument_phasors(const fundamental_arguments& a, bool with_tau) noexcept;

// The sums over the table rows that no station changes, in millimetres.  Diurnal: with
// theta_row = theta - lon the row's argument without the station's longitude,
// radial = sum (a7 - i a6) e^(i theta_row) and transverse = sum (a8 + i a9) e^(i theta_row),
// so that at longitude lon Re(e^(i lon) radial) = sum a6 sin theta + a7 cos theta,
// Im(e^(i lon) transverse) = sum a8 sin theta + a9 cos theta and
// Re(e^(i lon) transverse) = sum a8 cos theta - a9 sin theta.  Long-period: the sums of
// (in cos theta + out sin theta), radial and transverse.
struct diurnal_sums {
  phasor radial, transverse;
};
struct long_period_sums {
  double radial, transverse;
};
diurnal_sums make_diurnal_sums(const argument_phasors& e) noexcept;
long_period_sums make_long_period_sums(const argument_phasors& e) noexcept;

// Both, for one instant.
struct step2_instant {
  diurnal_sums diurnal;
  long_period_sums long_period;
};
step2_instant make_step2_instant(double hour_tt, double tide_centuries) noexcept;

// The corrections at a station in its own frame, in millimetres.
local_triple frequency_correction_diurnal_mm(const station_geometry& g,
                                             const diurnal_sums& w) noexcept;
local_triple frequency_correction_long_period_mm(const station_geometry& g,
                                                 const long_period_sums& w) noexcept;

// Earth-fixed corrections in metres of a station (Earth-fixed, m), as the C entries give.
vec3 frequency_correction_diurnal(const vec3& station, double hour_tt,
                                  double tide_centuries) noexcept;
vec3 frequency_correction_long_period(const vec3& station, double tide_centuries) noexcept;

// The two together in the station's frame, in metres.
local_triple step2_corrections(const station_geometry& g, const step2_instant& w) noexcept;

}  // namespace orvadel::tide
