// Inputs of the golden comparison, drawn from a fixed pseudo-random sequence so that every
// program that evaluates them (the test, a dump of the outputs) sees the same cases
// without storing them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace golden {

using v3 = std::array<double, 3>;

// splitmix64: a tiny generator whose sequence is the same on every platform.
class sequence {
 public:
  explicit sequence(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi), from the top 53 bits.
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
  }
  std::int32_t integer(std::int32_t lo, std::int32_t hi) {  // in [lo, hi]
    return lo + static_cast<std::int32_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // A point at distance r in a uniformly drawn direction.
  v3 point(double r) {
    const double z = uniform(-1.0, 1.0);
    const double a = uniform(0.0, 6.283185307179586);
    const double rho = std::sqrt(1.0 - z * z);
    return {r * rho * std::cos(a), r * rho * std::sin(a), r * z};
  }

 private:
  std::uint64_t state_;
};

// Days of the built-in leap-second table, where every routine has finite results.
constexpr std::int32_t first_day = 44244;  // 1980-01-06
constexpr std::int32_t last_day = 57568;   // 2016-06-29

struct tide_instant {
  v3 station, sun, moon;
  std::int32_t mjd_day;
  double day_fraction;
};

inline std::vector<tide_instant> tide_instants(std::size_t n) {
  sequence s(0x5eedf00dULL);
  std::vector<tide_instant> out(n);
  for (auto& c : out) {
    c.station = s.point(s.uniform(6356000.0, 6380000.0));
    c.sun = s.point(s.uniform(1.46e11, 1.53e11));
    c.moon = s.point(s.uniform(3.55e8, 4.07e8));
    c.mjd_day = s.integer(first_day, last_day);
    c.day_fraction = s.uniform(0.0, 1.0);
  }
  return out;
}

struct body_instant {
  std::int32_t reference_day, mjd_day;
  double day_fraction;
};

// Instants up to two days after the reference day, as hosts step through a series.
inline std::vector<body_instant> body_instants(std::size_t n) {
  sequence s(0xb0d1e5ULL);
  std::vector<body_instant> out(n);
  for (auto& c : out) {
    c.reference_day = s.integer(first_day, last_day - 2);
    c.mjd_day = c.reference_day + s.integer(0, 2);
    c.day_fraction = s.uniform(0.0, 1.0);
  }
  return out;
}

// Arguments of the step-2 corrections: hour of the TT day and centuries since J2000.
struct step2_instant {
  v3 station;
  double hour_tt, tide_centuries;
};

inline std::vector<step2_instant> step2_instants(std::size_t n) {
  sequence s(0x57e92ULL);
  std::vector<step2_instant> out(n);
  for (auto& c : out) {
    c.station = s.point(s.uniform(6356000.0, 6380000.0));
    c.hour_tt = s.uniform(0.0, 24.0);
    c.tide_centuries = s.uniform(-0.2, 0.17);
  }
  return out;
}

struct station_day {
  double lat_deg, lon_deg;
  std::int32_t year, month, day;
  const char* why;
};

inline const std::vector<station_day>& station_days() {
  static const std::vector<station_day> days = {
      {49.1449, 12.8782, 2009, 4, 13, "mid-latitude station"},
      {-33.95, 18.47, 1985, 11, 3, "southern hemisphere, early in the table"},
      {0.0, 179.999, 2000, 1, 1, "equator next to the date line"},
      {-90.0, 0.0, 1996, 7, 1, "south pole"},
      {89.5, -45.0, 2012, 7, 1, "near the north pole, negative longitude, leap-second day"},
      {35.43, -116.89, 2016, 6, 29, "western longitude, last full day of the table"},
      {64.14, -21.95, 1992, 6, 30, "day of a leap second"},
  };
  return days;
}

constexpr std::size_t tide_count = 2000;
constexpr std::size_t body_count = 2000;
constexpr std::size_t correction_count = 500;
constexpr std::size_t series_rows = 1441;

}  // namespace golden
