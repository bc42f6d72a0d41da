// One call of the engine drawn from the fuzzer's bytes: which entry, the options (often
// out of their sets), the points and instants (plausible values near the edges of the
// domain, or hostile doubles and integers), the outputs (sometimes NULL or too small).
//
// draw_call reads its choices in a fixed order from any drawer with choice(n), int32()
// and real(): fuzz::source when fuzzing, scripted when make_seeds writes a seed from a
// list of values in that same order.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "fuzz_input.hpp"

namespace fuzz {

struct engine_call {
  unsigned entry = 0;  // 0 outer, 1 pairwise, 2 sun and moon, 3 GPS - UTC, 4 sidereal angle
  // options
  bool wrong_size = false;
  std::int32_t scale = 0, frame = 0, tide_system = 0, ephemeris = 0, point_kind = 0;
  std::int32_t threads = 0;
  unsigned table = 0;  // 0 NULL (the default), 1 the built-in table, 2 a default handle
  double dut1 = 0.0;
  // points: a, b, c each
  std::vector<double> a, b, c;
  bool null_a = false, null_c = false;
  // instants
  bool evenly = false, null_mjd = false, null_seconds = false;
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds;
  std::int32_t start_mjd = 0;
  double start_seconds = 0.0, step_seconds = 0.0;
  std::size_t instant_count = 0;
  // outputs
  bool null_out = false;
  std::size_t short_by = 0;
  unsigned bodies = 0;  // sun and moon: 0 both, 1 the Sun, 2 the Moon, 3 neither
};

constexpr double deg_per_rad_for_fuzz = 57.29577951308232;

template <class D>
std::int32_t draw_day(D& d) {
  if (d.choice(4) == 0) return d.int32();
  // 1971-12 to 2100-02: the days around 1972, every leap second, 2099.
  return 41300 + static_cast<std::int32_t>(d.choice(256)) * 185 +
         static_cast<std::int32_t>(d.choice(185));
}

template <class D>
double draw_seconds(D& d) {
  const unsigned c = d.choice(8);
  if (c == 0) return d.real();
  if (c == 7) return 86400.0 + 0.5 * d.choice(3);  // 24:00, 23:59:60.5, 86401
  constexpr double fractions[] = {0.0, 0.5, 0.25, 1.0 - 0x1p-40};
  return 1000.0 * d.choice(87) + 4.0 * d.choice(256) + fractions[d.choice(4)];
}

template <class D>
engine_call draw_call(D& d) {
  engine_call k;
  k.entry = d.choice(5);
  k.wrong_size = d.choice(8) == 7;
  const auto enumeration = [&d](unsigned valid) -> std::int32_t {
    const unsigned c = d.choice(valid + 2);
    if (c < valid) return static_cast<std::int32_t>(c);
    return c == valid ? d.int32() : -1;
  };
  k.scale = enumeration(4);
  k.frame = enumeration(2);
  k.tide_system = enumeration(2);
  k.ephemeris = enumeration(2);
  k.point_kind = enumeration(2);
  constexpr std::int32_t thread_counts[] = {1, 0, 2, 3, 7};
  const unsigned t = d.choice(6);
  k.threads = t < 5 ? thread_counts[t] : d.int32();
  k.table = d.choice(3);
  const unsigned u = d.choice(4);
  k.dut1 = u == 0 ? 0.0 : u == 1 ? 0.3 : d.real();

  const std::size_t n_points = d.choice(9);
  k.null_a = d.choice(16) == 15;
  k.null_c = d.choice(4) == 3;
  const bool xyz = k.point_kind == 1;
  for (std::size_t i = 0; i < n_points; ++i) {
    double x, y, z;
    if (d.choice(4) == 0) {
      x = d.real();
      y = d.real();
      z = d.real();
    } else {
      // Latitude to a little past the poles, any longitude, heights from below the
      // domain to above it; Earth-fixed points from 6.0e6 m to 6.64e6 m out.
      const double lat = static_cast<double>(d.choice(181)) - 90.0 + d.choice(256) / 256.0;
      const double lon = (static_cast<double>(d.choice(256)) - 128.0) * 3.0 + d.choice(256) / 256.0;
      const double h = 500.0 * d.choice(256) - 15000.0;
      if (xyz) {
        const double r = 6.0e6 + 2500.0 * d.choice(256);
        const double phi = lat / deg_per_rad_for_fuzz, lam = lon / deg_per_rad_for_fuzz;
        x = r * std::cos(phi) * std::cos(lam);
        y = r * std::cos(phi) * std::sin(lam);
        z = r * std::sin(phi);
      } else {
        x = lat;
        y = lon;
        z = h;
      }
    }
    k.a.push_back(x);
    k.b.push_back(y);
    k.c.push_back(z);
  }

  k.instant_count = k.entry == 1 ? n_points + (d.choice(8) == 7 ? 1 : 0) : d.choice(9);
  k.evenly = d.choice(4) == 0;
  k.null_mjd = d.choice(16) == 15;
  k.null_seconds = d.choice(16) == 15;
  if (k.evenly) {
    k.start_mjd = draw_day(d);
    k.start_seconds = d.choice(4) == 0 ? d.real() : 400.0 * d.choice(256);
    k.step_seconds =
        d.choice(4) == 0 ? d.real() : 37.5 * (static_cast<double>(d.choice(256)) - 64.0);
  } else {
    for (std::size_t j = 0; j < k.instant_count; ++j) {
      k.mjd.push_back(draw_day(d));
      k.seconds.push_back(draw_seconds(d));
    }
  }

  k.null_out = d.choice(16) == 15;
  k.short_by = d.choice(8) == 7 ? 1 + d.choice(3) : 0;
  k.bodies = d.choice(4);
  return k;
}

// fuzz::source with the drawer's names.
struct fuzzed_drawer {
  source& s;
  unsigned choice(unsigned n) { return s.below(n); }
  std::int32_t int32() { return s.int32(); }
  double real() { return s.real(); }
};

// A drawer that gives the values of a script in order and writes each to a seed, so that
// fuzzed_drawer reads the same values back from the seed.  Past the script's end it
// gives what the fuzzer's drawer gives from no data: 0, 0 and NaN.
class scripted {
 public:
  scripted(seed_encoder& e, std::initializer_list<double> script) : e_(e), script_(script) {}
  unsigned choice(unsigned n) {
    if (next_ == script_.size()) return 0;
    const auto v = static_cast<unsigned>(script_[next_++]);
    e_.below(v % n);
    return v % n;
  }
  std::int32_t int32() {
    if (next_ == script_.size()) return 0;
    const auto v = static_cast<std::int32_t>(script_[next_++]);
    e_.int32(v);
    return v;
  }
  double real() {
    if (next_ == script_.size()) return std::numeric_limits<double>::quiet_NaN();
    const double v = script_[next_++];
    e_.real(v);
    return v;
  }

 private:
  seed_encoder& e_;
  std::vector<double> script_;
  std::size_t next_ = 0;
};

}  // namespace fuzz
