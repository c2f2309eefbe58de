/*
 * Runs the merger on the finished text and settles what becomes of that text. The checks that can
 * end the call early come first, then the overwrite question, the run itself and the question
 * about keeping the text.
 */
#include "merge/merge_completion.h"

#include <string>

#include "convert/command_template.h"
#include "convert/conversion.h"
#include "convert/tool_command.h"

namespace quon {

MergeCompletion complete_merge(AppState& state, UserTalk& talk, std::string_view directory,
                               std::string_view base_name, bool text_is_ours) {
  const std::string text_name = std::string(base_name) + state.slg_extension;
  // The base name brings its own dot: "SONG." gives "SONG.MID".
  const std::string smf_name = std::string(base_name) + "MID";
  const std::string& compile_command = state.tool_commands.compile_command;
  std::string program;
  std::string unused;
  expand_template(state, 0, compile_command, directory, text_name, program, unused);
  // A template without a blank has no program part: there is nothing to run.
  if (compile_command.empty() || program.empty() || !dos_file_exists(state.machine, program)) {
    return MergeCompletion::kNoMerger;
  }
  if (!dos_file_exists(state.machine, text_name)) return MergeCompletion::kNoText;

  OverwriteAnswer answer = OverwriteAnswer::kNotAsked;
  std::string force;
  if (dos_file_exists(state.machine, smf_name)) {
    talk.confirm_overwrite(text_name, smf_name, answer);
    // The force option is added only when there is an existing SMF to replace.
    force = " -f";
  }
  if (answer == OverwriteAnswer::kAbort) return MergeCompletion::kCancelled;

  UserTalk::MergerResult result;
  result.smf_name = smf_name;
  if (!skips(answer)) {
    // Only the program part of the template: the text file and the force option, no options.
    std::string command =
        build_host_command(state, 0, program + " $c" + force, directory, text_name);
    result.ran = true;
    result.status = run_tool_here(state, talk, ToolStep::kMerge, command, text_name, smf_name);
    // A zero status alone is not enough: the SMF must also exist afterwards.
    result.smf_written = result.status == 0 && dos_file_exists(state.machine, smf_name);
  }
  const bool failed = result.ran && !result.smf_written;
  const bool keep = talk.completion_keep_text(std::string(directory) + text_name, result);
  // A skipped run is not a failure, so a text of this run can be deleted here even though the
  // merger did not run.
  if (!keep && !failed && text_is_ours) dos_delete_file(state.machine, text_name);
  if (failed) return MergeCompletion::kFailed;
  return result.ran ? MergeCompletion::kWritten : MergeCompletion::kPassed;
}

}  // namespace quon
