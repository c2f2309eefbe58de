// The plan of a merge: where each file starts in the merged file (bar and tick) and which meter
// and tempo are in force there, read from the arrange-form text's first track, whose meter lines
// give the bars of the whole merged file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine_input.h"
#include "merge/merge_entry.h"
#include "merge/merge_options.h"
#include "plain_talk.h"

namespace quon {

struct BarStart {
  int64_t bar = 1;            // asked for
  int64_t tick = 0;           // the answer: its first tick in the merged file
  std::string meter = "4/4";  // in force at that tick
  std::string tempo = "120";  // quarter notes a minute
};

// Fills tick, meter and tempo of every entry of `starts` (bars in increasing order) from the
// arrange form at `host_path`, whose ticks are `timebase` to a quarter note. False when it
// cannot be read.
bool read_bar_starts(const std::string& host_path, int timebase, std::vector<BarStart>& starts);

// Prints the plan on standard output: the merged file's format, timebase and length, and per
// input that takes part (by its shown name and `positions`, its place among the files given) its
// kind, format, timebase and rescale, the bar and tick where it starts, the meter and tempo in
// force there and its length in bars, from the check's entries after linking and the arrange form
// at `arrange_host_path`, merged with `options`. `merged_bars` is the length of the SMF that the
// arrange form compiles into (0: not known): the merged file's and, to its end, its last input's.
// Returns empty, or why it could not be made.
std::string print_plan(const MergeCheck& check, const std::vector<EngineInput>& inputs,
                       const std::vector<size_t>& positions, const std::string& arrange_host_path,
                       int64_t merged_bars, const MergeOptions& options);

// The same as one JSON object (README.md has its fields), with the options it was made for and,
// per input, its title and the warnings of the merge and of the tools (`talk`) about it.
std::string print_plan_json(const MergeCheck& check, const std::vector<EngineInput>& inputs,
                            const std::vector<size_t>& positions,
                            const std::string& arrange_host_path, int64_t merged_bars,
                            const MergeOptions& options, const PlainTalk& talk);

}  // namespace quon
