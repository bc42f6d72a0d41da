#!/usr/bin/env python3
"""Writes constituents.hpp from a CSV of the 342 constituent tides.

    make_constituent_table.py tidal_constituents_342.csv > constituents.hpp

The CSV has the columns tau, s, h, p, n_prime, p_s, amplitude (a header line first),
rows ordered by species (2, 1, 0) and within a species by decreasing |amplitude|.  The
table keeps that order and the amplitudes as the CSV writes them.  Run once; the build
never runs it.
"""
import csv
import sys

HEADER = """\
// The 342 constituent tides of the equilibrium tide that ocean-loading admittances are
// interpolated to (IERS Conventions (2010), section 7.1.2), from the tidal potential
// catalogue of Cartwright and Tayler (1971) and Cartwright and Edden (1973): the
// multipliers of Doodson's six arguments (tau, s, h, p, N' = -N, p_s) and the
// Cartwright-Edden amplitude, signed as in the catalogue (the sign belongs to the
// constituent's phase convention).  Rows by species (semidiurnal, diurnal,
// long-period), within a species by decreasing |amplitude|; the displacement sums them
// in this order.  Written by make_constituent_table.py from the catalogue's CSV.
#pragma once

#include <iterator>

namespace orvadel::loading {

struct constituent {
  signed char tau, s, h, p, n_prime, p_s;  // multipliers of the Doodson arguments
  double amplitude;                        // Cartwright-Edden amplitude, signed
};

inline constexpr constituent constituent_table[] = {
    // not std::array: a lost row would be a zero row
"""

FOOTER = """\
}};

inline constexpr int constituent_count = 342;
static_assert(std::size(constituent_table) == constituent_count);
inline constexpr int semidiurnal_count = {sd};
inline constexpr int diurnal_count = {di};
inline constexpr int long_period_count = {lp};
static_assert(semidiurnal_count + diurnal_count + long_period_count == constituent_count);

}}  // namespace orvadel::loading
"""


def main():
    with open(sys.argv[1], newline="") as f:
        rows = list(csv.reader(f))
    assert rows[0] == ["tau", "s", "h", "p", "n_prime", "p_s", "amplitude"], rows[0]
    rows = rows[1:]
    assert len(rows) == 342, len(rows)
    out = [HEADER]
    species = [0, 0, 0]
    for k, r in enumerate(rows):
        n = [int(x) for x in r[:6]]
        float(r[6])
        species[n[0]] += 1
        out.append("    /* %3d */ {%s, %s},\n" % (k + 1, ", ".join("%d" % x for x in n), r[6]))
    out.append(FOOTER.format(sd=species[2], di=species[1], lp=species[0]))
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
