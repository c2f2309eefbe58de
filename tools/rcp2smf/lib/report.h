// What a step of the conversion tells its caller: the fault that stopped it, and the things it
// passed over or changed on the way.
#pragma once

#include <string>
#include <vector>

namespace rcp {

struct Report {
  std::string error;  // why the file cannot be converted; empty while it can
  std::vector<std::string> warnings;

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }
  void warn(std::string message) { warnings.push_back(std::move(message)); }
};

}  // namespace rcp
