// The threads of one call: the caller's thread and as many more as the call starts for
// itself, all joined before the call returns.  No thread outlives a call and no lock is
// held between calls, so a process may fork at any moment and its child call at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace orvadel::engine {

// A contiguous share [begin, end) of count items.
struct share {
  std::size_t begin, end;
};

class team {
 public:
  explicit team(unsigned size) noexcept : size_(size) {}
  team(const team&) = delete;
  team& operator=(const team&) = delete;

  unsigned size() const noexcept { return size_; }

  // Member `rank`'s share of count items: contiguous, in rank order, sizes differing by
  // at most one.
  share share_of(unsigned rank, std::size_t count) const noexcept {
    const std::size_t base = count / size_, extra = count % size_;
    const std::size_t begin = rank * base + (rank < extra ? rank : extra);
    return {begin, begin + base + (rank < extra ? 1 : 0)};
  }

  // Waits until every member has arrived.  What each member wrote before it arrived is
  // visible to every member after.
  void barrier() noexcept;

 private:
  friend void run_team(unsigned, const std::function<void(team&, unsigned)>&);
  unsigned size_;
  std::mutex mutex_;
  std::condition_variable turn_;
  unsigned waiting_ = 0;
  std::uint64_t generation_ = 0;
};

// Runs work(team, rank) on `wanted` threads, the caller's thread as rank 0, and returns
// when all have finished.  Threads that cannot be started are done without: the team is
// as large as the threads it got (the results do not depend on its size).  work must
// not throw.
void run_team(unsigned wanted, const std::function<void(team&, unsigned)>& work);

}  // namespace orvadel::engine
