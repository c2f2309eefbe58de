#include "convert/conversion.h"

#include <string>

#include "convert/file_kinds.h"
#include "convert/tool_command.h"
#include "host/dos_machine.h"
#include "host/run_texts.h"

namespace quon {

namespace {

// Names without a directory are the current directory's, where the tools run too.
bool exists(const AppState& state, const std::string& name) {
  return dos_file_exists(state.machine, name);
}

// Before `target` is replaced: asks unless the run's answer already holds for every file, and
// tells whether the tool runs. An abort sets state.aborted.
bool may_replace(AppState& state, UserTalk& talk, std::string_view source, std::string_view target,
                 OverwriteAnswer& answer) {
  if (asks_again(answer)) talk.confirm_overwrite(source, target, answer);
  if (answer == OverwriteAnswer::kAbort) {
    state.aborted = true;
    return false;
  }
  return !skips(answer);
}

}  // namespace

int run_tool_here(const AppState& state, UserTalk& talk, ToolStep step,
                  const std::string& command_line, std::string_view source,
                  std::string_view target) {
  ToolRun run;
  run.host_directory = dos_current_host_directory(state.machine);
  if (command_line.empty() || run.host_directory.empty()) return -1;
  run.step = step;
  run.command_line = command_line;
  resolve_dos_path(state.machine, source, run.source);
  resolve_dos_path(state.machine, target, run.target);
  return talk.run_tool(run);
}

std::string conversion_directory(const AppState& state) {
  int drive = state.current_drive;
  if (drive >= 1 && drive <= 26 && !state.drive_paths[drive].empty()) {
    return state.drive_paths[drive];
  }
  drive = state.machine.current_drive;
  if (drive < 1 || drive > 26) return {};
  std::string directory;
  dos_current_directory(state.machine, drive, directory);
  std::string path = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + directory;
  if (!directory.empty()) path += '\\';
  return path;
}

void compile_to_slg(AppState& state, UserTalk& talk, std::string_view directory, EngineInput& input,
                    OverwriteAnswer& answer) {
  const std::string smf = name_with_extension(input, "MID");
  const std::string text = name_with_extension(input, state.slg_extension);
  if (!exists(state, smf)) return;  // the converter made nothing: no text either
  const std::string command_line =
      build_host_command(state, 0, state.tool_commands.compile_command, directory, smf);
  if (!exists(state, text)) {
    run_tool_here(state, talk, ToolStep::kCompile, command_line, smf, text);
    // A text this run made; the merge may delete it again, and an ending before the merge has
    // settled it removes it.
    if (is_on(state.switches.merger)) {
      input.text_made = true;
      std::string host_text;
      if (resolve_dos_path(state.machine, text, host_text) == kDosOk) note_run_text(host_text);
    }
    return;
  }
  // The text was there before: it is not marked, so nothing deletes it later.
  if (may_replace(state, talk, smf, text, answer)) {
    run_tool_here(state, talk, ToolStep::kCompile, command_line, smf, text);
  }
}

namespace {

void convert_inputs(AppState& state, UserTalk& talk) {
  OverwriteAnswer answer = OverwriteAnswer::kNotAsked;
  const std::string directory = conversion_directory(state);
  for (EngineInput& input : state.inputs) {
    talk.between_steps();
    const std::string source = name_with_extension(input, input.extension);
    const std::string smf = name_with_extension(input, "MID");
    const ConverterKind* converter = converter_for(input.extension);
    bool created = input.smf_made;
    if (converter != nullptr && !input.converted) {
      created = !exists(state, smf);
      if (created || may_replace(state, talk, source, smf, answer)) {
        const std::string& command = state.tool_commands.*converter->command;
        run_tool_here(state, talk, ToolStep::kConvert,
                      build_host_command(state, 0, command, directory, source), source, smf);
      }
      if (state.aborted) return;
    }
    if (is_on(state.switches.compiler) && (converter != nullptr || input.extension == "MID")) {
      compile_to_slg(state, talk, directory, input, answer);
      if (state.aborted) return;
    }
    // The SMF in between is this run's own; with the merge on it is not kept.
    if (is_on(state.switches.merger) && created && exists(state, smf)) {
      dos_delete_file(state.machine, smf);
    }
  }
}

}  // namespace

void convert_foreign_songs(AppState& state, UserTalk& talk) {
  state.aborted = false;
  OverwriteAnswer answer = OverwriteAnswer::kNotAsked;
  const std::string directory = conversion_directory(state);
  for (EngineInput& input : state.inputs) {
    const ConverterKind* converter = converter_for(input.extension);
    if (converter == nullptr || input.converted) continue;
    talk.between_steps();
    const std::string source = name_with_extension(input, input.extension);
    const std::string smf = name_with_extension(input, "MID");
    const bool created = !exists(state, smf);
    if (created || may_replace(state, talk, source, smf, answer)) {
      const std::string& command = state.tool_commands.*converter->command;
      run_tool_here(state, talk, ToolStep::kConvert,
                    build_host_command(state, 0, command, directory, source), source, smf);
    }
    if (state.aborted) return;
    input.converted = true;
    input.smf_made = created && exists(state, smf);
  }
}

void convert_selection(AppState& state, UserTalk& talk) {
  state.aborted = false;
  convert_inputs(state, talk);
  // An abort keeps what was converted: the texts made so far are the user's from then on.
  if (state.aborted) forget_run_texts();
}

}  // namespace quon
