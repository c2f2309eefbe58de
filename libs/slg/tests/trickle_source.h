// A text as a pipe or a file still being written gives it, for the tests of the readers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "libs/slg/byte_stream.h"

namespace slg_testing {

// At most `step` bytes a read, so that every line somewhere meets the end of what is read.
class TrickleSource : public slg::MemorySource {
 public:
  TrickleSource(std::string_view text, size_t step) : MemorySource(text), step_(step) {}
  size_t read(void* destination, size_t n) override {
    return MemorySource::read(destination, std::min(n, step_));
  }

 private:
  size_t step_;
};

}  // namespace slg_testing
