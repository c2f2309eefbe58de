// The line input field: the one place where the user types text (the drive letter, the file mask,
// the merged file's name).
//
//   int LineInput(int column, int row, int width, bool up_down_ends, int colour,
//                 std::string& text, bool& line_input_active);
//
// Edits `text` (Shift-JIS) in a field of `width` cells from (row, column) and returns the code of
// the key that ended the editing: 13 Enter, 27 Esc, and 72 Up or 80 Down when `up_down_ends`.
// The edited text is handed back whichever key ended it; callers that treat Esc as cancel drop it.
// The field is shown in reverse video of `colour` (a native colour number) and keeps that look
// after the call. Insert (the starting mode, underline cursor) and overwrite (block cursor) are
// switched with Insert; Shift with Left or Right jumps to the start or the end.
//
// `line_input_active` is true while the field owns the visible cursor, so that whoever interrupts
// the field (the quit pop-up) knows to show the cursor again when it gives the screen back.
#pragma once

#include <string>

#include "ui/screen.h"

namespace quon {

// Keys that end a line input, as LineInput returns them.
enum LineInputEnd : int {
  kLineInputEnter = kKeyEnter,
  kLineInputEscape = kKeyEscape,
  kLineInputUp = kKeyUp,
  kLineInputDown = kKeyDown,
};

int LineInput(int column, int row, int width, bool up_down_ends, int colour, std::string& text,
              bool& line_input_active);

}  // namespace quon
