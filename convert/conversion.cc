#include "convert/conversion.h"

#include <initializer_list>
#include <string>

#include "convert/file_kinds.h"
#include "convert/tool_command.h"
#include "host/dos_machine.h"

namespace quon {

namespace {

bool is_foreign(std::string_view extension) {
  return extension_is_one_of(extension, {"RCP", "MCP", "SNG", "MM2", "MMC", "SEQ"});
}

const std::string& converter_template(const AppState& state, std::string_view extension) {
  if (extension_is_one_of(extension, {"RCP", "MCP"})) return state.tool_commands.rcp_command;
  if (extension == "SNG") return state.tool_commands.sng_command;
  return state.tool_commands.mm2_command;
}

// Names without a directory are the current directory's, where the tools run too.
bool exists(const AppState& state, const std::string& name) {
  return dos_file_exists(state.machine, name);
}

// A switched-on tool without a template has nothing to run; without a current directory on the
// host a tool would write somewhere the user never listed, so it does not run either.
void run(const AppState& state, UserTalk& talk, const std::string& command_line) {
  const std::string host_directory = dos_current_host_directory(state.machine);
  if (command_line.empty() || host_directory.empty()) return;
  talk.run_tool(command_line, host_directory);
}

// Before `target` is replaced: asks unless the run's answer already holds for every file, and
// tells whether the tool runs. An abort sets state.aborted.
bool may_replace(AppState& state, UserTalk& talk, std::string_view source, std::string_view target,
                 int& answer) {
  if (answer < 1) talk.confirm_overwrite(source, target, answer);
  if (answer == 3) {
    state.aborted = true;
    return false;
  }
  return answer != 2 && answer != -2;
}

}  // namespace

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

void compile_to_slg(AppState& state, UserTalk& talk, std::string_view directory,
                    std::string_view base_name, int position, int& answer) {
  const std::string smf = std::string(base_name) + "MID";
  const std::string text = std::string(base_name) + state.slg_extension;
  if (!exists(state, smf)) return;  // the converter made nothing: no text either
  const std::string command_line =
      build_host_command(state, 0, state.tool_commands.compile_command, directory, smf);
  if (!exists(state, text)) {
    run(state, talk, command_line);
    // A text this run made; the merge may delete it again.
    if (is_on(state.switches.merger)) {
      int& entry = state.selection.entries[position];
      if (entry > 0) entry = -entry;
    }
    return;
  }
  // The text was there before: the entry stays positive, so nothing deletes it later.
  if (may_replace(state, talk, smf, text, answer)) run(state, talk, command_line);
}

void convert_selection(AppState& state, UserTalk& talk) {
  state.aborted = false;
  int answer = 0;
  const std::string directory = conversion_directory(state);
  for (int i = 1; i <= state.selection.count && i <= kSelectionLimit; ++i) {
    talk.between_steps();
    std::string base_name, extension;
    listing_file_name(listing_line(state.list_text, state.selection.entries[i]), base_name,
                      extension);
    const std::string source = base_name + extension;
    const std::string smf = base_name + "MID";
    bool created = false;
    if (is_foreign(extension)) {
      created = !exists(state, smf);
      if (created || may_replace(state, talk, source, smf, answer)) {
        run(state, talk,
            build_host_command(state, 0, converter_template(state, extension), directory, source));
      }
      if (state.aborted) return;
    }
    if (is_on(state.switches.compiler) && (is_foreign(extension) || extension == "MID")) {
      compile_to_slg(state, talk, directory, base_name, i, answer);
      if (state.aborted) return;
    }
    // The SMF in between is this run's own; with the merge on it is not kept.
    if (is_on(state.switches.merger) && created && exists(state, smf)) {
      dos_delete_file(state.machine, smf);
    }
  }
}

}  // namespace quon
