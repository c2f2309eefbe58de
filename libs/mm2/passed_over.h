// Things a reader passed over or changed in one part of a song, counted by what they are, said as
// one warning each ("track 3: a velocity above 127 is played as 127 (4 times)").
#pragma once

#include <map>
#include <string>

#include "libs/converter/report.h"

namespace mm2 {

class PassedOver {
 public:
  void count(const std::string& what) { ++counts_[what]; }
  bool empty() const { return counts_.empty(); }
  // The warnings, each after `part` ("track 3") and a colon, in the order of their texts.
  void tell(const std::string& part, converter::Report& report) const {
    for (const auto& [what, n] : counts_) {
      report.warn(part + ": " + what + (n > 1 ? " (" + std::to_string(n) + " times)" : ""));
    }
  }

 private:
  std::map<std::string, int> counts_;
};

}  // namespace mm2
