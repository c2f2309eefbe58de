// AppState: the one program-wide record of the values that the parts of the system share.
//
// Texts are Shift-JIS byte strings; numbers are plain ints here and become 16-bit words only where
// the blocks travel to the companion (core/companion_link.cc). Arrays
// that the system numbers from 1 (drives, mask slots, selection entries) keep an unused slot 0 so
// that the numbers read the same in the code as on the screen.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/companion_wire.h"
#include "base/switch_set.h"  // SwitchState, SwitchSet: part of the record
#include "core/engine_input.h"
#include "host/dos_machine.h"

namespace quon {

// The command templates of the external tools, from the sections "@mid", "@rcp", "@sng" and
// "@mm2"; the compiler's program is also the merger.
struct ToolCommands {
  std::string compile_command;
  std::string rcp_command;
  std::string sng_command;
  std::string mm2_command;
};

constexpr int kSelectionLimit = 750;

// Marked files: entries 1..count are 1-based listing indices in marking order.
struct SelectionList {
  int count = 0;
  std::array<int, kSelectionLimit + 1> entries{};
};

struct AppState {
  std::string version_text = "ver.2.10b";
  std::string companion_tag = kCompanionTag;
  std::string config_path = "quon.cfg";
  std::string slg_extension = "SLG";
  std::string merged_name = "SMFmerge";
  std::array<std::string, 10> command_words;  // 0: the companion program; 1..9: command line
  std::array<std::string, 27> drive_paths;    // 1..26: "A:\" ... with a trailing backslash
  int current_drive = 0;                      // 1 = A
  int drive_count = 0;
  std::string file_mask;                      // empty: no working state exists yet
  std::array<std::string, 11> mask_slots;     // 1..10: labels of F1..F10
  std::array<std::string, 11> trimmed_masks;  // 6..10: the remembered masks
  int mask_index = 10;
  std::string list_text;  // one 37-character listing line per entry
  SelectionList selection;
  // What the conversion and the merge work on: the marked files the file list handed on.
  std::vector<EngineInput> inputs;
  int max_handover = 200;
  SwitchSet switches;
  ToolCommands tool_commands;
  std::string temp_dir;
  std::string filer_command;
  std::string editor_command;
  std::string return_command;
  bool line_input_active = false;  // a line input field owns the visible cursor
  bool started = false;            // the main loop has completed its first pass
  bool aborted = false;            // the conversion was aborted, or the merge did not go on

  // The host side of the machine: the command tail as the program was given it, and the drives,
  // directories and files as the DOS view shows them.
  std::string command_tail;
  DosMachine machine;
};

}  // namespace quon
