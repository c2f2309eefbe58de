// What the merger would refuse in an arrange form, told in the user's terms: the file given and
// its bar, not a line of the run's own merged text. The merger's limits are those of slgc's
// compiler (a song that would run past tick 2147483647, a note that would end there, a gap an
// SMF delta time cannot span), so its own code reads the text.
#pragma once

#include <string>
#include <vector>

#include "core/engine_input.h"
#include "merge/merge_entry.h"

namespace quon {

// What the merger refuses in an arrange form.
struct MergerRefusal {
  bool refused = false;
  // The input (an index of `inputs`) whose bars hold the refused line, with its bar and the
  // merged file's; `owned` false when no input's bars hold it (a refusal of the file as a whole).
  bool owned = false;
  size_t input = 0;
  int64_t bar = 0;
  int64_t merged_bar = 0;
  std::string what;   // what the merger says of the line, without its line number
  std::string error;  // what it says, as it says it
  int64_t bars = 0;   // not refused: the length in bars of the SMF it makes (smf_length.h)
};

// Compiles the arrange form at `arrange_host_path` as slgc would, into a file that vanishes: not
// refused when it is compiled (or cannot be read). The inputs are placed by the check's entries
// after linking.
MergerRefusal merge_refusal(const std::string& arrange_host_path, const MergeCheck& check,
                            const std::vector<EngineInput>& inputs);

}  // namespace quon
