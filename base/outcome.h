// What a step that can fail gives back: done, or the one line that tells the user why. Leaf code
// returns it; only the program's top decides to end over it.
#pragma once

#include <string>
#include <utility>

namespace quon {

class [[nodiscard]] Outcome {
 public:
  static Outcome Done() { return Outcome(); }
  static Outcome Failed(std::string message) { return Outcome(std::move(message)); }

  bool ok() const { return message_.empty(); }
  // The line to show; empty when the step was done.
  const std::string& message() const { return message_; }

 private:
  Outcome() = default;
  explicit Outcome(std::string message) : message_(std::move(message)) {
    if (message_.empty()) message_ = "?";
  }
  std::string message_;
};

}  // namespace quon
