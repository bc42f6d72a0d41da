// Calls of the engine for the tests: points and instants held in vectors, outputs
// prefilled with a sentinel, the status and report kept with the results.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "orvadel/engine.h"
#include "same_double.hpp"

namespace engine_test {

// A negative fraction that a double holds exactly, so all_sentinel() can compare bits and detect a
// write of any other value.
inline constexpr double sentinel = -7777.25;
inline constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The three vectors grow together through add(), even when heights is false, because only() reads
// c[i] regardless.
struct points {
  std::vector<double> a, b, c;  // latitude, longitude, height (or x, y, z)
  bool heights = true;          // false: c is passed as NULL

  std::size_t size() const { return a.size(); }
  void add(double x, double y, double z) {
    a.push_back(x);
    b.push_back(y);
    c.push_back(z);
  }
  // Borrows the vectors' storage: the view is valid while this object lives and until the next
  // add(), which may reallocate.
  orvadel_points view() const {
    return {a.size(), a.data(), b.data(), heights ? c.data() : nullptr};
  }
  // Carries the heights flag over, so a lone point reaches the engine with c NULL or not, just as
  // it does in the full set.
  points only(std::size_t i) const {
    points p;
    p.heights = heights;
    p.add(a[i], b[i], c[i]);
    return p;
  }
};

struct instants {
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds;

  std::size_t size() const { return mjd.size(); }
  void add(std::int32_t day, double s) {
    mjd.push_back(day);
    seconds.push_back(s);
  }
  // Zeroing the struct first leaves the start and step fields at 0; the two array pointers
  // describe the instants here.
  orvadel_instants view() const {
    orvadel_instants v{};
    v.count = mjd.size();
    v.mjd = mjd.data();
    v.seconds = seconds.data();
    return v;
  }
  instants only(std::size_t k) const {
    instants t;
    t.add(mjd[k], seconds[k]);
    return t;
  }
};

// The counterpart of instants::view(): mjd and seconds stay NULL and the start and step describe
// the instants. It borrows nothing, so it may be passed as a temporary.
inline orvadel_instants evenly(std::size_t count, std::int32_t start_mjd, double start_seconds,
                               double step_seconds) {
  orvadel_instants v{};
  v.count = count;
  v.start_mjd = start_mjd;
  v.start_seconds = start_seconds;
  v.step_seconds = step_seconds;
  return v;
}

// orvadel_options_init must come first, since the assignments after it override its defaults.
inline orvadel_options options(int threads = 1, int scale = ORVADEL_SCALE_GPS,
                               int frame = ORVADEL_FRAME_NEU) {
  orvadel_options o;
  orvadel_options_init(&o);
  o.threads = threads;
  o.scale = scale;
  o.frame = frame;
  return o;
}

struct result {
  orvadel_status status = ORVADEL_OK;
  orvadel_report report{};
  std::vector<double> out;

  // Element (row, component).
  double at(std::size_t row, int k) const { return out[3 * row + static_cast<std::size_t>(k)]; }
  // Compares bytes, not values; an empty out also counts as all sentinel.
  bool all_sentinel() const {
    for (double v : out)
      if (std::memcmp(&v, &sentinel, sizeof v) != 0) return false;
    return true;
  }
};

// Rows run through all instants of point 0, then those of point 1: with 200 instants, point 2 at
// instant 5 is row 405. The report is filled with 0x5a bytes so that a field the engine leaves
// unwritten cannot pass for a clean one in succeeded().
inline result outer(const orvadel_options& o, const orvadel_points& p, const orvadel_instants& t) {
  result r;
  r.out.assign(3 * p.count * t.count, sentinel);
  std::memset(&r.report, 0x5a, sizeof r.report);
  r.status = orvadel_tide_outer(&o, &p, &t, r.out.data(), r.out.size(), &r.report);
  return r;
}

// The output is sized by the points alone, one row for each pair, so t should hold as many
// instants as p has points.
inline result pairwise(const orvadel_options& o, const orvadel_points& p,
                       const orvadel_instants& t) {
  result r;
  r.out.assign(3 * p.count, sentinel);
  std::memset(&r.report, 0x5a, sizeof r.report);
  r.status = orvadel_tide_pairwise(&o, &p, &t, r.out.data(), r.out.size(), &r.report);
  return r;
}

// Gives one value per instant, not three, so result::at() does not apply to this output.
inline result gps_minus_utc(const orvadel_options& o, const orvadel_instants& t) {
  result r;
  r.out.assign(t.count, sentinel);
  std::memset(&r.report, 0x5a, sizeof r.report);
  r.status = orvadel_gps_minus_utc(&o, &t, r.out.data(), r.out.size(), &r.report);
  return r;
}

// Both outputs bit for bit the same (any two NaNs alike); on a difference, the first.
inline ::testing::AssertionResult same_bits(const std::vector<double>& a,
                                            const std::vector<double>& b) {
  // Must precede the loop, which indexes b by the length of a.
  if (a.size() != b.size()) {
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!orvadel_test::same_double(a[i], b[i])) {
      // The row assumes three components: element 7 is reported as row 2.
      return ::testing::AssertionFailure()
             << "element " << i << " (row " << i / 3 << "): " << orvadel_test::describe(a[i])
             << " and " << orvadel_test::describe(b[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

// A successful call: the report says so.
inline ::testing::AssertionResult succeeded(const result& r) {
  if (r.status == ORVADEL_OK && r.report.status == ORVADEL_OK && r.report.index == -1 &&
      r.report.message[0] == '\0') {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "status " << r.status << ", report status " << r.report.status << ", index "
         << r.report.index << ", message '" << r.report.message << "'";
}

}  // namespace engine_test
