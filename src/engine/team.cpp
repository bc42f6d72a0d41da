#include "engine/team.hpp"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

namespace orvadel::engine {

namespace {

// The most workers a process keeps, whatever the calls ask for.
constexpr unsigned max_workers = 256;

// How long a caller that has done its part polls for its workers to finish before it
// sleeps: the last chunks of a call mostly end within a short while of each other, but
// on a machine with more threads than cores a polling caller takes a core from a worker.
constexpr unsigned join_polls = 256;

// One worker: its thread waits for a job, runs it, and says it is done.  Workers are
// never destroyed (a process keeps them to its end), so a worker's thread and the
// caller that handed it a job may touch it in any order.
struct worker {
  std::mutex mutex;
  std::condition_variable wake, finished;
  void (*call)(void*, unsigned) = nullptr;  // the job, null while idle
  void* self = nullptr;
  unsigned rank = 0;
  std::atomic<bool> busy{false};  // from the job's hand-over to its end
};

void serve(worker* w) noexcept {
  std::unique_lock<std::mutex> lock(w->mutex);
  for (;;) {
    w->wake.wait(lock, [w] { return w->call != nullptr; });
    void (*call)(void*, unsigned) = w->call;
    void* self = w->self;
    const unsigned rank = w->rank;
    lock.unlock();
    call(self, rank);
    lock.lock();
    w->call = nullptr;
    // The last the worker does for the job: after it the caller may end the call.
    w->busy.store(false, std::memory_order_release);
    w->finished.notify_one();
  }
}

// The idle workers of a process, and how many it has started.
struct pool {
  std::mutex mutex;
  std::vector<worker*> idle;
  unsigned started = 0;
  pool() { idle.reserve(max_workers); }
};

// The pool of this process, made by its first call that wants a worker.  A child of
// fork() finds none (the handler below forgets the parent's): the parent's workers do
// not run in the child, and its pool's lock may have been held at the fork.  What the
// parent's pool holds is left as it was, never used again.  Callers never see the pool:
// a call's results do not depend on it, only on its arguments.
std::atomic<pool*> the_pool{nullptr};

void forget_pool_in_child() noexcept { the_pool.store(nullptr, std::memory_order_relaxed); }

struct fork_handler {
  fork_handler() noexcept { (void)pthread_atfork(nullptr, nullptr, forget_pool_in_child); }
};
const fork_handler registered;

pool* the_pool_of_process() noexcept {
  pool* p = the_pool.load(std::memory_order_acquire);
  if (p != nullptr) return p;
  pool* made = nullptr;
  try {
    made = new pool;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!the_pool.compare_exchange_strong(p, made, std::memory_order_acq_rel)) {
    delete made;  // another call installed one first
    return p;
  }
  return made;
}

// Hands a job to a worker that is idle or new.
void hand_over(worker* w, void (*call)(void*, unsigned), void* self, unsigned rank) noexcept {
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    w->call = call;
    w->self = self;
    w->rank = rank;
    w->busy.store(true, std::memory_order_relaxed);
  }
  w->wake.notify_one();
}

// A new worker with its thread, already handed the job; null when the process has as
// many as it keeps, or no thread or memory can be had.
worker* start_worker(pool& p, void (*call)(void*, unsigned), void* self, unsigned rank) noexcept {
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.started >= max_workers) return nullptr;
    ++p.started;
  }
  worker* w = new (std::nothrow) worker;
  if (w != nullptr) {
    hand_over(w, call, self, rank);
    try {
      std::thread(serve, w).detach();
      return w;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    delete w;
  }
  std::lock_guard<std::mutex> lock(p.mutex);
  --p.started;
  return nullptr;
}

void wait_for(worker* w) noexcept {
  for (unsigned k = 0; k < join_polls; ++k) {
    if (!w->busy.load(std::memory_order_acquire)) break;
    if (k >= 32) std::this_thread::yield();
  }
  // Under the worker's lock, so that the worker has left the job behind entirely.
  std::unique_lock<std::mutex> lock(w->mutex);
  w->finished.wait(lock, [w] { return !w->busy.load(std::memory_order_relaxed); });
}

}  // namespace

void run_pool(unsigned wanted, void (*call)(void*, unsigned), void* self) noexcept {
  pool* p = wanted > 1 ? the_pool_of_process() : nullptr;
  if (p == nullptr) {
    call(self, 0);
    return;
  }
  const unsigned others = wanted - 1 < max_workers ? wanted - 1 : max_workers;
  worker* team[max_workers];
  unsigned members = 0;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    while (members < others && !p->idle.empty()) {
      team[members++] = p->idle.back();
      p->idle.pop_back();
    }
  }
  // The idle workers start at once, each as it is woken; then new ones, each starting
  // as it is made.  None waits for another.
  for (unsigned k = 0; k < members; ++k) hand_over(team[k], call, self, k + 1);
  while (members < others) {
    worker* w = start_worker(*p, call, self, members + 1);
    if (w == nullptr) break;
    team[members++] = w;
  }
  call(self, 0);
  for (unsigned k = 0; k < members; ++k) wait_for(team[k]);
  std::lock_guard<std::mutex> lock(p->mutex);
  for (unsigned k = 0; k < members; ++k) p->idle.push_back(team[k]);
}

}  // namespace orvadel::engine
