// The threads of one call: the caller's thread and as many workers as the call asks for
// and the process can give.  The workers are kept between calls, idle, in a pool that
// the first call needing one starts; a child process made by fork() starts a pool of
// its own at its first such call and never touches the parent's (whose threads do not
// exist in it and whose locks may have been held at the fork).  No lock is held between
// calls.
//
// The members of a call take its work in chunks, each the next one free, so that every
// member starts working as soon as it starts and none waits for another to start; a
// member that comes late finds less to do.  The results never depend on which member
// does a chunk nor on how many there are.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <type_traits>

namespace orvadel::engine {

// A contiguous part [begin, end) of some items.
struct share {
  std::size_t begin, end;
};

// Items [0, count) handed out in chunks of `chunk` items in increasing order, to
// whichever member asks next.
class chunks {
 public:
  chunks(std::size_t count, std::size_t chunk) noexcept
      : count_(count), chunk_(chunk == 0 ? 1 : chunk) {}
  chunks(const chunks&) = delete;
  chunks& operator=(const chunks&) = delete;

  std::size_t count() const noexcept { return count_; }

  // The next chunk into s; false when every chunk has been taken.
  bool take(share& s) noexcept {
    const std::size_t a = next_.fetch_add(chunk_, std::memory_order_relaxed);
    if (a >= count_) return false;
    s = {a, count_ - a < chunk_ ? count_ : a + chunk_};
    return true;
  }

  // Says that a chunk taken is done: what its member wrote before is visible to every
  // member that returns from wait_all after.
  // The last chunk wakes the members asleep in wait_all, if any: each says it sleeps
  // before it looks at what is done, and the last chunk's member looks for sleepers after
  // it has said that all is done, so one of the two sees the other.
  void finish(const share& s) noexcept {
    const std::size_t n = s.end - s.begin;
    if (done_.fetch_add(n) + n == count_ && sleepers_.load() > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      all_done_.notify_all();
    }
  }

  // Once take has returned false: waits until the chunks that other members are still
  // doing are done (at most one chunk each).  A short poll, then asleep: on a machine
  // with more threads than cores, a waiting member leaves its core to the members still
  // working.
  void wait_all() noexcept {
    for (unsigned polls = 0; polls < 256; ++polls) {
      if (done_.load(std::memory_order_acquire) >= count_) return;
      if (polls >= 32) std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    all_done_.wait(lock, [this] { return done_.load() >= count_; });
    sleepers_.fetch_sub(1);
  }

 private:
  const std::size_t count_, chunk_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> done_{0};
  std::atomic<unsigned> sleepers_{0};
  std::mutex mutex_;
  std::condition_variable all_done_;
};

// Runs call(self, rank) on the caller's thread (rank 0) and on up to wanted - 1
// workers of the pool (ranks from 1), and returns when every member has returned.
// Workers that cannot be had (none idle, and none can be started) are done without.
// call must not throw.
void run_pool(unsigned wanted, void (*call)(void*, unsigned), void* self) noexcept;

// The same for work(rank); a call of one member runs work on the caller's thread alone
// and never touches the pool.
template <class Work>
void run_team(unsigned wanted, Work&& work) noexcept {
  if (wanted <= 1) {
    work(0u);
    return;
  }
  using W = std::remove_reference_t<Work>;
  run_pool(
      wanted, [](void* w, unsigned rank) { (*static_cast<W*>(w))(rank); },
      const_cast<void*>(static_cast<const void*>(&work)));
}

}  // namespace orvadel::engine
