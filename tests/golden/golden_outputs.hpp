// The outputs the golden fixtures hold, computed through the exported routines.  The
// recorder writes them once from a plain evaluation of the model; the test computes
// them again and compares.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "golden_cases.hpp"
#include "orvadel.h"

namespace golden {

inline void append(std::vector<double>& out, const double* v, std::size_t n) {
  out.insert(out.end(), v, v + n);
}

inline std::vector<double> detide_outputs() {
  std::vector<double> out;
  for (const auto& c : tide_instants(tide_count)) {
    double d[3];
    detide_(c.station.data(), &c.mjd_day, &c.day_fraction, c.sun.data(), c.moon.data(), d);
    append(out, d, 3);
  }
  return out;
}

// One body routine (sunxyz_, moonxyz_) at every body instant.
inline std::vector<double> body_outputs(void (*routine)(const int32_t*, const double*, double*)) {
  std::vector<double> out;
  for (const auto& c : body_instants(body_count)) {
    mjdoff_.reference_day = c.reference_day;
    double p[3];
    routine(&c.mjd_day, &c.day_fraction, p);
    append(out, p, 3);
  }
  return out;
}

inline std::vector<double> sidereal_outputs() {
  std::vector<double> out;
  for (const auto& c : body_instants(body_count)) {
    mjdoff_.reference_day = c.reference_day;
    double theta;
    getghar_(&c.mjd_day, &c.day_fraction, &theta);
    out.push_back(theta);
  }
  return out;
}

using step1_routine = void (*)(const double*, const double*, const double*, const double*,
                               const double*, double*);

// A step-1 correction with the degree-2 factors of the bodies drawn for each instant.
inline std::vector<double> step1_outputs(step1_routine routine) {
  std::vector<double> out;
  sequence s(0xfac7025ULL);
  for (const auto& c : tide_instants(correction_count)) {
    const double sun_factor = s.uniform(0.1, 0.2), moon_factor = s.uniform(0.2, 0.35);
    double d[3];
    routine(c.station.data(), c.sun.data(), c.moon.data(), &sun_factor, &moon_factor, d);
    append(out, d, 3);
  }
  return out;
}

using step2_routine = void (*)(const double*, const double*, const double*, double*);

inline std::vector<double> step2_outputs(step2_routine routine) {
  std::vector<double> out;
  for (const auto& c : step2_instants(correction_count)) {
    double d[3];
    routine(c.station.data(), &c.hour_tt, &c.tide_centuries, d);
    append(out, d, 3);
  }
  return out;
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

// What is compared, and how closely: an absolute tolerance in the unit of the values,
// or a tolerance relative to the length of each (x, y, z) triple.
enum class measure { absolute, relative_to_length };

struct fixture {
  const char* name;
  std::function<std::vector<double>()> compute;
  measure kind;
  double tolerance;
  const char* unit;
};

// Names the fixture in test listings.
inline void PrintTo(const fixture& f, std::ostream* os) { *os << f.name; }

inline std::vector<fixture> fixtures() {
  return {
      {"calctide", series_outputs, measure::absolute, 1e-12, "m"},
      {"detide", detide_outputs, measure::absolute, 1e-12, "m"},
      {"st1idiu", [] { return step1_outputs(st1idiu_); }, measure::absolute, 1e-12, "m"},
      {"st1isem", [] { return step1_outputs(st1isem_); }, measure::absolute, 1e-12, "m"},
      {"st1l1", [] { return step1_outputs(st1l1_); }, measure::absolute, 1e-12, "m"},
      {"step2diu", [] { return step2_outputs(step2diu_); }, measure::absolute, 1e-12, "m"},
      {"step2lon", [] { return step2_outputs(step2lon_); }, measure::absolute, 1e-12, "m"},
      {"sunxyz", [] { return body_outputs(sunxyz_); }, measure::relative_to_length, 1e-9, "m"},
      {"moonxyz", [] { return body_outputs(moonxyz_); }, measure::relative_to_length, 1e-9, "m"},
      // The angle lies in [0, 2 pi]; 1e-12 of a turn.
      {"getghar", sidereal_outputs, measure::absolute, 1e-12 * 6.283185307179586, "rad"},
  };
}

}  // namespace golden
