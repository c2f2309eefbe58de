// The events of an SMF as the library reads them, one record per event in file order, so that
// two files can be compared event for event whatever bytes encode them (running status).
#pragma once

#include <string>
#include <vector>

namespace slg_testing {

struct SmfListing {
  std::string header;                            // "format F, timebase T"
  std::vector<std::vector<std::string>> tracks;  // "tick: status data..." in hex, then "tick: end"
};

// False with a message when the library refuses the file.
bool list_smf(const std::string& smf, SmfListing* listing, std::string* error);

}  // namespace slg_testing
