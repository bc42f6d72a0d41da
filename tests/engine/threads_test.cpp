// Many host threads in the engine at once, each call itself on one, two or three
// threads, all starting together (so that they also race to choose the default
// leap-second table): every result equals the serial one.  Built under
// ThreadSanitizer by `make test` (label threads), which then reports any shared state
// the calls touch.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

namespace {

using namespace engine_test;

// Builds a distinct input set for each host thread, pushes it through the same chain of engine
// calls from all of them at once, then repeats each set alone on one thread and compares the two.
// The inputs are only read after they are built, and each thread stores its outputs in its own
// slot, so the threads share nothing here but the start counter.
constexpr int host_threads = 16;

struct inputs {
  points p;
  orvadel_instants series;
  instants track;
  int scale;
};

inputs inputs_of(int h) {
  inputs in;
  for (int i = 0; i < 20; ++i) in.p.add(-70.0 + 7.0 * i + h, 11.0 * i - 100.0 + h, 50.0 * (i % 3));
  in.series = evenly(300, 52000 + 311 * h, 1000.0 * h, 577.0);
  for (int i = 0; i < 20; ++i) in.track.add(58000 + h * 17 + i, 4321.5 * i);
  in.scale = h % 4;  // GPS, UTC, TAI, TT
  return in;
}

struct outputs {
  std::vector<double> stack, pairs, sun, moon, offsets;
  std::int32_t default_expiry = 0;
  std::string default_source;
  // Indexed in the call order of run_all: tide outer, tide pairwise, Sun and Moon, GPS minus UTC,
  // default table, built-in table.
  orvadel_status statuses[6] = {};
};

outputs run_all(const inputs& in, int threads) {
  outputs o;
  orvadel_options opt = options(threads, in.scale);
  orvadel_report report;
  const orvadel_points pv = in.p.view();
  o.stack.assign(3 * in.p.size() * in.series.count, sentinel);
  o.statuses[0] =
      orvadel_tide_outer(&opt, &pv, &in.series, o.stack.data(), o.stack.size(), &report);
  const orvadel_instants tv = in.track.view();
  o.pairs.assign(3 * in.p.size(), sentinel);
  // The options change between calls, so the pairwise tide runs with another frame and tide system
  // than the outer one.
  opt.frame = ORVADEL_FRAME_XYZ;
  opt.tide_system = ORVADEL_MEAN_TIDE;
  o.statuses[1] = orvadel_tide_pairwise(&opt, &pv, &tv, o.pairs.data(), o.pairs.size(), &report);
  o.sun.assign(3 * in.series.count, sentinel);
  o.moon.assign(3 * in.series.count, sentinel);
  o.statuses[2] =
      orvadel_sun_moon(&opt, &in.series, o.sun.data(), o.moon.data(), o.sun.size(), &report);
  o.offsets.assign(in.series.count, sentinel);
  o.statuses[3] =
      orvadel_gps_minus_utc(&opt, &in.series, o.offsets.data(), o.offsets.size(), &report);
  orvadel_leap_table* table = nullptr;
  o.statuses[4] = orvadel_leap_table_default(&table, &report);
  const char* source = nullptr;
  orvadel_leap_table_info(table, &o.default_expiry, nullptr, nullptr, &source);
  // Copied before the table is freed, so the text does not depend on the table's lifetime.
  o.default_source = source != nullptr ? source : "";
  orvadel_leap_table_free(table);
  o.statuses[5] = orvadel_leap_table_builtin(&table, &report);
  orvadel_leap_table_free(table);
  return o;
}

TEST(EngineThreads, ConcurrentCallsGiveTheSerialResults) {
  std::vector<inputs> in;
  for (int h = 0; h < host_threads; ++h) in.push_back(inputs_of(h));
  // Sized up front, so no element moves while the threads assign to theirs.
  std::vector<outputs> concurrent(host_threads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int h = 0; h < host_threads; ++h) {
    threads.emplace_back([&, h] {
      ready.fetch_add(1);
      while (ready.load() < host_threads) std::this_thread::yield();
      // Engine threads cycle 1, 2, 3 while the scale cycles through four values, so h = 0 to 11
      // already covers all 12 combinations.
      concurrent[static_cast<std::size_t>(h)] = run_all(in[static_cast<std::size_t>(h)], 1 + h % 3);
    });
  }
  for (auto& t : threads) t.join();

  for (int h = 0; h < host_threads; ++h) {
    SCOPED_TRACE(h);
    // Runs after the joins: a serial run placed first could settle the default table before the
    // threads race for it.
    const outputs serial = run_all(in[static_cast<std::size_t>(h)], 1);
    const outputs& c = concurrent[static_cast<std::size_t>(h)];
    for (int k = 0; k < 6; ++k) EXPECT_EQ(c.statuses[k], ORVADEL_OK) << k;
    EXPECT_TRUE(same_bits(c.stack, serial.stack));
    EXPECT_TRUE(same_bits(c.pairs, serial.pairs));
    EXPECT_TRUE(same_bits(c.sun, serial.sun));
    EXPECT_TRUE(same_bits(c.moon, serial.moon));
    EXPECT_TRUE(same_bits(c.offsets, serial.offsets));
    EXPECT_EQ(c.default_expiry, serial.default_expiry);
    EXPECT_EQ(c.default_source, serial.default_source);
  }
}

}  // namespace
