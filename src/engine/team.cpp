#include "engine/team.hpp"

#include <system_error>
#include <thread>
#include <vector>

namespace orvadel::engine {

void team::barrier() noexcept {
  if (size_ == 1) return;
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t generation = generation_;
  if (++waiting_ == size_) {
    waiting_ = 0;
    ++generation_;
    turn_.notify_all();
    return;
  }
  turn_.wait(lock, [&] { return generation_ != generation; });
}

void run_team(unsigned wanted, const std::function<void(team&, unsigned)>& work) {
  if (wanted <= 1) {
    team alone(1);
    work(alone, 0);
    return;
  }
  // The members wait at a gate until the team's size is known: only then may any of
  // them take its share or reach a barrier.
  team t(wanted);
  std::mutex gate_mutex;
  std::condition_variable gate;
  bool open = false;
  std::vector<std::thread> threads;
  try {
    threads.reserve(wanted - 1);
    for (unsigned rank = 1; rank < wanted; ++rank) {
      threads.emplace_back([&, rank] {
        {
          std::unique_lock<std::mutex> lock(gate_mutex);
          gate.wait(lock, [&] { return open; });
        }
        work(t, rank);
      });
    }
  } catch (const std::system_error&) {
    // No more threads: the team is the caller and those already started.
  } catch (const std::bad_alloc&) {
  }
  {
    std::lock_guard<std::mutex> lock(gate_mutex);
    t.size_ = static_cast<unsigned>(threads.size()) + 1;
    open = true;
  }
  gate.notify_all();
  work(t, 0);
  for (std::thread& th : threads) th.join();
}

}  // namespace orvadel::engine
