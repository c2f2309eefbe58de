#include "memory_merge_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "convert/conversion.h"
#include "libs/output/escaped_name.h"
#include "libs/output/output_file.h"
#include "libs/output/output_target.h"
#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"
#include "memory_merge.h"
#include "stack_report.h"

namespace quon {

namespace {

bool is_foreign(const EngineInput& input) {
  return input.kind == FileKind::kRcpGroup || input.kind == FileKind::kSng ||
         input.kind == FileKind::kMm2Group;
}

bool takes(const MergeCommandLine& options, const AppState& state,
           const PlainTalk::BuiltIn& steps) {
  if (!steps.compile || !steps.merge || options.plan || options.plan_json || options.keep_text) {
    return false;
  }
  return std::all_of(state.inputs.begin(), state.inputs.end(), [](const EngineInput& input) {
    return input.kind == FileKind::kSmf || input.kind == FileKind::kSlgText || is_foreign(input);
  });
}

// Takes what it is written and holds it against the bytes it should be: whether they were all
// written, and no more.
class SameBytesSink : public slg::ByteSink {
 public:
  explicit SameBytesSink(std::string_view expected) : expected_(expected) {}
  bool write(const void* data, size_t n) override {
    if (n > expected_.size() - at_ || std::memcmp(expected_.data() + at_, data, n) != 0) {
      return false;
    }
    at_ += n;
    return true;
  }
  bool overwrite(uint64_t, const void*, size_t) override { return false; }
  bool all_written() const { return at_ == expected_.size(); }

 private:
  std::string_view expected_;
  size_t at_ = 0;
};

// The inputs' links, or the converters' SMFs, in the work directory.
std::string file_of(const EngineInput& input) {
  return name_with_extension(input, is_foreign(input) ? "MID" : input.extension);
}

// The songs of the inputs, each path made when the merge asks for it.
class LinkedSongs : public MemorySongs {
 public:
  LinkedSongs(const std::vector<EngineInput>& inputs, const std::string& work_path,
              const std::vector<std::string>& compiled)
      : inputs_(inputs), work_path_(work_path), compiled_(compiled) {}
  size_t count() const override { return inputs_.size(); }
  MemorySong song(size_t index, std::string& path) const override {
    const EngineInput& input = inputs_[index];
    path.assign(work_path_).append("/").append(input.base_name).append(".");
    path.append(is_foreign(input) ? "MID" : input.extension);
    const std::string_view smf =
        index < compiled_.size() ? std::string_view(compiled_[index]) : std::string_view();
    return {path, input.shown_name, smf};
  }

 private:
  const std::vector<EngineInput>& inputs_;
  const std::string& work_path_;
  const std::vector<std::string>& compiled_;  // empty, or one for each input
};

}  // namespace

std::string smf_of_own_text(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string text;
  char block[1 << 16];
  for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  if (!read) return {};
  slg::MemorySource source(text);
  slg::StringSink sink;
  slg::Report report;
  // A warning is a line passed over: its text would not come back.
  if (!slg::slg_to_smf(source, sink, &report) || !report.warnings.empty()) return {};
  std::string smf = sink.take();
  slg::MemorySource again(smf);
  SameBytesSink same(text);
  slg::Report written;
  if (!slg::smf_to_slg(again, same, &written) || !same.all_written()) return {};
  return smf;
}

MemoryRun run_in_memory(const MergeCommandLine& options, AppState& state,
                        const PlainTalk::BuiltIn& steps, const WorkNames& names,
                        const std::string& work_path, PlainTalk& talk, Progress& progress,
                        MemoryWritten& written, std::string& failure) {
  if (!takes(options, state, steps)) return MemoryRun::kLeftOver;
  // The foreign songs become SMFs as the merge of texts converts them; that merge, where it is
  // left to do the run, takes the SMFs as they are and says what their converters said.
  if (std::any_of(state.inputs.begin(), state.inputs.end(), is_foreign)) {
    talk.hold_messages(true);
    convert_foreign_songs(state, talk);
    talk.hold_messages(false);
    if (state.aborted) return MemoryRun::kLeftOver;
    for (const EngineInput& input : state.inputs) {
      // Without its SMF the run of texts refuses the song, and tells why.
      if (is_foreign(input) && !input.smf_made) return MemoryRun::kLeftOver;
    }
  }
  // The SMFs of the SLG texts, where they stand for the texts (none held where there is none).
  std::vector<std::string> compiled;
  for (size_t i = 0; i < state.inputs.size(); ++i) {
    const EngineInput& input = state.inputs[i];
    if (input.kind != FileKind::kSlgText) continue;
    compiled.resize(state.inputs.size());
    compiled[i] = smf_of_own_text(work_path + "/" + name_with_extension(input, input.extension));
    if (compiled[i].empty()) return MemoryRun::kLeftOver;
  }
  const LinkedSongs songs(state.inputs, work_path, compiled);
  tool_output::OutputTarget target;
  if (!tool_output::find_output_target("quon-merge", options.output, target).empty()) {
    return MemoryRun::kLeftOver;  // told as the texts' run tells it
  }
  tool_output::OutputFile out("quon-merge");
  if (!out.open(target).empty()) return MemoryRun::kLeftOver;
  progress.step("merging " + std::to_string(songs.count()) + " files in memory into " +
                tool_output::escaped_name(target.name));
  slg::FileSink sink(out.file());
  MemoryMergeResult merged = merge_in_memory(songs, options.merge, sink);
  switch (merged.end) {
    case MemoryMergeEnd::kDeclined:
      return MemoryRun::kLeftOver;  // `out` goes, and its temporary with it
    case MemoryMergeEnd::kWriteFailed:
      talk.tell_held_words();
      failure = "cannot write " + target.name + ": " + std::strerror(sink.error_number()) +
                "; nothing was written";
      return MemoryRun::kFailed;
    case MemoryMergeEnd::kWritten:
      break;
  }
  // What the converters and slgc's compiles would have said of the inputs, in their order and
  // with their names (an SLG text is not compiled: nothing is said of it).
  auto warned = merged.warnings.begin();
  for (size_t i = 0; i < state.inputs.size(); ++i) {
    talk.tell_held_messages(i + 1);
    if (warned == merged.warnings.end() || warned->first != i) continue;
    const EngineInput& input = state.inputs[i];
    std::string said;
    for (const std::string& warning : warned->second) {
      said += "slgc: " + file_of(input) + ": warning: " + warning + "\n";
    }
    ++warned;
    if (input.kind != FileKind::kSlgText) progress.tools_said(names.with_user_names(said));
  }
  talk.tell_held_words();
  written.songs = songs.count();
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
