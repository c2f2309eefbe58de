/*
 * Runs handed-in work on threads that are started only as needed. add queues a task under the
 * mutex and wakes a thread; serve, the body of each thread, takes tasks from the front and runs
 * them outside the lock. An exception from the work ends up in its future.
 */
#include "work_queue.h"

#include <algorithm>
#include <system_error>

namespace quon {

WorkQueue::WorkQueue(int threads) : limit_(static_cast<size_t>(std::max(threads, 1))) {}

WorkQueue::~WorkQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  waiting_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::future<void> WorkQueue::add(std::function<void()> work) {
  std::packaged_task<void()> task(std::move(work));
  std::future<void> done = task.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A woken thread counts as idle until it holds the lock, so the tasks still queued are weighed
    // against idle_: one idle thread and one task waiting start a second.
    if (work_.size() + 1 > idle_ && threads_.size() < limit_) {
      // A thread that cannot be started leaves the work to those there are; with none, the
      // work is not taken.
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (const std::system_error&) {
        if (threads_.empty()) throw;
      }
    }
    work_.push_back(std::move(task));
  }
  waiting_.notify_one();
  return done;
}

void WorkQueue::serve() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++idle_;
      waiting_.wait(lock, [this] { return ending_ || !work_.empty(); });
      --idle_;
      if (work_.empty()) return;
      task = std::move(work_.front());
      work_.pop_front();
    }
    task();
  }
}

}  // namespace quon
