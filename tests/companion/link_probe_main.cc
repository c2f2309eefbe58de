// link_probe: stands in for the full-screen system in the companion's tests. It uses the link
// exactly as the system does (restore on start, query_home on a fresh start, hand_over to end)
// and writes down what it saw, for the test to compare. Test code only.
//
// Environment: PROBE_DIR (where its files go), PROBE_MODE (cycle, home, exit, die, wait),
// PROBE_DRIVE_PATH (the current directory to save, "C:\SONGS\"), PROBE_TEMPLATE (the command
// template to hand over), PROBE_MARK (set: mark every file of that directory, last listed
// first), PROBE_EXIT (the status of a run that does not hand over).
//
// Files in PROBE_DIR: starts.txt (a line per start), home.txt (config_path and command word 0
// after query_home), env.txt (what the companion exported, the arguments), saved.txt (the state
// handed over), restored.txt (the state restored), marked.txt (host names in marking order).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "convert/tool_command.h"
#include "core/app_state.h"
#include "core/companion_link.h"
#include "core/program_end.h"

using namespace quon;

namespace {

std::string setting(const char* name, const char* otherwise = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? value : otherwise;
}

std::string probe_file(const char* name) {
  return setting("PROBE_DIR", ".") + "/" + name;
}

void write_file(const char* name, const std::string& text, const char* mode = "w") {
  std::FILE* file = std::fopen(probe_file(name).c_str(), mode);
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

std::string hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// Every value that travels, by its own name, so that a value lost or misplaced shows.
std::string dump(const AppState& state, const std::string& entry_name, int cursor_index,
                 int cursor_row) {
  std::string text;
  auto line = [&](const std::string& key, std::string_view value) {
    text += key + "=" + hex(value) + "\n";
  };
  auto number = [&](const std::string& key, long value) { line(key, std::to_string(value)); };
  for (int i = 0; i < kSwitchCount; ++i) {
    number("switch" + std::to_string(i), static_cast<int>(switch_at(state.switches, i)));
  }
  number("current_drive", state.current_drive);
  number("drive_count", state.drive_count);
  number("mask_index", state.mask_index);
  number("cursor_row", cursor_row);
  number("cursor_index", cursor_index);
  line("temp_dir", state.temp_dir);
  line("filer_command", state.filer_command);
  line("editor_command", state.editor_command);
  line("return_command", state.return_command);
  line("compile_command", state.tool_commands.compile_command);
  line("rcp_command", state.tool_commands.rcp_command);
  line("sng_command", state.tool_commands.sng_command);
  line("mm2_command", state.tool_commands.mm2_command);
  for (int i = 0; i < 10; ++i) line("command_word" + std::to_string(i), state.command_words[i]);
  if (state.current_drive >= 1 && state.current_drive <= 26) {
    line("drive_path", state.drive_paths[state.current_drive]);
  }
  line("file_mask", state.file_mask);
  for (int i = 1; i <= 10; ++i) line("mask_slot" + std::to_string(i), state.mask_slots[i]);
  for (int i = 6; i <= 10; ++i) line("trimmed_mask" + std::to_string(i), state.trimmed_masks[i]);
  line("entry_name", entry_name);
  line("merged_name", state.merged_name);
  return text;
}

std::string listing_line(const std::string& dos_name) {
  size_t dot = dos_name.find('.');
  std::string line = dos_name.substr(0, dot);
  line.resize(8, ' ');
  if (dot != std::string::npos) line += "." + dos_name.substr(dot + 1);
  line.resize(kListingLineLength, ' ');
  return line;
}

// What the companion exported to its system, and the command tail it passed.
std::string exported_environment(const std::string& tail) {
  return "QUON_HOME=" + setting("QUON_HOME") + "\n" + "QUON_BIN=" + setting("QUON_BIN") + "\n" +
         "QUON_COMPANION=" + setting("QUON_COMPANION") + "\n" +
         "QUON_VECTORS=" + setting("QUON_VECTORS") + "\n" + "tail=" + tail + "\n" +
         "QUON_WORK=" + setting("QUON_WORK") + "\n" +
         "work_is_directory=" + (access(setting("QUON_WORK").c_str(), W_OK) == 0 ? "yes" : "no") +
         "\n" + "EDITOR=" + setting("EDITOR") + "\n" + "SHELL=" + setting("SHELL") + "\n";
}

[[noreturn]] void fresh_start(AppState& state) {
  if (Outcome home = query_home(state); !home.ok()) end_with_message(home.message());
  write_file("home.txt",
             "config_path=" + state.config_path + "\nword0=" + state.command_words[0] + "\n");
  write_file("env.txt", exported_environment(state.command_tail));

  char cwd[4096];
  std::string error;
  start_dos_machine(state.machine, std::getenv("QUON_DRIVES"),
                    getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/", error);
  const int switches[] = {1, 2, 0, 1, 2, 1, 0, 2};
  for (int i = 0; i < kSwitchCount; ++i) {
    switch_at(state.switches, i) = static_cast<SwitchState>(switches[i]);
  }
  state.drive_count = state.machine.drive_count;
  state.current_drive = 3;
  std::string directory = setting("PROBE_DRIVE_PATH", "C:\\");
  state.drive_paths[3] = directory;
  state.drive_paths[4] = "D:\\NOT\\SAVED\\";  // not the current drive: does not travel
  state.mask_index = 7;
  state.temp_dir = sjis("C:\\一時\\");
  state.filer_command = "filer $p";
  state.editor_command = "vi $c";
  state.return_command = sjis("表示 $c");
  state.tool_commands = {"slgc $c", "rcpconv $c", "sngconv $c", sjis("変換 $c")};
  for (int i = 1; i <= 9; ++i) state.command_words[i] = sjis("語") + std::to_string(i);
  state.file_mask = "*.MID";
  for (int i = 1; i <= 10; ++i) state.mask_slots[i] = sjis("ｽﾛｯﾄ") + std::to_string(i);
  for (int i = 6; i <= 10; ++i) state.trimmed_masks[i] = "*." + std::to_string(i);
  state.merged_name = sjis("曲集");

  std::vector<DosEntry> entries;
  list_dos_directory(state.machine, directory, entries);
  std::string marked_names;
  for (const DosEntry& entry : entries) {
    if (entry.attributes & kDirectory) continue;
    state.list_text += listing_line(entry.dos_name);
    if (!setting("PROBE_MARK").empty()) {
      // Marked last-listed first, so that marking order is not listing order.
      for (int i = state.selection.count; i >= 1; --i) {
        state.selection.entries[i + 1] = state.selection.entries[i];
      }
      state.selection.entries[1] = static_cast<int>(state.list_text.size() / kListingLineLength);
      ++state.selection.count;
      marked_names = entry.host_name + "\n" + marked_names;
    }
  }
  write_file("marked.txt", marked_names);
  std::string entry_name = state.list_text.empty() ? "NONE" : state.list_text.substr(0, 12);
  std::string command = build_host_command(state, state.selection.count, setting("PROBE_TEMPLATE"),
                                           directory, entry_name);
  write_file("saved.txt", dump(state, entry_name, 2, 1));
  Outcome handed = hand_over(state, command, entry_name, 2, 1);
  if (!handed.ok()) end_with_message(handed.message());
  end_program(0);
}

}  // namespace

int main(int argc, char** argv) {
  write_file("starts.txt", std::to_string(getpid()) + "\n", "a");
  AppState state;
  for (int i = 1; i < argc; ++i) state.command_tail += std::string(i > 1 ? " " : "") + argv[i];
  std::string mode = setting("PROBE_MODE", "cycle");
  int status = std::atoi(setting("PROBE_EXIT", "0").c_str());
  if (mode != "cycle") write_file("env.txt", exported_environment(state.command_tail));
  if (mode == "home") {
    if (Outcome home = query_home(state); !home.ok()) end_with_message(home.message());
    write_file("home.txt",
               "config_path=" + state.config_path + "\nword0=" + state.command_words[0] + "\n");
    end_program(0);
  }
  if (mode == "exit") end_program(status);
  if (mode == "die") raise(SIGTERM);
  if (mode == "wait") {
    for (;;) pause();
  }

  std::string entry_name;
  int cursor_index = 0, cursor_row = 0;
  Outcome restored = restore(state, entry_name, cursor_index, cursor_row);
  if (!restored.ok()) end_with_message(restored.message());
  if (state.file_mask.empty()) fresh_start(state);
  write_file("restored.txt", dump(state, entry_name, cursor_index, cursor_row));
  end_program(status);
}
