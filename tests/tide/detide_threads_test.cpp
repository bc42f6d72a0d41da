// detide_ and the five corrections called from 8 threads at once on different inputs
// give exactly the results of serial calls: the tide model keeps no shared state.  Also
// run under ThreadSanitizer (ORVADEL_TSAN, make test-tsan).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "orvadel.h"
#include "same_double.hpp"
#include "tide_cases.hpp"

namespace {

using namespace tide_test;

// The fields feed three separate groups of calls: detide_ reads the day and fraction, the step-1
// routines the two factors, the step-2 routines hour_tt and tide_centuries. The groups are set
// independently, so hour_tt need not match day_fraction.
struct input {
  v3 station, sun, moon;
  std::int32_t mjd_day;
  double day_fraction;
  double sun_factor, moon_factor, hour_tt, tide_centuries;
};

struct output {
  v3 detide, st1idiu, st1isem, st1l1, step2diu, step2lon;
};

std::vector<input> make_inputs() {
  std::vector<input> in;
  for (int k = 0; k < 96; ++k) {
    // Cycles through the first three reference cases, so inputs k and k + 3 share a base case and
    // differ by the changes below.
    const auto& c = reference_cases[static_cast<std::size_t>(k % 3)];
    const double a = 0.37 * k, b = 0.11 * k;  // turn the station and bodies about
    input i{};
    // Station and Sun turn about z, the Moon about x, which keeps each vector's length. The Sun's
    // angle grows more slowly, so its direction relative to the station changes with k.
    i.station = {c.station[0] * std::cos(a) - c.station[1] * std::sin(a),
                 c.station[0] * std::sin(a) + c.station[1] * std::cos(a), c.station[2]};
    i.sun = {c.sun[0] * std::cos(b) - c.sun[1] * std::sin(b),
             c.sun[0] * std::sin(b) + c.sun[1] * std::cos(b), c.sun[2]};
    i.moon = {c.moon[0], c.moon[1] * std::cos(a) - c.moon[2] * std::sin(a),
              c.moon[1] * std::sin(a) + c.moon[2] * std::cos(a)};
    i.mjd_day = c.mjd_day + k;
    // fmod keeps the fraction in [0, 1): k = 77 gives 1.001, which wraps to about 0.001.
    i.day_fraction = std::fmod(0.013 * k, 1.0);
    i.sun_factor = c.f2_sun * (1.0 + 0.001 * k);
    i.moon_factor = c.f2_moon * (1.0 - 0.002 * k);
    i.hour_tt = std::fmod(0.7 * k, 24.0);
    i.tide_centuries = c.tide_centuries + 0.01 * k;
    in.push_back(i);
  }
  return in;
}

output evaluate(const input& i) {
  output o{};
  o.detide = call_detide(i.station, i.mjd_day, i.day_fraction, i.sun, i.moon);
  o.st1idiu = call_step1(st1idiu_, i.station, i.sun, i.moon, i.sun_factor, i.moon_factor);
  o.st1isem = call_step1(st1isem_, i.station, i.sun, i.moon, i.sun_factor, i.moon_factor);
  o.st1l1 = call_step1(st1l1_, i.station, i.sun, i.moon, i.sun_factor, i.moon_factor);
  o.step2diu = call_step2(step2diu_, i.station, i.hour_tt, i.tide_centuries);
  o.step2lon = call_step2(step2lon_, i.station, i.hour_tt, i.tide_centuries);
  return o;
}

TEST(Detide, ConcurrentCallsGiveTheSerialResults) {
  const std::vector<input> inputs = make_inputs();
  std::vector<output> serial;
  // The serial results are complete before the first thread starts, so they cannot be affected by
  // concurrent calls.
  for (const auto& i : inputs) serial.push_back(evaluate(i));

  // Each thread runs through all inputs from its own starting point, three times, so
  // that different threads work on different inputs at the same moment.
  constexpr int n_threads = 8, passes = 3;
  const std::size_t n = inputs.size();
  // Sized in full beforehand: each thread writes only its own inner vector and nothing
  // reallocates, so the test needs no lock.
  std::vector<std::vector<output>> results(n_threads, std::vector<output>(n));
  std::vector<std::thread> threads;
  for (int t = 0; t < n_threads; ++t) {
    // t is captured by value because the loop changes it while threads run; the rest is captured
    // by reference and outlives the join.
    threads.emplace_back([&, t] {
      auto& mine = results[static_cast<std::size_t>(t)];
      for (int p = 0; p < passes; ++p)
        for (std::size_t k = 0; k < n; ++k) {
          // Starts are 12 inputs apart, 8 * 12 = 96: thread 7 begins at 84 and wraps to 0 at k =
          // 12.
          const std::size_t j = (k + static_cast<std::size_t>(t) * 12) % n;
          // Each pass overwrites the slot, so the last pass is what gets compared.
          mine[j] = evaluate(inputs[j]);
        }
    });
  }
  // Joining makes every thread's writes visible to the comparison below.
  for (auto& th : threads) th.join();

  for (int t = 0; t < n_threads; ++t) {
    SCOPED_TRACE(testing::Message() << "thread " << t);
    for (std::size_t j = 0; j < n; ++j) {
      SCOPED_TRACE(testing::Message() << "input " << j);
      const output& got = results[static_cast<std::size_t>(t)][j];
      const output& want = serial[j];
      for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(std::isfinite(want.detide[i]));
        ASSERT_SAME_DOUBLE_OR_FAIL(got.detide[i], want.detide[i]);
        ASSERT_SAME_DOUBLE_OR_FAIL(got.st1idiu[i], want.st1idiu[i]);
        ASSERT_SAME_DOUBLE_OR_FAIL(got.st1isem[i], want.st1isem[i]);
        ASSERT_SAME_DOUBLE_OR_FAIL(got.st1l1[i], want.st1l1[i]);
        ASSERT_SAME_DOUBLE_OR_FAIL(got.step2diu[i], want.step2diu[i]);
        ASSERT_SAME_DOUBLE_OR_FAIL(got.step2lon[i], want.step2lon[i]);
      }
    }
  }
}

}  // namespace
