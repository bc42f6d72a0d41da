// fork() while another thread is inside the engine: the child calls the engine at once
// and finishes with the right results.  The child never uses its parent's pool of
// threads (whose workers do not exist in it and whose lock may have been held at the
// fork) but starts its own; a hang shows as the test's timeout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

#if defined(__SANITIZE_THREAD__)
#define ORVADEL_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVADEL_TEST_TSAN 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ORVADEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVADEL_TEST_ASAN 1
#endif
#endif

namespace {

using namespace engine_test;

// ThreadSanitizer cannot start threads in the child of a multi-threaded process.
#ifdef ORVADEL_TEST_TSAN
constexpr int child_threads[] = {1};
constexpr int pool_child_threads[] = {1};
#else
constexpr int child_threads[] = {1, 3};
// More than the parent's idle workers, fewer, and again more: the child's pool grows.
constexpr int pool_child_threads[] = {2, 8, 1, 3, 12, 8};
#endif

points some_points() {
  points p;
  for (int i = 0; i < 30; ++i) p.add(-60.0 + 4.0 * i, 12.0 * i, 0.0);
  return p;
}

// The child's whole life: the engine's results against the parent's, and _exit.
[[noreturn]] void child(const std::vector<double>& expected, const orvadel_instants& t) {
  const points p = some_points();
  int status = 0;
  for (int threads : child_threads) {
    const result r = outer(options(threads, ORVADEL_SCALE_UTC), p.view(), t);
    if (r.status != ORVADEL_OK) status = 2;
    if (status == 0 && !same_bits(r.out, expected)) status = 1;
  }
  _exit(status);
}

// Forks `forks` times while `busy` keeps another thread inside the engine.
void fork_while_busy(int forks, void (*busy)(const std::atomic<bool>& stop)) {
#ifdef ORVADEL_TEST_ASAN
  // AddressSanitizer's allocator (GCC 12's) takes no lock around fork(): a child forked
  // while another thread holds one of its locks hangs in its first allocation, whatever
  // the engine does.  The C library's malloc, which the other builds use, is safe.
  GTEST_SKIP() << "AddressSanitizer's allocator is not safe across fork() in threads";
#endif
  const points p = some_points();
  const orvadel_instants t = evenly(200, 58000, 100.0, 300.0);
  std::atomic<bool> stop{false};
  std::thread other([&] { busy(stop); });
  // The parent's own result, while the other thread runs.
  const result expected = outer(options(1, ORVADEL_SCALE_UTC), p.view(), t);
  ASSERT_EQ(expected.status, ORVADEL_OK);
  for (int f = 0; f < forks; ++f) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) child(expected.out, t);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "fork " << f;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "fork " << f << ": 1 wrong results, 2 a failed call";
  }
  stop = true;
  other.join();
}

void tide_calls(const std::atomic<bool>& stop) {
  const points p = some_points();
  const orvadel_instants t = evenly(2000, 57000, 0.0, 60.0);
  while (!stop) (void)outer(options(4), p.view(), t);
}

void table_calls(const std::atomic<bool>& stop) {
  while (!stop) {
    orvadel_leap_table* table = nullptr;
    (void)orvadel_leap_table_default(&table, nullptr);
    orvadel_leap_table_free(table);
  }
}

// The parent's pool holds idle workers (its calls have used eight threads); the child,
// in which they do not exist, starts workers of its own, call after call.
TEST(EngineFork, ChildOfAProcessWithIdleWorkersStartsItsOwn) {
  points p;
  for (int i = 0; i < 40; ++i) p.add(-70.0 + 3.5 * i, 9.0 * i - 180.0, 20.0 * (i % 4));
  const orvadel_instants t = evenly(6000, 58000, 30.0, 40.0);  // work for a dozen threads
  const result expected = outer(options(1, ORVADEL_SCALE_UTC), p.view(), t);
  ASSERT_EQ(expected.status, ORVADEL_OK);
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(outer(options(8, ORVADEL_SCALE_UTC), p.view(), t).status, ORVADEL_OK);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int status = 0;
    for (int threads : pool_child_threads) {
      const result r = outer(options(threads, ORVADEL_SCALE_UTC), p.view(), t);
      if (r.status != ORVADEL_OK) status = 2;
      if (status == 0 && !same_bits(r.out, expected.out)) status = 1;
    }
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 wrong results, 2 a failed call";
  // The parent's pool is still its own.
  EXPECT_TRUE(same_bits(outer(options(8, ORVADEL_SCALE_UTC), p.view(), t).out, expected.out));
}

TEST(EngineFork, ChildCallsWhileAnotherThreadComputes) { fork_while_busy(12, tide_calls); }

// In a fresh process (ctest runs each test alone) the first call chooses the default
// table; the forks may find it half-chosen in the other thread.
TEST(EngineFork, ChildCallsWhileTheDefaultTableIsChosen) { fork_while_busy(12, table_calls); }

}  // namespace
