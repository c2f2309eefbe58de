#include "core/quit_key.h"

#include <deque>
#include <string>

#include "core/app_state.h"
#include "core/program_end.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/screen_grid.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"
#include "ui/yes_no_selector.h"

namespace quon {

namespace {

constexpr int kStopTrap = 15;
constexpr int kTextColumn = 28;
constexpr int kTextRow = 10;
constexpr int kInnerWidth = 25;

void write_at(int row, const std::string& text) {
  MoveCursor(row, kTextColumn);
  WriteText(text);
}

}  // namespace

void arm_quit_key(AppState& state) {
  SetKeyTrapHandler(kStopTrap, quit_popup, &state);
  // No shift key pressed, and the key code of the Stop key.
  DefineKeyTrap(kStopTrap, std::string{'\0', static_cast<char>(kKeyStop)});
  EnableKeyTrap(kStopTrap);
}

void quit_popup(void* context) {
  const AppState* state = static_cast<const AppState*>(context);
  DisableKeyTrap(kStopTrap);
  const TextState cursor = the_screen().text;
  // Keys typed before Stop belong to the interrupted step, not to the question.
  std::deque<HostKey>& typed = the_screen().keyboard.typed;
  std::deque<HostKey> typed_before = std::move(typed);
  typed.clear();

  SaveArea saved;
  SaveRect(1, 1, kScreenColumns, kScreenRows, saved);
  FillAttributes(1, 1, kScreenColumns, kScreenRows, 0, kBlue);
  DrawFrame(0, kTextRow - 1, kTextColumn - 1, kInnerWidth, 4, kFrameTopLeft, kFrameTopRight,
            kFrameBottomLeft, kFrameBottomRight, kFrameHorizontal, kFrameVertical);
  // The lower compartment, drawn over the frame's last rows: its top is the separator.
  DrawFrame(1, kTextRow + 2, kTextColumn - 1, kInnerWidth, 1, kFrameTeeRight, kFrameTeeLeft,
            kFrameBottomLeft, kFrameBottomRight, kFrameHorizontal, kFrameVertical);
  SetCursor(false);
  write_at(kTextRow, "      quon " + (state != nullptr ? state->version_text : std::string()));
  write_at(kTextRow + 1, ScreenText(" SMF merging front end"));
  write_at(kTextRow + 3, ScreenText("   quit.  [y]es / [n]o"));
  FillAttributes(kTextRow - 1, kTextColumn - 1, kInnerWidth + 2, 6, 0, kCyan);

  int answer = ChooseYesNo(kTextColumn + 10, kTextRow + 3, 8, 0, 6, kCyan);
  if (answer == kAnswerYes) end_program(0);  // clears the screen; open files are closed on exit

  // The cursor as it was: a line input that owned it gets it back visible at its old place.
  bool visible = cursor.cursor_visible || (state != nullptr && state->line_input_active);
  SetCursor(visible, cursor.cursor_first_line, cursor.cursor_last_line);
  MoveCursor(cursor.cursor_row, cursor.cursor_column);
  RestoreRect(1, 1, kScreenColumns, kScreenRows, saved);
  typed_before.insert(typed_before.end(), typed.begin(), typed.end());
  typed = std::move(typed_before);
  EnableKeyTrap(kStopTrap);
}

}  // namespace quon
