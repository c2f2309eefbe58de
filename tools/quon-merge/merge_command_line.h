// The command line of quon-merge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "merge/merge_options.h"
#include "progress.h"

namespace quon {

struct MergeCommandLine {
  // In the order given: the words of the command line, which live as long as the program (a run
  // of thousands of files holds no copy of each).
  std::vector<std::string_view> files;
  std::string output = "SMFmerge.MID";  // the merged SMF
  enum class Replace { kUndecided, kYes, kNo } replace = Replace::kUndecided;
  bool keep_text = false;  // the merged text beside the SMF, extension .SLG
  // A song that cannot be merged is left out and named, and the rest are merged; without it the
  // first such song ends the run.
  bool keep_going = false;
  Verbosity verbosity = Verbosity::kNormal;  // what is said on standard error (progress.h)
  bool plan = false;
  bool plan_json = false;  // the plan as one JSON object, for scripts
  MergeOptions merge;      // seams, gap, song ends, markers, format
  bool help = false;
  bool version = false;
  bool extensions = false;  // print the extensions of the files it takes (the bash completion)
};

// Returns empty when the words make sense, else the message for a wrong command line.
std::string parse_merge_command_line(int argc, char** argv, MergeCommandLine& options);

extern const char kMergeUsage[];

}  // namespace quon
