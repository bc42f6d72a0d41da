// Many host threads in the engine at once, each call itself on one, two or three
// threads, all starting together (so that they also race to choose the default
// leap-second table): every result equals the serial one.  The pool of workers over many
// calls on every count of threads, and the first fault of a call whichever member meets
// it.  Built under ThreadSanitizer by `make test` (label threads), which then reports
// any shared state the calls touch.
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

// The most threads the tests below ask for: more than the pool has idle at first, and
// than most machines have cores.
constexpr int most_threads = 12;

// Calls large enough for every count of threads up to most_threads (some 20000 units of
// work a thread), of each shape: a stack, a series, a grid, a track.
struct workload {
  points p, one, many, track_points;
  orvadel_instants stack, series, grid;
  instants track;
};

workload workload_of() {
  workload w;
  for (int i = 0; i < 60; ++i) w.p.add(-80.0 + 2.7 * i, 6.1 * i - 180.0, 10.0 * (i % 7));
  w.one.add(47.5, 8.25, 400.0);
  for (int i = 0; i < 40000; ++i) w.many.add(-89.0 + 178.0 * (i % 397) / 396.0, 0.009 * i, 0.0);
  for (int i = 0; i < 30000; ++i) {
    w.track_points.add(-60.0 + 0.004 * i, 0.011 * i - 170.0, 5.0);
    w.track.add(58000 + i / 4000, 2.875 * (i % 4000) + 0.5);
  }
  w.stack = evenly(4000, 57900, 100.0, 61.0);
  w.series = evenly(86400, 59000, 0.0, 1.0);
  w.grid = evenly(1, 58500, 43210.0, 0.0);
  return w;
}

std::vector<result> every_shape(const workload& w, int threads, int scale) {
  const orvadel_options o = options(threads, scale);
  return {outer(o, w.p.view(), w.stack), outer(o, w.one.view(), w.series),
          outer(o, w.many.view(), w.grid), pairwise(o, w.track_points.view(), w.track.view())};
}

// Every count of threads from 1 to most_threads, calls after calls (the pool's workers
// taken again and again, more of them started as calls ask for more), on two scales:
// the bits of one thread each time.
TEST(EnginePool, ManyCallsOnEveryCountOfThreadsGiveTheBitsOfOne) {
  const workload w = workload_of();
  for (int scale : {ORVADEL_SCALE_GPS, ORVADEL_SCALE_UTC}) {
    SCOPED_TRACE(scale);
    const std::vector<result> one = every_shape(w, 1, scale);
    for (const result& r : one) ASSERT_EQ(r.status, ORVADEL_OK) << r.report.message;
    for (int round = 0; round < 2; ++round) {
      for (int threads = 1; threads <= most_threads; ++threads) {
        SCOPED_TRACE(threads);
        const std::vector<result> many = every_shape(w, threads, scale);
        for (std::size_t k = 0; k < one.size(); ++k) {
          ASSERT_EQ(many[k].status, ORVADEL_OK) << k << ": " << many[k].report.message;
          EXPECT_TRUE(same_bits(many[k].out, one[k].out)) << "shape " << k;
        }
      }
    }
  }
}

// Faults planted in calls large enough for many threads: the call names the fault that
// a check of every element in order meets first (for an outer call the points before the
// instants), with the message of one thread, and writes nothing; a fault near the end is
// found as surely as one at the start.  The calls are repeated, so that the members meet
// the faults in many orders.
TEST(EnginePool, TheFirstFaultIsNamedWhicheverThreadMeetsIt) {
  const workload w = workload_of();
  enum shape { grid, series, pairs };
  struct fault {
    const char* what;
    shape s;
    std::vector<std::size_t> bad_points, bad_instants;  // made faulty
    std::int64_t index;                                 // the one named
  };
  const fault faults[] = {
      {"the last point of a grid", grid, {39999}, {}, 39999},
      {"three points of a grid", grid, {39990, 20001, 35000}, {}, 20001},
      {"a point before an instant", grid, {29999}, {3}, 29999},
      // Checked a chunk of 1024 at a time on up to ten threads: the fault at the start
      // of a chunk is met before the one at the end of the chunk before it.
      {"instants late in a series", series, {}, {86399, 69632, 69631}, 69631},
      {"pairs: an instant before a point", pairs, {25000}, {12345}, 12345},
      {"pairs: the last pair", pairs, {}, {29999}, 29999},
  };
  for (const fault& f : faults) {
    SCOPED_TRACE(f.what);
    points p = f.s == grid ? w.many : f.s == series ? w.one : w.track_points;
    for (std::size_t i : f.bad_points) p.a[i] = 91.0 + static_cast<double>(i % 3);
    // Explicit instants, each checked on its own.
    instants t;
    if (f.s == pairs) {
      t = w.track;
    } else {
      const orvadel_instants e = f.s == grid ? evenly(8, 58500, 600.0, 60.0) : w.series;
      for (std::size_t k = 0; k < e.count; ++k)
        t.add(e.start_mjd, e.start_seconds + e.step_seconds * static_cast<double>(k));
    }
    for (std::size_t k : f.bad_instants) t.seconds[k] = 86400.5 + static_cast<double>(k % 5);
    const auto call = [&](int threads) {
      const orvadel_options o = options(threads, ORVADEL_SCALE_UTC);
      return f.s == pairs ? pairwise(o, p.view(), t.view()) : outer(o, p.view(), t.view());
    };
    const result one = call(1);
    ASSERT_EQ(one.status, ORVADEL_ERROR_DOMAIN);
    EXPECT_EQ(one.report.index, f.index);
    EXPECT_TRUE(one.all_sentinel());
    for (int threads : {2, 3, 5, 8, 2, 3, 5, 8, most_threads}) {
      SCOPED_TRACE(threads);
      const result r = call(threads);
      EXPECT_EQ(r.status, ORVADEL_ERROR_DOMAIN);
      EXPECT_EQ(r.report.index, f.index);
      EXPECT_STREQ(r.report.message, one.report.message);
      EXPECT_TRUE(r.all_sentinel());
    }
  }
}

}  // namespace
