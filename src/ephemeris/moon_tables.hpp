// Low-precision lunar series, principal terms: Montenbruck and Gill, Satellite Orbits
// (Springer, 2000), section 3.3.2, eqs. (3.47) and (3.48), after Brown's lunar theory.
// Each term is a coefficient times the sine (longitude, latitude) or the cosine
// (distance) of a whole-number combination of the fundamental arguments l (Moon's mean
// anomaly), l' (Sun's mean anomaly), F (Moon's mean argument of latitude) and D (mean
// elongation of the Moon from the Sun).  Rows in printed order: the sums are formed in
// that order.
#pragma once

#include <iterator>

namespace orvadel::ephemeris {

struct moon_term {
  int n_l, n_lp, n_f, n_d;  // multipliers of l, l', F, D
  double coefficient;       // arc-seconds (longitude, latitude) or metres (distance)
};

// Ecliptic longitude, arc-seconds, times the sine of the argument.
inline constexpr moon_term moon_longitude_terms[] = {
    /*  1 */ {1, 0, 0, 0, 22640.0},
    /*  2 */ {2, 0, 0, 0, 769.0},
    /*  3 */ {1, 0, 0, -2, -4586.0},
    /*  4 */ {0, 0, 0, 2, 2370.0},
    /*  5 */ {0, 1, 0, 0, -668.0},
    /*  6 */ {0, 0, 2, 0, -412.0},
    /*  7 */ {2, 0, 0, -2, -212.0},
    /*  8 */ {1, 1, 0, -2, -206.0},
    /*  9 */ {1, 0, 0, 2, 192.0},
    /* 10 */ {0, 1, 0, -2, -165.0},
    /* 11 */ {1, -1, 0, 0, 148.0},
    /* 12 */ {0, 0, 0, 1, -125.0},
    /* 13 */ {1, 1, 0, 0, -110.0},
    /* 14 */ {0, 0, 2, -2, -55.0},
};
static_assert(std::size(moon_longitude_terms) == 14, "fourteen longitude terms");

// Ecliptic latitude, arc-seconds, times the sine of the argument.  The first printed
// term, 18520" sin S, has an argument of its own,
// S = F + (lambda - L0) + 412" sin 2F + 541" sin l'; the table holds the other seven.
inline constexpr double moon_main_latitude_arcsec = 18520.0;
inline constexpr double moon_s_sin_2f_arcsec = 412.0;
inline constexpr double moon_s_sin_lp_arcsec = 541.0;
inline constexpr moon_term moon_latitude_terms[] = {
    /* 2 */ {0, 0, 1, -2, -526.0},
    /* 3 */ {1, 0, 1, -2, 44.0},
    /* 4 */ {-1, 0, 1, -2, -31.0},
    /* 5 */ {-2, 0, 1, 0, -25.0},
    /* 6 */ {0, 1, 1, -2, -23.0},
    /* 7 */ {-1, 0, 1, 0, 21.0},
    /* 8 */ {0, -1, 1, -2, 11.0},
};
static_assert(std::size(moon_latitude_terms) == 7, "eight latitude terms, the main one apart");

// Distance, metres, times the cosine of the argument, about a mean of 385000 km.
inline constexpr double moon_mean_distance_m = 385000000.0;
inline constexpr moon_term moon_distance_terms[] = {
    /* 1 */ {1, 0, 0, 0, -20905000.0},
    /* 2 */ {-1, 0, 0, 2, -3699000.0},
    /* 3 */ {0, 0, 0, 2, -2956000.0},
    /* 4 */ {2, 0, 0, 0, -570000.0},
    /* 5 */ {2, 0, 0, -2, 246000.0},
    /* 6 */ {0, 1, 0, -2, -205000.0},
    /* 7 */ {1, 0, 0, 2, -171000.0},
    /* 8 */ {1, 1, 0, -2, -152000.0},
};
static_assert(std::size(moon_distance_terms) == 8, "eight distance terms");

// The powers of e^(i a) that the products below take: multipliers from -2 to 2.
inline constexpr int moon_highest_multiplier = 2;
static_assert(
    [] {
      const auto within = [](const moon_term& t) {
        const int m = moon_highest_multiplier;
        return t.n_l >= -m && t.n_l <= m && t.n_lp >= -m && t.n_lp <= m && t.n_f >= -m &&
               t.n_f <= m && t.n_d >= -m && t.n_d <= m;
      };
      for (const auto& t : moon_longitude_terms)
        if (!within(t)) return false;
      for (const auto& t : moon_latitude_terms)
        if (!within(t)) return false;
      for (const auto& t : moon_distance_terms)
        if (!within(t)) return false;
      return true;
    }(),
    "every multiplier lies in [-2, 2]");

}  // namespace orvadel::ephemeris
