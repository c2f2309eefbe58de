// Long work (reading a large file, making the SLG text of a large song) asks now and then whether
// the user wants it stopped, so that quon-view answers q at once however large the file.
#pragma once

#include <cstdint>
#include <functional>

namespace quon {

// True when the work is to stop. An empty one never says so.
using StopAsked = std::function<bool()>;

// How work that can be stopped ended.
enum class Reading { kDone, kStopped };

// The viewer's: q, Q or Esc typed since the last look (other keys are dropped); the screen is
// shown meanwhile, so that a message drawn before the work is seen.
bool stop_key_typed();

// Asks `stop` at most once every `step` units of work, counted by what is given to stop_after().
class StopWatch {
 public:
  StopWatch(const StopAsked& stop, uint64_t step) : stop_(stop), step_(step), next_(step) {}
  // Counts `done` more units; true when the work is to stop.
  bool stop_after(uint64_t done) {
    if (stopped_) return true;
    counted_ += done;
    if (!stop_ || counted_ < next_) return false;
    next_ = counted_ + step_;
    stopped_ = stop_();
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  const StopAsked& stop_;
  uint64_t step_;
  uint64_t next_;
  uint64_t counted_ = 0;
  bool stopped_ = false;
};

}  // namespace quon
