// The outputs the golden comparison holds side by side: for every case set, what the
// exported routines of the library give (the *_outputs functions) and what the plain
// reference evaluation of tests/reference/ gives (the reference_*_outputs functions),
// each as a flat array of doubles in the order the cases are drawn.  A program that links
// both liborvadel and orvadel_reference may call them to dump either.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "golden_cases.hpp"
#include "orvadel.h"
#include "reference.hpp"
#include "tolerance.hpp"

namespace golden {

namespace ref = orvadel::reference;

inline void append(std::vector<double>& out, const double* v, std::size_t n) {
  out.insert(out.end(), v, v + n);
}

inline void append(std::vector<double>& out, const ref::vec3& v) {
  out.insert(out.end(), v.begin(), v.end());
}

// ---- the case loops, shared by both evaluations ------------------------------------

template <class Each>
std::vector<double> over_tide_instants(Each each) {
  std::vector<double> out;
  for (const auto& c : tide_instants(tide_count)) each(c, out);
  return out;
}

template <class Each>
std::vector<double> over_body_instants(Each each) {
  std::vector<double> out;
  for (const auto& c : body_instants(body_count)) each(c, out);
  return out;
}

// The step-1 corrections take the degree-2 factors of the bodies drawn for each instant.
template <class Each>
std::vector<double> over_step1_instants(Each each) {
  std::vector<double> out;
  sequence s(0xfac7025ULL);
  for (const auto& c : tide_instants(correction_count)) {
    const double sun_factor = s.uniform(0.1, 0.2), moon_factor = s.uniform(0.2, 0.35);
    each(c, sun_factor, moon_factor, out);
  }
  return out;
}

template <class Each>
std::vector<double> over_step2_instants(Each each) {
  std::vector<double> out;
  for (const auto& c : step2_instants(correction_count)) each(c, out);
  return out;
}

// ---- the exported routines -----------------------------------------------------------

inline std::vector<double> detide_outputs() {
  return over_tide_instants([](const tide_instant& c, std::vector<double>& out) {
    double d[3];
    detide_(c.station.data(), &c.mjd_day, &c.day_fraction, c.sun.data(), c.moon.data(), d);
    append(out, d, 3);
  });
}

// One body routine (sunxyz_, moonxyz_) at every body instant, with mjdoff_ set to the
// instant's reference day.
inline std::vector<double> body_outputs(void (*routine)(const int32_t*, const double*, double*)) {
  return over_body_instants([routine](const body_instant& c, std::vector<double>& out) {
    mjdoff_.reference_day = c.reference_day;
    double p[3];
    routine(&c.mjd_day, &c.day_fraction, p);
    append(out, p, 3);
  });
}

inline std::vector<double> sidereal_outputs() {
  return over_body_instants([](const body_instant& c, std::vector<double>& out) {
    mjdoff_.reference_day = c.reference_day;
    double theta;
    getghar_(&c.mjd_day, &c.day_fraction, &theta);
    out.push_back(theta);
  });
}

using step1_routine = void (*)(const double*, const double*, const double*, const double*,
                               const double*, double*);

inline std::vector<double> step1_outputs(step1_routine routine) {
  return over_step1_instants([routine](const tide_instant& c, double sun_factor, double moon_factor,
                                       std::vector<double>& out) {
    double d[3];
    routine(c.station.data(), c.sun.data(), c.moon.data(), &sun_factor, &moon_factor, d);
    append(out, d, 3);
  });
}

using step2_routine = void (*)(const double*, const double*, const double*, double*);

inline std::vector<double> step2_outputs(step2_routine routine) {
  return over_step2_instants([routine](const step2_instant& c, std::vector<double>& out) {
    double d[3];
    routine(c.station.data(), &c.hour_tt, &c.tide_centuries, d);
    append(out, d, 3);
  });
}

// North, east and up of every row of every station-day; the seconds column is left out.
inline std::vector<double> series_outputs() {
  std::vector<double> out;
  std::vector<double> series(4 * series_rows);
  for (const auto& d : station_days()) {
    int32_t year = d.year, month = d.month, day = d.day;
    double lon = d.lon_deg;
    const int32_t store = 1;
    calctide_(&year, &month, &day, &d.lat_deg, &lon, &store, series.data());
    append(out, series.data() + series_rows, 3 * series_rows);
  }
  return out;
}

// ---- the reference evaluation, over the same cases -----------------------------------

inline std::vector<double> reference_detide_outputs() {
  return over_tide_instants([](const tide_instant& c, std::vector<double>& out) {
    append(out, ref::detide(c.station, c.mjd_day, c.day_fraction, c.sun, c.moon));
  });
}

using reference_body = ref::vec3 (*)(std::int32_t, std::int32_t, double);

inline std::vector<double> reference_body_outputs(reference_body routine) {
  return over_body_instants([routine](const body_instant& c, std::vector<double>& out) {
    append(out, routine(c.reference_day, c.mjd_day, c.day_fraction));
  });
}

inline std::vector<double> reference_sidereal_outputs() {
  return over_body_instants([](const body_instant& c, std::vector<double>& out) {
    out.push_back(ref::getghar(c.reference_day, c.mjd_day, c.day_fraction));
  });
}

using reference_step1 = ref::vec3 (*)(const ref::vec3&, const ref::vec3&, const ref::vec3&, double,
                                      double);

inline std::vector<double> reference_step1_outputs(reference_step1 routine) {
  return over_step1_instants([routine](const tide_instant& c, double sun_factor, double moon_factor,
                                       std::vector<double>& out) {
    append(out, routine(c.station, c.sun, c.moon, sun_factor, moon_factor));
  });
}

using reference_step2 = ref::vec3 (*)(const ref::vec3&, double, double);

inline std::vector<double> reference_step2_outputs(reference_step2 routine) {
  return over_step2_instants([routine](const step2_instant& c, std::vector<double>& out) {
    append(out, routine(c.station, c.hour_tt, c.tide_centuries));
  });
}

inline std::vector<double> reference_series_outputs() {
  std::vector<double> out;
  std::vector<double> series(4 * series_rows);
  for (const auto& d : station_days()) {
    std::int32_t year = d.year, month = d.month, day = d.day;
    double lon = d.lon_deg;
    std::int32_t reference_day = 0;  // calctide sets it from the date before the series
    ref::calctide(year, month, day, d.lat_deg, lon, 1, series.data(), reference_day);
    append(out, series.data() + series_rows, 3 * series_rows);
  }
  return out;
}

// ---- what is compared, and how closely ------------------------------------------------

// An absolute tolerance in the unit of the values, or one relative to the length of each
// (x, y, z) triple of the reference.
enum class measure { absolute, relative_to_length };

struct output_set {
  const char* name;
  std::function<std::vector<double>()> exported, reference;
  measure kind;
  double tolerance;
  bool bit_identical;  // every value the same double as the reference's (any NaN a NaN)
  const char* unit;
};

// Names the set in test listings.
inline void PrintTo(const output_set& s, std::ostream* os) { *os << s.name; }

// The contract between the library and the reference.
using orvadel::testing::displacement_tolerance_m;
constexpr double body_tolerance_relative = 1e-9;
constexpr double sidereal_tolerance_rad = 1e-12 * 6.283185307179586;  // 1e-12 of a turn

inline std::vector<output_set> output_sets() {
  constexpr auto abs = measure::absolute;
  constexpr auto rel = measure::relative_to_length;
  constexpr double m = displacement_tolerance_m;
  return {
      {"calctide", series_outputs, reference_series_outputs, abs, m, false, "m"},
      {"detide", detide_outputs, reference_detide_outputs, abs, m, false, "m"},
      {"st1idiu", [] { return step1_outputs(st1idiu_); },
       [] { return reference_step1_outputs(ref::st1idiu); }, abs, m, false, "m"},
      {"st1isem", [] { return step1_outputs(st1isem_); },
       [] { return reference_step1_outputs(ref::st1isem); }, abs, m, false, "m"},
      {"st1l1", [] { return step1_outputs(st1l1_); },
       [] { return reference_step1_outputs(ref::st1l1); }, abs, m, false, "m"},
      {"step2diu", [] { return step2_outputs(step2diu_); },
       [] { return reference_step2_outputs(ref::step2diu); }, abs, m, false, "m"},
      {"step2lon", [] { return step2_outputs(step2lon_); },
       [] { return reference_step2_outputs(ref::step2lon); }, abs, m, false, "m"},
      {"sunxyz", [] { return body_outputs(sunxyz_); },
       [] { return reference_body_outputs(ref::sunxyz); }, rel, body_tolerance_relative, false,
       "relative to the length"},
      {"moonxyz", [] { return body_outputs(moonxyz_); },
       [] { return reference_body_outputs(ref::moonxyz); }, rel, body_tolerance_relative, false,
       "relative to the length"},
      {"getghar", sidereal_outputs, reference_sidereal_outputs, abs, sidereal_tolerance_rad, true,
       "rad"},
  };
}

}  // namespace golden
