// A few threads that do the work handed to them, in the order it came: for the conversions that
// quon-merge does itself side by side, without a thread made for each.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quon {

class WorkQueue {
 public:
  // At most `threads` threads, each started when work comes that no thread is free for: a run of
  // two files starts two, not one for each processor.
  explicit WorkQueue(int threads);
  ~WorkQueue();  // does the work still waiting, then ends the threads
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // The future is ready once `work` is done.
  std::future<void> add(std::function<void()> work);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<std::packaged_task<void()>> work_;
  bool ending_ = false;
  const size_t limit_;
  size_t idle_ = 0;  // threads waiting for work
  std::vector<std::thread> threads_;
};

}  // namespace quon
