#include "memory_merge_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "libs/output/escaped_name.h"
#include "libs/output/output_file.h"
#include "libs/output/output_target.h"
#include "libs/slg/byte_stream.h"
#include "memory_merge.h"
#include "stack_report.h"

namespace quon {

namespace {

bool takes(const MergeCommandLine& options, const AppState& state,
           const PlainTalk::BuiltIn& steps) {
  if (!steps.compile || !steps.merge || options.plan || options.plan_json || options.keep_text) {
    return false;
  }
  return std::all_of(state.inputs.begin(), state.inputs.end(),
                     [](const EngineInput& input) { return input.kind == FileKind::kSmf; });
}

}  // namespace

MemoryRun run_in_memory(const MergeCommandLine& options, const AppState& state,
                        const PlainTalk::BuiltIn& steps, const WorkNames& names,
                        const std::string& work_path, Progress& progress, MemoryWritten& written,
                        std::string& failure) {
  if (!takes(options, state, steps)) return MemoryRun::kLeftOver;
  // The inputs' links, one after another in one text that the songs look into.
  size_t length = 0;
  for (const EngineInput& input : state.inputs) {
    length += work_path.size() + input.base_name.size() + input.extension.size() + 2;
  }
  std::string paths;
  paths.reserve(length);
  std::vector<MemorySong> songs;
  songs.reserve(state.inputs.size());
  for (const EngineInput& input : state.inputs) {
    const size_t from = paths.size();
    paths += work_path + "/" + name_with_extension(input, input.extension);
    songs.push_back({std::string_view(paths).substr(from), input.shown_name});
  }
  tool_output::OutputTarget target;
  if (!tool_output::find_output_target("quon-merge", options.output, target).empty()) {
    return MemoryRun::kLeftOver;  // told as the texts' run tells it
  }
  tool_output::OutputFile out("quon-merge");
  if (!out.open(target).empty()) return MemoryRun::kLeftOver;
  progress.step("merging " + std::to_string(songs.size()) + " files in memory into " +
                tool_output::escaped_name(target.name));
  slg::FileSink sink(out.file());
  MemoryMergeResult merged = merge_in_memory(songs, options.merge, sink);
  switch (merged.end) {
    case MemoryMergeEnd::kDeclined:
      return MemoryRun::kLeftOver;  // `out` goes, and its temporary with it
    case MemoryMergeEnd::kWriteFailed:
      failure = "cannot write " + target.name + ": " + std::strerror(sink.error_number()) +
                "; nothing was written";
      return MemoryRun::kFailed;
    case MemoryMergeEnd::kWritten:
      break;
  }
  // What slgc's compiles would have said of the inputs, in their order and with their names.
  for (const auto& [index, warnings] : merged.warnings) {
    const EngineInput& input = state.inputs[index];
    std::string said;
    for (const std::string& warning : warnings) {
      said +=
          "slgc: " + name_with_extension(input, input.extension) + ": warning: " + warning + "\n";
    }
    progress.tools_said(names.with_user_names(said));
  }
  written.songs = songs.size();
  written.bars = merged.bars;
  progress.tools_said(channels_left_lines(merged.check, state.inputs));
  const auto placing = options.replace == MergeCommandLine::Replace::kYes
                           ? tool_output::OutputFile::Placing::kReplace
                           : tool_output::OutputFile::Placing::kOnlyNew;
  if (std::string wrong = out.commit(placing); !wrong.empty()) {
    failure = wrong + "; nothing was written";
    return MemoryRun::kFailed;
  }
  return MemoryRun::kDone;
}

}  // namespace quon
