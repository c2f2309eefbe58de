#include "libs/pool/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pool {
namespace {

// A result that may be an error, as the users' results are.
struct Answer {
  int value = 0;
  std::string error;
};

// Tasks that finish in reverse order still come out in the order given, on any thread count.
TEST(OrderedPool, ResultsComeInTheOrderGiven) {
  for (int threads : {0, 1, 2, 4}) {
    OrderedPool<int> work(threads);
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i) {
      work.add([i] {
        std::this_thread::sleep_for(std::chrono::microseconds((kCount - i) * 20));
        return i * i;
      });
    }
    EXPECT_EQ(work.waiting(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
      const std::optional<int> result = work.take();
      ASSERT_TRUE(result.has_value()) << threads << " threads, task " << i;
      EXPECT_EQ(*result, i * i);
    }
    EXPECT_FALSE(work.take().has_value());
    EXPECT_EQ(work.waiting(), 0u);
  }
}

// The first error taken is the first in the order given, though a later one finished first.
TEST(OrderedPool, ErrorsComeInInputOrder) {
  OrderedPool<Answer> work(3);
  work.add([] { return Answer{1, ""}; });
  work.add([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Answer{0, "the second fails"};
  });
  work.add([] { return Answer{0, "the third fails"}; });
  std::vector<std::string> seen;
  while (std::optional<Answer> answer = work.take()) {
    seen.push_back(answer->error);
    if (!answer->error.empty()) work.stop();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "the second fails"}));
}

// An exception leaves its task as its error, thrown again by take() in its turn.
TEST(OrderedPool, AnExceptionIsThrownInItsTurn) {
  OrderedPool<int> work(2);
  work.add([] { return 1; });
  work.add([]() -> int { throw std::runtime_error("no room"); });
  work.add([] { return 3; });
  EXPECT_EQ(work.take(), 1);
  EXPECT_THROW(work.take(), std::runtime_error);
  EXPECT_EQ(work.take(), 3);
}

// After a stop the running tasks see the flag, those not begun never run, and nothing more is
// taken or added.
TEST(OrderedPool, StopEndsTheWork) {
  std::atomic<int> begun = 0;
  std::atomic<bool> saw_stop = false;
  {
    OrderedPool<int> work(1);
    work.add([&](const StopFlag& stop) {
      ++begun;
      while (!stop.stopped()) std::this_thread::yield();
      saw_stop = true;
      return 0;
    });
    for (int i = 0; i < 10; ++i) {
      work.add([&] {
        ++begun;
        return 1;
      });
    }
    while (begun == 0) std::this_thread::yield();
    work.stop();
    EXPECT_TRUE(work.stopped());
    EXPECT_FALSE(work.take().has_value());
    work.add([&] {
      ++begun;
      return 2;
    });
    EXPECT_FALSE(work.take().has_value());
  }
  EXPECT_TRUE(saw_stop);
  EXPECT_EQ(begun, 1);
}

// A stop from another thread ends a taker that waits.
TEST(OrderedPool, StopFromAnotherThreadEndsTheTaker) {
  OrderedPool<int> work(1);
  work.add([](const StopFlag& stop) {
    while (!stop.stopped()) std::this_thread::yield();
    return 0;
  });
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    work.stop();
  });
  EXPECT_FALSE(work.take().has_value());
  stopper.join();
}

// No task: nothing to take, and nothing waits at the end.
TEST(OrderedPool, ZeroTasks) {
  OrderedPool<int> work(4);
  EXPECT_FALSE(work.next_ready());
  EXPECT_FALSE(work.take().has_value());
}

// With no threads of its own every task runs in take(), on the taker's thread, in turn.
TEST(OrderedPool, NoThreadsRunsInTheTaker) {
  OrderedPool<std::thread::id> work(0);
  for (int i = 0; i < 3; ++i) work.add([] { return std::this_thread::get_id(); });
  EXPECT_FALSE(work.next_ready());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(work.take(), std::this_thread::get_id());
}

// One thread besides the taker: a result shows ready once done, and results that cannot be
// copied are moved out.
TEST(OrderedPool, OneThread) {
  OrderedPool<std::unique_ptr<int>> work(1);
  work.add([] { return std::make_unique<int>(7); });
  while (!work.next_ready()) std::this_thread::yield();
  const std::optional<std::unique_ptr<int>> result = work.take();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(**result, 7);
}

// The taker, waiting for a task a thread has begun, does not take up a later one meanwhile: its
// own work goes on as soon as the one it waits for is done.
TEST(OrderedPool, TheTakerRunsOnlyTheTaskItWaitsFor) {
  OrderedPool<std::thread::id> work(1);
  std::atomic<bool> begun = false;
  std::atomic<bool> release = false;
  work.add([&] {
    begun = true;
    while (!release) std::this_thread::yield();
    return std::this_thread::get_id();
  });
  work.add([] { return std::this_thread::get_id(); });
  while (!begun) std::this_thread::yield();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  const std::optional<std::thread::id> first = work.take();
  const std::optional<std::thread::id> second = work.take();
  releaser.join();
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, std::this_thread::get_id());
  EXPECT_EQ(*second, *first);  // the thread, free again, took it up
}

}  // namespace
}  // namespace pool
