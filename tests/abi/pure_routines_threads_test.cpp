// The routines that the header lets run concurrently (those that neither write a block
// nor read mjdoff_), called from 16 threads at once on different inputs, give exactly
// the results of serial calls.  Also built under ThreadSanitizer by `make test`, which
// then reports any shared state the routines touch.
//
// geoxyz_ is not among them: it re-stores stuff_ and comgrs_ (the header marks it
// "writes blocks"), so concurrent calls of it are a data race by contract.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "orvadel.h"
#include "same_double.hpp"
#include "tide_cases.hpp"

namespace {

using tide_test::v3;

struct input {
  // calendar
  std::int32_t year, month, day, hour, minute;
  double second;
  std::int32_t mjd_day;
  double day_fraction;
  // time scale
  double gps_seconds;
  // geodesy and vector helpers
  double lat, lon, angle;
  v3 a, b;
  // tide model
  v3 station, sun, moon;
  double sun_factor, moon_factor, hour_tt, tide_centuries;
};

v3 turned(const v3& v, double angle) {
  return {v[0] * std::cos(angle) - v[1] * std::sin(angle),
          v[0] * std::sin(angle) + v[1] * std::cos(angle), v[2]};
}

std::vector<input> make_inputs() {
  std::vector<input> in;
  for (int k = 0; k < 96; ++k) {
    const auto& c = tide_test::reference_cases[static_cast<std::size_t>(k % 3)];
    input i{};
    i.year = 1900 + 3 * k;
    i.month = k % 15 - 1;  // months 0 and 13 included: they run on
    i.day = 1 + (7 * k) % 33;
    i.hour = k % 25;
    i.minute = (11 * k) % 61;
    i.second = 0.37 * k;
    i.mjd_day = 15019 + 977 * k;
    i.day_fraction = std::fmod(0.013 * k, 1.0) - 0.1;
    i.gps_seconds = -5.0e8 + 1.1e7 * k;
    i.lat = -1.5 + 0.031 * k;
    i.lon = -3.1 + 0.067 * k;
    i.angle = -7.0 + 0.15 * k;
    i.a = {1.0 + k, -2.0 * k, 0.5 * k * k};
    i.b = {std::sin(0.3 * k), 1e3 * std::cos(0.2 * k), -k / 7.0};
    i.station = turned(c.station, 0.37 * k);
    i.sun = turned(c.sun, 0.11 * k);
    i.moon = {c.moon[0], c.moon[1] * std::cos(0.37 * k) - c.moon[2] * std::sin(0.37 * k),
              c.moon[1] * std::sin(0.37 * k) + c.moon[2] * std::cos(0.37 * k)};
    if (k % 16 == 5) i.station = {0.0, 0.0, c.station[2]};  // the polar axis
    i.sun_factor = c.f2_sun * (1.0 + 0.001 * k);
    i.moon_factor = c.f2_moon * (1.0 - 0.002 * k);
    i.hour_tt = std::fmod(0.7 * k, 24.0);
    i.tide_centuries = c.tide_centuries + 0.01 * k;
    in.push_back(i);
  }
  return in;
}

// Every output of the 16 routines for one input, integers widened exactly to double.
// Each output starts as a sentinel, so a routine that wrote nothing would be seen.
std::vector<double> evaluate(const input& i) {
  std::vector<double> out;
  const auto put3 = [&out](const v3& v) { out.insert(out.end(), v.begin(), v.end()); };
  constexpr double s = tide_test::sentinel;

  {
    std::int32_t mjd = -1;
    double frac = s;
    civmjd_(&i.year, &i.month, &i.day, &i.hour, &i.minute, &i.second, &mjd, &frac);
    out.insert(out.end(), {static_cast<double>(mjd), frac});
  }
  {
    std::int32_t y = -1, mo = -1, d = -1, h = -1, mi = -1;
    double sec = s;
    mjdciv_(&i.mjd_day, &i.day_fraction, &y, &mo, &d, &h, &mi, &sec);
    out.insert(out.end(), {double(y), double(mo), double(d), double(h), double(mi), sec});
  }
  out.push_back(gps2tt_(&i.gps_seconds));
  {
    double n = s, e = s, u = s;
    rge_(&i.lat, &i.lon, &n, &e, &u, &i.a[0], &i.a[1], &i.a[2]);
    out.insert(out.end(), {n, e, u});
    double range = s, az = s, va = s;
    lhsaaz_(&n, &e, &u, &range, &az, &va);
    out.insert(out.end(), {range, az, va});
  }
  {
    double dot = s, na = s, nb = s;
    sprod_(i.a.data(), i.b.data(), &dot, &na, &nb);
    out.insert(out.end(), {dot, na, nb, enorm8_(i.b.data())});
    v3 z = tide_test::sentinel3;
    zero_vec8_(z.data());
    put3(z);
  }
  {
    v3 r1 = tide_test::sentinel3, r3 = tide_test::sentinel3;
    rot1_(&i.angle, &i.a[0], &i.a[1], &i.a[2], &r1[0], &r1[1], &r1[2]);
    rot3_(&i.angle, &i.b[0], &i.b[1], &i.b[2], &r3[0], &r3[1], &r3[2]);
    put3(r1);
    put3(r3);
  }
  using tide_test::call_step1;
  using tide_test::call_step2;
  put3(call_step1(st1idiu_, i.station, i.sun, i.moon, i.sun_factor, i.moon_factor));
  put3(call_step1(st1isem_, i.station, i.sun, i.moon, i.sun_factor, i.moon_factor));
  put3(call_step1(st1l1_, i.station, i.sun, i.moon, i.sun_factor, i.moon_factor));
  put3(call_step2(step2diu_, i.station, i.hour_tt, i.tide_centuries));
  put3(call_step2(step2lon_, i.station, i.hour_tt, i.tide_centuries));
  put3(tide_test::call_detide(i.station, i.mjd_day, i.day_fraction, i.sun, i.moon));
  return out;
}

TEST(PureRoutines, ConcurrentCallsGiveTheSerialResults) {
  // Values a host might have left in the blocks: none of these routines may look at them.
  mjdoff_.reference_day = 51544;
  initialize_();

  const std::vector<input> inputs = make_inputs();
  std::vector<std::vector<double>> serial;
  for (const auto& i : inputs) serial.push_back(evaluate(i));
  // The serial values are real results: every one of them finite (the inputs lie within
  // every routine's domain), so a sentinel or a NaN from a race would not match.
  for (std::size_t j = 0; j < serial.size(); ++j)
    for (double v : serial[j])
      ASSERT_TRUE(std::isfinite(v) && v != tide_test::sentinel) << "input " << j;

  // Each thread runs through all inputs from its own starting point, three times, so
  // that different threads work on different inputs at the same moment.
  constexpr int n_threads = 16, passes = 3;
  const std::size_t n = inputs.size();
  std::vector<std::vector<std::vector<double>>> results(n_threads,
                                                        std::vector<std::vector<double>>(n));
  std::vector<std::thread> threads;
  for (int t = 0; t < n_threads; ++t) {
    threads.emplace_back([&, t] {
      auto& mine = results[static_cast<std::size_t>(t)];
      for (int p = 0; p < passes; ++p)
        for (std::size_t k = 0; k < n; ++k) {
          const std::size_t j = (k + static_cast<std::size_t>(t) * 6) % n;
          mine[j] = evaluate(inputs[j]);
        }
    });
  }
  for (auto& th : threads) th.join();

  for (int t = 0; t < n_threads; ++t) {
    SCOPED_TRACE(testing::Message() << "thread " << t);
    for (std::size_t j = 0; j < n; ++j) {
      SCOPED_TRACE(testing::Message() << "input " << j);
      const auto& got = results[static_cast<std::size_t>(t)][j];
      ASSERT_EQ(got.size(), serial[j].size());
      for (std::size_t v = 0; v < got.size(); ++v) ASSERT_SAME_DOUBLE_OR_FAIL(got[v], serial[j][v]);
    }
  }
  EXPECT_EQ(mjdoff_.reference_day, 51544);
}

}  // namespace
