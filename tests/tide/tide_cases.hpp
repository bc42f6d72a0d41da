// Shared inputs of the tide-model tests: three instants with their Sun, Moon and a
// station, and the values that tests/tide/reference/tide_reference.py (an independent
// step-by-step evaluation in Python) gives for them; plus thin callers of the C entries
// that pre-fill every output with a sentinel.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "orvadel.h"

namespace tide_test {

using v3 = std::array<double, 3>;

constexpr double sentinel = -12345.678;
constexpr v3 sentinel3{sentinel, sentinel, sentinel};

struct reference_case {
  const char* why;
  v3 station;
  std::int32_t mjd_day;
  double day_fraction;
  v3 sun, moon;
  // Printed by tide_reference.py for these inputs.
  double f2_sun, f2_moon;  // degree-2 scale factors, m
  double hour_tt;          // h
  double tide_centuries;   // Julian centuries of TT from MJD 51544.0
  v3 degree23, st1idiu, st1isem, st1l1, step2diu, step2lon;  // m, Earth-fixed
  v3 detide;                                                 // their sum, m
};

inline const reference_case reference_cases[] = {
    {"mid-latitude station, 2009-04-16 0h GPS",
     {4075578.385, 931852.890, 4801570.154},
     54934,
     0.0,
     {137859926952.015, 54228127881.4350, 23509422341.6960},
     {-179996231.920342, -312468450.131567, -169288918.592160},
     0.16327196447895392,
     0.32198909002684512,
     0.014217777759768069,
     0.092813157903009078,
     {0.072266053210043174, 0.06157661644479457, 0.049585100727657219},
     {-0.00028363370128400085, 0.00011253423243475079, -0.00024711862243436843},
     {-0.00028013348051068735, 2.9395222292843196e-05, -6.0516779123167243e-05},
     {0.0002367189532359758, 0.00051816099072849581, -0.00030148814229404274},
     {0.0051880638590786335, 0.00082738024852659965, 0.0061208616114889368},
     {-7.9610311249347007e-05, -1.820234862480838e-05, 0.00019191404526785411},
     {0.077047458529313745, 0.063045884790152454, 0.055288752840562436}},
    {"southern station, Moon north of the equator, 2014-12-09 18h GPS",
     {5041000.0, 1685000.0, -3530000.0},
     57000,
     0.75,
     {-31000000000.0, -129000000000.0, -55000000000.0},
     {250000000.0, -220000000.0, 130000000.0},
     0.18599226185281245,
     0.44553854536203591,
     18.014217777759768,
     0.14939768904606179,
     {-0.12330108384838173, -0.05159207299447785, 0.10939851723184581},
     {-0.00013124398990213706, -0.0001794902192702714, 0.00019347688889603289},
     {0.00029631328432011978, -0.00014159159817069448, -4.4530390748615101e-05},
     {-0.00021661340076909905, -0.00032032681966126135, -0.00046223763297627583},
     {0.0014706046248844698, 0.0001471737652871218, -0.00085248308343252089},
     {4.5033606373696479e-06, 1.5052891636516269e-06, -2.403241939396769e-07},
     {-0.12187751996921102, -0.052084802577129309, 0.1082325026893905}},
    {"before the epoch of the step-2 arguments, 1968-05-24 7h12m GPS",
     {-2300000.0, -4800000.0, 3600000.0},
     40000,
     0.3,
     {90000000000.0, -100000000000.0, 40000000000.0},
     {-370000000.0, 40000000.0, -150000000.0},
     0.19927354167116892,
     0.31509589787187753,
     7.2142177778296173,
     -0.31604926509493747,
     {0.05750854258450875, 0.0792647854636509, -0.066358011007242951},
     {0.00014548053607420778, 0.00034606899029600107, -0.0003983302936227095},
     {-0.00028886687990721906, 8.3337043715331883e-05, 9.4619475603910994e-06},
     {3.6954387250155566e-06, 0.00036301367024610626, 0.00048637920173579051},
     {-0.0040667528986779574, -0.0078746273249694076, 0.0056912180799594415},
     {3.011697907450683e-05, 6.2852825894622928e-05, 9.1189267621273826e-05},
     {0.053332215759797297, 0.072245430668833543, -0.060478092803988769}},
};

// The corrections are at most a few millimetres and are rounded at about 1e-19 m; a
// wrong coefficient, sign or term moves them by 1e-7 m or more, and a table amplitude
// held at double instead of single precision by 1e-13 m or more.
constexpr double correction_tol = 1e-15;  // m
// The degree-2/3 part and the displacement are about 0.1 m, rounded at about 1e-17 m.
constexpr double displacement_tol = 1e-14;  // m

// ---- callers of the C entries, each output pre-filled with the sentinel ----------

using step1_routine = void (*)(const double*, const double*, const double*, const double*,
                               const double*, double*);
using step2_routine = void (*)(const double*, const double*, const double*, double*);

inline v3 call_step1(step1_routine f, const v3& station, const v3& sun, const v3& moon,
                     double sun_factor, double moon_factor) {
  v3 out = sentinel3;
  f(station.data(), sun.data(), moon.data(), &sun_factor, &moon_factor, out.data());
  return out;
}

inline v3 call_step2(step2_routine f, const v3& station, double hour_tt, double tide_centuries) {
  v3 out = sentinel3;
  f(station.data(), &hour_tt, &tide_centuries, out.data());
  return out;
}

inline v3 call_detide(const v3& station, std::int32_t mjd_day, double day_fraction, const v3& sun,
                      const v3& moon) {
  v3 out = sentinel3;
  detide_(station.data(), &mjd_day, &day_fraction, sun.data(), moon.data(), out.data());
  return out;
}

// ---- small vector helpers -------------------------------------------------------

inline double dot(const v3& a, const v3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double length(const v3& a) { return std::sqrt(dot(a, a)); }
inline v3 scaled(const v3& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }

// (north, east, up) of an Earth-fixed vector at the station's geocentric latitude and
// longitude, through rge_.
inline v3 to_local_geocentric(const v3& station, const v3& v) {
  const double lat = std::atan2(station[2], std::hypot(station[0], station[1]));
  const double lon = std::atan2(station[1], station[0]);
  v3 neu = sentinel3;
  rge_(&lat, &lon, &neu[0], &neu[1], &neu[2], &v[0], &v[1], &v[2]);
  return neu;
}

}  // namespace tide_test
