// The switch panel: the right half of the filer's screen, with the eight switches and the merged
// file's base name, and the program's title box below it.
//
//   int SwitchPanel(int mode, int column, int row, SwitchSet& switches,
//                   std::string& merged_name, int& item, bool& line_input_active);
//
// Mode 0 draws the panel with its top-left cell at (row, column) (the file list: column 42,
// row 2). Mode 1 hands it the keyboard (it must be on screen): Up and Down move over the items
// 0-7 (the switches) and 8 (the name field, reached only while `merger` is on), Space toggles a
// switch between on and off (a switch that is not available stays so), Left or Right give the
// keyboard back, Enter or Esc open the main menu. Row 25 is blank while the panel has the keyboard
// and is restored afterwards. The switches are edited on a copy that reaches `switches` when the
// visit ends; the name is edited in place. `item` (0-8) is the caller's, kept between visits so
// that a visit resumes where the last one ended. Other modes do nothing.
//
// Returns kPanelLeft when the user left with Left or Right (and always after mode 0), kPanelRun
// when the main menu answered run, kPanelQuit when the main menu's quit was taken: the screen is
// then cleared and the caller ends the program at once. `line_input_active` as for LineInput.
#pragma once

#include <string>

#include "base/switch_set.h"

namespace quon {

enum SwitchPanelAnswer : int {
  kPanelLeft = 0,
  kPanelRun = 1,
  kPanelQuit = 2,
};

// Item number of the merged name's field.
constexpr int kPanelNameItem = 8;

int SwitchPanel(int mode, int column, int row, SwitchSet& switches, std::string& merged_name,
                int& item, bool& line_input_active);

}  // namespace quon
