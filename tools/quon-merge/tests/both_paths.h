// The two ways quon-merge merges SMFs, side by side in one process: the merge of texts (each SMF
// compiled into its SLG text, the texts dissolved and linked into the arrange form, the arrange
// form compiled by slgc's library, as the run does them) and the merge in memory. For the tests
// and the fuzzer that hold the one to the other. Test code only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"
#include "libs/slg/file_conversion.h"
#include "memory_merge.h"
#include "merge/format_check.h"
#include "merge/merge_test_scratch.h"
#include "merge/track_dissolving.h"
#include "merge/track_linking.h"

namespace quon::both_paths {

// What one way came to: the merged SMF, or why there is none.
struct Outcome {
  bool written = false;
  std::string smf;
  std::string refusal;
  int64_t bars = 0;  // the merge in memory's count of the merged file's bars
};

inline std::string name_of(size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "F%03zu", index + 1);
  return name;
}

// The merge of texts, in `scratch` (a directory of its own, with nothing in it that the merge
// makes): the same steps as quon-merge's run without a screen.
inline Outcome through_texts(const std::vector<MemorySong>& songs, const MergeOptions& options,
                             const std::string& scratch) {
  Outcome outcome;
  AppState state = merge_state_in(scratch);
  for (size_t i = 0; i < songs.size(); ++i) {
    slg::Report report;
    const std::string text = scratch + "/" + name_of(i) + ".SLG";
    if (!songs[i].smf.empty()) {
      // An SMF held in memory: its text written as slgc writes it.
      std::FILE* out = std::fopen(text.c_str(), "wb");
      if (out == nullptr) std::abort();
      slg::MemorySource source(songs[i].smf);
      slg::FileSink sink(out);
      const bool made = slg::smf_to_slg(source, sink, &report);
      std::fclose(out);
      if (!made) {
        outcome.refusal = "no text: " + report.error;
        return outcome;
      }
    } else if (!slg::convert_file(std::string(songs[i].path), text, slg::Direction::kToText,
                                  &report)) {
      outcome.refusal = "no text: " + report.error;
      return outcome;
    }
    EngineInput input;
    input.base_name = name_of(i);
    input.extension = "SLG";
    input.kind = FileKind::kSlgText;
    input.shown_name = songs[i].shown_name;
    state.inputs.push_back(input);
  }
  QuietTalk talk;
  MergeCheck check = check_formats(state, talk);
  std::string merged = scratch + "/" + name_of(0) + ".SLG";
  if (check.found_count >= 2 || options.reshapes_one_song()) {
    ::quon::Outcome step = dissolve_tracks(state, talk, check, options);
    std::string where = "dissolving: ";
    if (step.ok()) {
      step = link_tracks(state, talk, check, options);
      where = "linking: ";
    }
    discard_pieces(state);
    if (!step.ok()) {
      outcome.refusal = where + step.message();
      return outcome;
    }
    merged = scratch + "/SMFmerge.SLG";
  }
  std::FILE* in = std::fopen(merged.c_str(), "rb");
  if (in == nullptr) {
    outcome.refusal = "no merged text";
    return outcome;
  }
  slg::FileSource source(in);
  slg::StringSink sink;
  slg::Report report;
  outcome.written = slg::slg_to_smf(source, sink, &report);
  std::fclose(in);
  outcome.smf = sink.take();
  if (!outcome.written) outcome.refusal = "merger: " + report.error;
  return outcome;
}

// The merge in memory; a merge it leaves to the texts is no SMF, refused "declined".
inline Outcome in_memory(const std::vector<MemorySong>& songs, const MergeOptions& options) {
  slg::StringSink sink;
  MemoryMergeResult result = merge_in_memory(songs, options, sink);
  Outcome outcome;
  outcome.written = result.end == MemoryMergeEnd::kWritten;
  if (outcome.written) outcome.smf = sink.take();
  outcome.bars = result.bars;
  if (!outcome.written) outcome.refusal = "declined";
  return outcome;
}

}  // namespace quon::both_paths
