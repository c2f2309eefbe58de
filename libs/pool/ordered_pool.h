// The one way work runs side by side here: tasks added in an order, run on a few threads, their
// results taken in that same order. A task's error is part of its result (or an exception it
// throws, thrown again by take() in its turn), so the first fault taken is the first in the
// order given, whatever finished first. Stopping is the pool's: stop() (from any thread) sets the
// flag the tasks may look at to end early, drops the tasks not begun, and take() gives nothing
// more; the taker stops so once it takes a fault, or on a Stop request.
//
// Threads are started as tasks wait, up to the number given, and are kept for the tasks after;
// a task added wakes one idle thread, not all. take() runs the task it waits for itself when no
// thread has begun it, and no other: the taker's own work (a linker's writing) must not wait
// behind a later task. With no threads at all every task runs in take(), one after another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "libs/pool/thread_annotations.h"

namespace pool {

// Whether the work is to stop; written by the pool's stop(), read by the tasks at any time.
class StopFlag {
 public:
  bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

 private:
  template <typename>
  friend class OrderedPool;
  std::atomic<bool> stopped_ = false;
};

template <typename Result>
class OrderedPool {
 public:
  // `threads`: the threads at most that run tasks besides the taker's.
  explicit OrderedPool(int threads) : limit_(threads > 0 ? static_cast<size_t>(threads) : 0) {}
  ~OrderedPool() EXCLUDES(mutex_) {
    stop();
    std::vector<std::thread> threads;
    {
      Lock lock(mutex_);
      threads.swap(threads_);
    }
    for (std::thread& thread : threads) thread.join();
  }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // Adds a task: a callable returning the Result, given the StopFlag when it takes one. Nothing
  // is added after a stop.
  template <typename F>
  void add(F task) EXCLUDES(mutex_) {
    std::unique_ptr<Task> held = std::make_unique<TaskOf<F>>(std::move(task));
    Lock lock(mutex_);
    if (stop_.stopped()) return;
    slots_.emplace_back();
    slots_.back().task = std::move(held);
    if (slots_.size() - begun_ > idle_ && threads_.size() < limit_) {
      ++idle_;
      threads_.emplace_back([this] { work(); });
    }
    work_waiting_.notify_one();
  }

  // The tasks added and not yet taken.
  size_t waiting() EXCLUDES(mutex_) {
    Lock lock(mutex_);
    return slots_.size();
  }
  // Whether take() would give the next result at once.
  bool next_ready() EXCLUDES(mutex_) {
    Lock lock(mutex_);
    return !slots_.empty() && slots_.front().done;
  }

  // The result of the first task not yet taken, once it is done; none when no task waits, or
  // once the pool is stopped.
  std::optional<Result> take() EXCLUDES(mutex_) {
    Lock lock(mutex_);
    while (!stop_.stopped() && !slots_.empty() && !slots_.front().done) {
      if (begun_ == 0) {
        run_next();
      } else {
        lock.wait(changed_);
      }
    }
    if (stop_.stopped() || slots_.empty()) return std::nullopt;
    Slot& front = slots_.front();
    const std::exception_ptr fault = front.fault;
    std::optional<Result> result = std::move(front.result);
    slots_.pop_front();
    --begun_;
    if (fault) std::rethrow_exception(fault);
    return result;
  }

  // Sets the stop flag and drops the tasks not begun; those running finish (the sooner where
  // they look at the flag), and their results are not given.
  void stop() EXCLUDES(mutex_) {
    Lock lock(mutex_);
    stop_.stopped_ = true;
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(begun_), slots_.end());
    changed_.notify_all();
    work_waiting_.notify_all();
  }
  bool stopped() const { return stop_.stopped(); }

 private:
  struct Task {
    virtual ~Task() = default;
    virtual Result run(const StopFlag& stop) = 0;
  };
  template <typename F>
  struct TaskOf : Task {
    explicit TaskOf(F f) : function(std::move(f)) {}
    Result run(const StopFlag& stop) override {
      if constexpr (std::is_invocable_v<F&, const StopFlag&>) {
        return function(stop);
      } else {
        return function();
      }
    }
    F function;
  };
  // A task in its place: `task` until it is begun, then `result` or `fault` once `done`.
  struct Slot {
    std::unique_ptr<Task> task;
    std::optional<Result> result;
    std::exception_ptr fault;
    bool done = false;
  };

  void work() EXCLUDES(mutex_) {
    Lock lock(mutex_);
    for (;;) {
      while (!stop_.stopped() && begun_ == slots_.size()) lock.wait(work_waiting_);
      if (stop_.stopped()) return;
      --idle_;
      run_next();
      ++idle_;
    }
  }

  // Runs the first task not begun, without the lock meanwhile. Its slot stays where it is until
  // it is done: a slot is taken only once done, and stop() drops only those not begun.
  void run_next() REQUIRES(mutex_) {
    Slot& slot = slots_[begun_];
    ++begun_;
    std::unique_ptr<Task> task = std::move(slot.task);
    mutex_.unlock();
    std::optional<Result> result;
    std::exception_ptr fault;
    try {
      result.emplace(task->run(stop_));
    } catch (...) {
      fault = std::current_exception();
    }
    task.reset();
    mutex_.lock();
    slot.result = std::move(result);
    slot.fault = fault;
    slot.done = true;
    // Only the front's end lets the taker go on.
    if (&slot == &slots_.front()) changed_.notify_all();
  }

  const size_t limit_;
  StopFlag stop_;  // set under mutex_, read by anyone
  Mutex mutex_;
  std::condition_variable work_waiting_;       // for the threads: a slot added, or the stop
  std::condition_variable changed_;            // for the taker: a slot done, or the stop
  std::deque<Slot> slots_ GUARDED_BY(mutex_);  // in the order given; the front is taken next
  size_t begun_ GUARDED_BY(mutex_) = 0;        // slots_[0, begun_) are begun or done
  size_t idle_ GUARDED_BY(mutex_) = 0;         // threads started and not running a task
  std::vector<std::thread> threads_ GUARDED_BY(mutex_);
};

}  // namespace pool
