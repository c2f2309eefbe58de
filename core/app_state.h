// AppState: the one program-wide record of the values that the parts of the system share.
//
// Texts are Shift-JIS byte strings; integers are 16-bit as they travel to the companion. Arrays
// that the system numbers from 1 (drives, mask slots, selection entries) keep an unused slot 0 so
// that the numbers read the same in the code as on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/dos_machine.h"

// Stage and sound-module switches, in the order they travel: each 0 (not available), 1 (on) or
// 2 (off); only 1 enables.
struct SwitchSet {
  int16_t merger = 0;    // SLG text to SMF
  int16_t compiler = 0;  // SMF to SLG text
  int16_t rcp = 0;       // RCP-group converter
  int16_t sng = 0;       // SNG converter
  int16_t mm2 = 0;       // MM2-group converter
  int16_t gs = 0;        // sound-module families
  int16_t gm = 0;
  int16_t cm = 0;
};
constexpr int kSwitchCount = 8;
// The switches by their travelling order 0..7.
int16_t& switch_at(SwitchSet& switches, int index);
int16_t switch_at(const SwitchSet& switches, int index);

// The command templates of the external tools, from the sections "@mid", "@rcp", "@sng" and
// "@mm2"; the compiler's program is also the merger.
struct ToolCommands {
  std::string compile_command;
  std::string rcp_command;
  std::string sng_command;
  std::string mm2_command;
};

constexpr int kSelectionLimit = 750;

// Marked files: entries 1..count are 1-based listing indices in marking order. An entry made
// negative marks a file whose SLG text this run created.
struct SelectionList {
  int16_t count = 0;
  std::array<int16_t, kSelectionLimit + 1> entries{};
};

constexpr int kListingLineLength = 37;

struct AppState {
  std::string version_text = "ver.2.10b";
  std::string companion_tag = "quon001";
  std::string config_path = "quon.cfg";
  std::string slg_extension = "SLG";
  std::string merged_name = "SMFmerge";
  std::array<std::string, 10> command_words;  // 0: the companion program; 1..9: command line
  std::array<std::string, 27> drive_paths;    // 1..26: "A:\" ... with a trailing backslash
  int16_t current_drive = 0;                  // 1 = A
  int16_t drive_count = 0;
  std::string file_mask;                      // empty: no working state exists yet
  std::array<std::string, 11> mask_slots;     // 1..10: labels of F1..F10
  std::array<std::string, 11> trimmed_masks;  // 6..10: the remembered masks
  int16_t mask_index = 10;
  std::string list_text;  // one 37-character listing line per entry
  SelectionList selection;
  int16_t max_handover = 200;
  SwitchSet switches;
  ToolCommands tool_commands;
  std::string temp_dir;
  std::string filer_command;
  std::string editor_command;
  std::string return_command;
  int16_t line_input_active = 0;
  int16_t started = 0;
  int16_t aborted = 0;

  // The host side of the machine: the command tail as the program was given it, and the drives,
  // directories and files as the DOS view shows them.
  std::string command_tail;
  DosMachine machine;
};
