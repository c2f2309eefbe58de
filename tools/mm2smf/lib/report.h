// What reading a song tells its caller: the fault that stopped it, and the things it passed over
// or changed on the way, each said once with how often it happened.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mm2 {

struct Report {
  std::string error;  // why the file cannot be converted; empty while it can
  std::vector<std::string> warnings;

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }
  void warn(std::string message) { warnings.push_back(std::move(message)); }
};

// Things passed over or changed in one part of a song, counted by what they are, said as one
// warning each ("track 3: a velocity above 127 is played as 127 (4 times)").
class PassedOver {
 public:
  void count(const std::string& what) { ++counts_[what]; }
  bool empty() const { return counts_.empty(); }
  // The warnings, each after `part` ("track 3") and a colon, in the order of their texts.
  void tell(const std::string& part, Report& report) const;

 private:
  std::map<std::string, int> counts_;
};

inline void PassedOver::tell(const std::string& part, Report& report) const {
  for (const auto& [what, n] : counts_) {
    report.warn(part + ": " + what + (n > 1 ? " (" + std::to_string(n) + " times)" : ""));
  }
}

}  // namespace mm2
