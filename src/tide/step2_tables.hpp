// Frequency dependence of the Love and Shida numbers: IERS Conventions (2003), ch. 7,
// Table 7.5a (diurnal band, 31 rows) and Table 7.5b (long-period band, 5 rows), in
// printed order.  The lane kernels' step-2 sums do not add the rows in that order: they
// group the diurnal rows by their multiplier of s' and take the groups by Horner's rule
// in e^(i s'), from 3 down to -3, each group's rows added in the order they stand here;
// the long-period rows are added in the order they stand here.  So the order of the rows
// within a group of the diurnal band, and in the long-period band, sets the last bits of
// the corrections (the reference evaluation of the tests sums in printed order and
// agrees within its contract).  Multipliers of the fundamental arguments
// s', h, p, N', ps are whole numbers held as doubles; amplitudes are in millimetres and
// held in single precision, widened at use.
#pragma once

#include <iterator>

namespace orvadel::tide {

// Diurnal band; tau enters every row with multiplier 1 and is not stored.
struct diurnal_row {
  double n_s, n_h, n_p, n_np, n_ps;
  float radial_in;       // multiplies sin(theta)
  float radial_out;      // multiplies cos(theta)
  float transverse_in;   // multiplies sin(theta) in north, cos(theta) in east
  float transverse_out;  // multiplies cos(theta) in north, -sin(theta) in east
};

inline constexpr diurnal_row diurnal_table[] = {
    // not std::array: a lost row would be 0
    /*  1 */ {-3, 0, 2, 0, 0, -0.01f, -0.01f, 0.0f, 0.0f},
    /*  2 */ {-3, 2, 0, 0, 0, -0.01f, -0.01f, 0.0f, 0.0f},
    /*  3 */ {-2, 0, 1, -1, 0, -0.02f, -0.01f, 0.0f, 0.0f},
    /*  4 */ {-2, 0, 1, 0, 0, -0.08f, 0.0f, 0.01f, 0.01f},
    /*  5 */ {-2, 2, -1, 0, 0, -0.02f, -0.01f, 0.0f, 0.0f},
    /*  6 */ {-1, 0, 0, -1, 0, -0.1f, 0.0f, 0.0f, 0.0f},
    /*  7 */ {-1, 0, 0, 0, 0, -0.51f, 0.0f, -0.02f, 0.03f},
    /*  8 */ {-1, 2, 0, 0, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /*  9 */ {0, -2, 1, 0, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 10 */ {0, 0, -1, 0, 0, 0.02f, 0.01f, 0.0f, 0.0f},
    /* 11 */ {0, 0, 1, 0, 0, 0.06f, 0.0f, 0.0f, 0.0f},
    /* 12 */ {0, 0, 1, 1, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 13 */ {0, 2, -1, 0, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 14 */ {1, -3, 0, 0, 1, -0.06f, 0.0f, 0.0f, 0.0f},
    /* 15 */ {1, -2, 0, 1, 0, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 16 */ {1, -2, 0, 0, 0, -1.23f, -0.07f, 0.06f, 0.01f},
    /* 17 */ {1, -1, 0, 0, -1, 0.02f, 0.0f, 0.0f, 0.0f},
    /* 18 */ {1, -1, 0, 0, 1, 0.04f, 0.0f, 0.0f, 0.0f},
    /* 19 */ {1, 0, 0, -1, 0, -0.22f, 0.01f, 0.01f, 0.0f},
    /* 20 */ {1, 0, 0, 0, 0, 12.0f, -0.78f, -0.67f, -0.03f},
    /* 21 */ {1, 0, 0, 1, 0, 1.73f, -0.12f, -0.1f, 0.0f},
    /* 22 */ {1, 0, 0, 2, 0, -0.04f, 0.0f, 0.0f, 0.0f},
    /* 23 */ {1, 1, 0, 0, -1, -0.5f, -0.01f, 0.03f, 0.0f},
    /* 24 */ {1, 1, 0, 0, 1, 0.01f, 0.0f, 0.0f, 0.0f},
    /* 25 */ {1, 1, 0, 1, -1, -0.01f, 0.0f, 0.0f, 0.0f},
    /* 26 */ {1, 2, -2, 0, 0, -0.01f, 0.0f, 0.0f, 0.0f},
    /* 27 */ {1, 2, 0, 0, 0, -0.11f, 0.01f, 0.01f, 0.0f},
    /* 28 */ {2, -2, 1, 0, 0, -0.01f, 0.0f, 0.0f, 0.0f},
    /* 29 */ {2, 0, -1, 0, 0, -0.02f, 0.02f, 0.0f, 0.01f},
    /* 30 */ {3, 0, 0, 0, 0, 0.0f, 0.01f, 0.0f, 0.01f},
    /* 31 */ {3, 0, 0, 1, 0, 0.0f, 0.01f, 0.0f, 0.0f},
};
static_assert(std::size(diurnal_table) == 31, "Table 7.5a has 31 diurnal rows");

// Long-period band.  The amplitude columns stand in another order than in the diurnal
// table: radial in-phase, transverse in-phase, radial out-of-phase, transverse
// out-of-phase.
struct long_period_row {
  double n_s, n_h, n_p, n_np, n_ps;
  float radial_in;       // multiplies cos(theta)
  float transverse_in;   // multiplies cos(theta)
  float radial_out;      // multiplies sin(theta)
  float transverse_out;  // multiplies sin(theta)
};

inline constexpr long_period_row long_period_table[] = {
    /* 1 */ {0, 0, 0, 1, 0, 0.47f, 0.23f, 0.16f, 0.07f},
    /* 2 */ {0, 2, 0, 0, 0, -0.2f, -0.12f, -0.11f, -0.05f},
    /* 3 */ {1, 0, -1, 0, 0, -0.11f, -0.08f, -0.09f, -0.04f},
    /* 4 */ {2, 0, 0, 0, 0, -0.13f, -0.11f, -0.15f, -0.07f},
    /* 5 */ {2, 0, 0, 1, 0, -0.05f, -0.05f, -0.06f, -0.03f},
};
static_assert(std::size(long_period_table) == 5, "Table 7.5b has 5 long-period rows");

}  // namespace orvadel::tide
