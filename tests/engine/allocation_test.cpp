// What a call allocates: a bounded room per thread (the terms of up to a thousand
// instants and a chunk of points), made by the thread's first call and kept for its next
// ones, never memory that grows with the points or instants.
//
// This program replaces the global operator new and delete for the whole process (the
// engine's calls reach these definitions) and keeps the peak of the bytes outstanding
// while a call runs.  A sanitizer runtime owns operator new, so such a build skips the
// checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

#ifndef ORVADEL_TEST_SANITIZER_RUNTIMES
#error "ORVADEL_TEST_SANITIZER_RUNTIMES must say whether a sanitizer runtime is linked"
#endif

namespace {

std::atomic<long long> outstanding{0};
std::atomic<long long> peak{0};

#if !ORVADEL_TEST_SANITIZER_RUNTIMES
// Each block carries its size in front of it (16 bytes keep the alignment of new).
constexpr std::size_t prefix = 16;

void* counted_new(std::size_t size) {
  void* p = std::malloc(size + prefix);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  const long long now =
      outstanding.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
  long long seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return static_cast<char*>(p) + prefix;
}

void counted_delete(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - prefix;
  outstanding.fetch_sub(static_cast<long long>(*static_cast<std::size_t*>(block)));
  std::free(block);
}
#endif

}  // namespace

#if !ORVADEL_TEST_SANITIZER_RUNTIMES
void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
  return operator new(size, t);
}
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
#endif

namespace {

using namespace engine_test;

// The most bytes outstanding during one outer call, beyond what was outstanding before.
long long peak_of_call(std::size_t n_points, std::size_t n_instants, int threads) {
  points p;
  for (std::size_t i = 0; i < n_points; ++i)
    p.add(-80.0 + 0.5 * static_cast<double>(i % 320), 3.0 * static_cast<double>(i), 0.0);
  std::vector<double> out(3 * n_points * n_instants);
  const orvadel_options o = options(threads);
  const orvadel_points pv = p.view();
  const orvadel_instants t = evenly(n_instants, 58000, 0.0, 30.0);
  orvadel_report report;
  // The default table first, so that choosing it is not counted.
  orvadel_leap_table* table = nullptr;
  (void)orvadel_leap_table_default(&table, nullptr);
  orvadel_leap_table_free(table);
  const long long before = outstanding.load();
  peak.store(before);
  const orvadel_status s = orvadel_tide_outer(&o, &pv, &t, out.data(), out.size(), &report);
  const long long most = peak.load() - before;
  EXPECT_EQ(s, ORVADEL_OK) << report.message;
  return most;
}

// The same from a thread of its own, whose room the call makes (the pool's workers, once
// made, keep theirs).
long long peak_of_call_in_new_thread(std::size_t n_points, std::size_t n_instants, int threads) {
  long long most = 0;
  std::thread t([&] { most = peak_of_call(n_points, n_instants, threads); });
  t.join();
  return most;
}

class EngineAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ORVADEL_TEST_SANITIZER_RUNTIMES) GTEST_SKIP() << "a sanitizer runtime owns operator new";
  }
};

TEST_F(EngineAllocation, NothingGrowsWithTheInstants) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    (void)peak_of_call_in_new_thread(50, 2000, threads);  // the workers and their rooms
    const long long few = peak_of_call_in_new_thread(50, 2000, threads);
    const long long many = peak_of_call_in_new_thread(50, 40000, threads);  // 48 MB of output
    EXPECT_GT(few, 0);
    EXPECT_EQ(many, few);
    EXPECT_LT(many, 2 << 20);
    RecordProperty(threads == 1 ? "peak_bytes_1_thread" : "peak_bytes_4_threads",
                   std::to_string(many));
  }
}

TEST_F(EngineAllocation, NothingGrowsWithThePoints) {
  (void)peak_of_call_in_new_thread(1000, 600, 2);
  const long long base = peak_of_call_in_new_thread(1000, 600, 2);
  const long long more = peak_of_call_in_new_thread(5000, 600, 2);
  EXPECT_GT(base, 0);
  EXPECT_EQ(more, base);  // each thread's room, whatever the number of points
  RecordProperty("peak_bytes_2_threads", std::to_string(more));
}

// A thread's next calls, of any size up to what its room holds, allocate nothing: a call
// of one element costs no allocation nor the clearing of a room.
TEST_F(EngineAllocation, TheNextCallsOfAThreadAllocateNothing) {
  const struct {
    std::size_t points, instants;
    int threads;
  } calls[] = {{1, 1, 1}, {50, 2000, 1}, {1, 1, 1}, {2000, 30, 3}, {1, 5000, 4}, {1, 1, 0}};
  std::thread t([&] {
    (void)peak_of_call(50, 2000, 4);  // the thread's room and the workers'
    for (const auto& c : calls) {
      SCOPED_TRACE(std::to_string(c.points) + " x " + std::to_string(c.instants) + " on " +
                   std::to_string(c.threads));
      EXPECT_EQ(peak_of_call(c.points, c.instants, c.threads), 0);
    }
  });
  t.join();
}

}  // namespace
