// What the converters' tests read back from a merged SMF: the records of some kinds, as midicsv
// (which shares nothing with these programs) reads them, in time order. Test code only.
#pragma once

#include <string>
#include <vector>

namespace converter_testing {

// "tick kind values" for each record of one of `kinds` in any track of the SMF at `path`, in time
// order (track by track within a tick); a note-on of velocity 0 ends a note and is left out. A
// file midicsv cannot read fails the test.
std::vector<std::string> midicsv_records(const std::string& path,
                                         const std::vector<std::string>& kinds);

}  // namespace converter_testing
