// A plain evaluation of ocean tide loading from BLQ coefficients, for tests only: the
// conventional method (IERS Conventions (2010), 7.1.2) written out in the order it is
// stated, with the C library's std::cos, std::sin, std::atan2, std::hypot and std::fmod
// and no products of phasors.  For each component (up, west, south) the admittance at
// each BLQ constituent, amplitude / |H| at phase -lag, is interpolated across frequency
// within its band (real and imaginary parts by splines: four nodes a cubic spline with
// the end slopes of the parabolas through the three end nodes, three nodes straight
// lines, the end values beyond the end nodes); each constituent then has the amplitude
// H |Z| and the phase theta + delta + arg Z, delta 0, 90 and 180 degrees for the
// semidiurnal, diurnal and long-period species, and the component is the sum of
// amplitude times the cosine of the phase over the constituents in the table's order.
// The table is an argument, so that this shares the catalogue's numbers and no code
// with the library.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "../../src/float_contract.hpp"

namespace orvadel::reference {

struct tide_constituent {
  int tau, s, h, p, n_prime, p_s;
  double amplitude;
};

// Up, west and south (m) at UTC day mjd and fraction of day, of the 66 BLQ numbers
// (rows up, west, south amplitudes, then their phases; columns M2 S2 N2 K2 K1 O1 P1 Q1
// Mf Mm Ssa, which are table[columns[k]]).
std::array<double, 3> ocean_loading(const std::vector<tide_constituent>& table,
                                    const int columns[11], const double* coefficients,
                                    std::int32_t mjd, double day_fraction);

}  // namespace orvadel::reference
