// Ocean tide loading of a station from its BLQ coefficients, by the conventional method
// of the IERS Conventions (2010), section 7.1.2: the admittance of the ocean's response
// at the 11 BLQ constituents (the BLQ amplitude and phase over the equilibrium amplitude
// of that constituent) interpolated across frequency within each band to the 342
// constituent tides of constituents.hpp, which are then summed with their astronomical
// arguments at the instant.
//
// The displacement is formed in two parts that the callers share out:
//  - a station's terms (station_terms): for each constituent and component the cosine
//    and sine coefficients, formed once per station from its 66 BLQ numbers;
//  - an instant's phasors (phasor_block): the cosine and sine of every constituent's
//    argument, formed once per instant from the six Doodson arguments, for any number
//    of stations; each instant's directly (no recurrence from one instant to the next).
// The displacement of a station at an instant is the sum over the constituents, in the
// table's order, of cosine coefficient times cosine plus sine coefficient times sine.
//
// Against the published case of Onsala (onsa_2009-06-25.blq, hourly from 2009-06-25 0h
// UTC, 24 samples printed to 1 micrometre) every component lies within 0.48 um of the
// printed value, that is within the printing's own rounding.  That case settles what the
// method leaves open, and this code follows it:
//  - the spline of a band with four or more BLQ constituents (diurnal, semidiurnal) is a
//    cubic spline whose end slopes are those of the parabolas through the first three
//    and the last three nodes; a band of fewer (the long-period band, three) is joined
//    by straight lines; a constituent beyond a band's outermost nodes takes the
//    admittance of the nearest one;
//  - the arguments: tau = 360 deg x (fraction of the UTC day) - D and s, h, p, N', p_s
//    from the Delaunay arguments l, l', F, D, Omega of the IERS Conventions (2010),
//    eq. (5.43), all at the UTC instant taken as the time argument (UTC standing in for
//    UT1 in tau and for TT in the rest: taking TT there moves the Onsala case by up to
//    2.3 um and off its printed values);
//  - the frequencies that the splines interpolate across are the arguments' rates at
//    J2000.0 (the same for every instant, so that a station's terms do not depend on
//    the time).
// The BLQ gives its tangential components toward west and south; so do these sums
// (up, west, south), and the callers turn them to north and east.
#pragma once

#include <cstddef>
#include <cstdint>

#include "loading/constituents.hpp"

namespace orvadel::loading {

// A BLQ block: six rows of eleven numbers, one column per constituent of blq_columns:
// amplitudes (m) of up, west and south, then their phases (degrees, Greenwich phase
// lags), 66 numbers row after row.
inline constexpr int blq_constituent_count = 11;
inline constexpr int coefficient_count = 66;
inline constexpr double max_amplitude = 1.0;  // m; amplitudes lie within [0, 1]
inline constexpr double max_phase = 360.0;    // degrees; phases lie within [-360, 360]

// The rows of constituent_table of the BLQ columns M2 S2 N2 K2 K1 O1 P1 Q1 Mf Mm Ssa.
inline constexpr int blq_columns[blq_constituent_count] = {0,   1,   2,   3,   109, 110,
                                                           111, 112, 263, 264, 265};
inline constexpr const char* blq_column_names[blq_constituent_count] = {
    "M2", "S2", "N2", "K2", "K1", "O1", "P1", "Q1", "Mf", "Mm", "Ssa"};
inline constexpr const char* blq_row_names[6] = {
    "up amplitude", "west amplitude", "south amplitude", "up phase", "west phase", "south phase"};

// The first coefficient (index within the 66) outside its range (amplitude in [0, 1] m,
// phase in [-360, 360] degrees; NaN is outside both), or -1 when all are sound.
int first_unsound_coefficient(const double* coefficients) noexcept;

// A station's terms: for constituent j, up, west and south = sum over j of
// terms[j][k] cos(theta_j) + terms[j][3 + k] sin(theta_j), k = 0, 1, 2.
struct station_terms {
  double terms[constituent_count][6];
};

// The terms of a station from its 66 BLQ coefficients, which must be sound.
void form_station_terms(const double* coefficients, station_terms& out) noexcept;

// The frequency of a constituent (cycles per day): its multipliers times the rates of
// the Doodson arguments at J2000.0.
double frequency_cpd(const constituent& c) noexcept;

// The six Doodson arguments (degrees, not reduced): tau, s, h, p, N', p_s at UTC day
// mjd and fraction of that day (a fraction of 1 or more within a leap second is the
// same as that much of the next day; NaN gives NaN).
struct doodson_arguments {
  double tau, s, h, p, n_prime, p_s;
};
doodson_arguments doodson_at(std::int32_t mjd, double day_fraction) noexcept;

// The cosines and sines of every constituent's argument at up to four instants, one
// instant per lane: v[j][lane] the cosine and v[j][4 + lane] the sine of constituent j.
inline constexpr int block_lanes = 4;
struct phasor_block {
  alignas(32) double v[constituent_count][2 * block_lanes];
};

// The block of instants (mjd[k], fraction[k]), k < n (1 to 4); lanes from n on repeat
// the first instant.  Each lane's values are the same whatever the other lanes hold.
void form_phasors(const std::int32_t* mjd, const double* fraction, int n,
                  phasor_block& out) noexcept;

// Up, west and south (m) of a station at the instants of a block: out[k][lane].
void displacement(const station_terms& station, const phasor_block& instants,
                  double out[3][block_lanes]) noexcept;

}  // namespace orvadel::loading
