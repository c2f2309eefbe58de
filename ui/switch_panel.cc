/*
 * Draws a panel of switches with a file name and a title box below, and lets the keyboard change
 * it. Drawing and editing are separate modes of one call: editing redraws only the cells that
 * change, so the panel must already stand at the same column and row. The switches are edited in a
 * copy that replaces the caller's set on leaving, except when the main menu answers quit. The name
 * has no such copy and goes to LineInput directly. Both modes take a switch's row from switch_row,
 * which keeps label, value and highlight on one line.
 */
#include "ui/switch_panel.h"

#include <string>

#include "base/message_catalogue.h"
#include "base/sjis.h"
#include "ui/keyboard.h"
#include "ui/line_input.h"
#include "ui/main_menu.h"
#include "ui/screen_grid.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"

namespace quon {

namespace {

constexpr int kInnerWidth = 37;
constexpr int kNameWidth = 8;
constexpr int kBarRow = kScreenRows;

// The switches' labels in the order of the set; each is followed by the value and " ]".
constexpr const char* kLabels[kSwitchCount] = {original_text("Σslg -> mid  merger    sw : [ "),
                                               original_text("  mid -> slg  compiler  sw : [ "),
                                               original_text("  rcp -> mid  converter sw : [ "),
                                               original_text("  sng -> mid  converter sw : [ "),
                                               original_text("  mm2 -> mid  converter sw : [ "),
                                               original_text(" GS sound module selection : [ "),
                                               original_text(" GM sound module selection : [ "),
                                               original_text(" CM sound module selection : [ ")};

// Not available and off both show "off".
std::string value_text(SwitchState value) {
  // Both texts are three cells wide, so one overwrites the other completely and the bracket after
  // them stays in place.
  return value == SwitchState::kOn ? ScreenText(" on") : ScreenText("off");
}

// The row of a switch: the stages on the rows below the top border, the sound modules after
// the separator.
int switch_row(int row, int item) {
  // Items 0 to 4 take row + 1 to row + 5. From item 5 on one more row is added, so item 5 lands on
  // row + 7 and leaves row + 6 to the separator.
  return row + item + 1 + (item >= 5 ? 1 : 0);
}

void frame(int transparent, int row, int column, int inner_height, int top_left, int top_right) {
  DrawFrame(transparent, row, column, kInnerWidth, inner_height, top_left, top_right,
            kFrameBottomLeft, kFrameBottomRight, kFrameHorizontal, kFrameVertical);
}

void draw(int column, int row, const SwitchSet& switches, const std::string& merged_name) {
  // The outer frame has to come first: it is opaque and would blank the dividing line at row + 12.
  // The second frame is transparent and shares the bottom border at row + 14.
  frame(0, row, column, 13, kFrameTopLeft, kFrameTopRight);
  // A bottom compartment inside the main frame, for the keys' help.
  frame(1, row + 12, column, 1, kFrameTeeRight, kFrameTeeLeft);
  MoveCursor(row, column + 3);
  WriteText(ScreenText("<switch>"));
  MoveCursor(row + 13, column + 2);
  WriteText(ScreenText("←file selection ↑on/off = [space]"));
  // Colours the 39 x 15 cells of the frame after the title and the help, which so lose the colour
  // they were written in. The labels are written later and keep the current text colour.
  FillAttributes(row, column, kInnerWidth + 2, 15, 0, kCyan);
  for (int item = 0; item < kSwitchCount; ++item) {
    MoveCursor(switch_row(row, item), column + 1);
    WriteText(ScreenText(kLabels[item]));
    WriteText(value_text(switch_at(switches, item)));
    WriteText(" ]");
  }
  const std::string separator = sjis(" ……………………………………………･");
  for (int separator_row : {row + 6, row + 10}) {
    MoveCursor(separator_row, column + 1);
    WriteText(separator);
  }
  // Cuts or pads a copy to exactly eight cells, so the closing bracket does not move and a shorter
  // name leaves nothing of a longer one. The caller's name is untouched.
  std::string name = merged_name.substr(0, kNameWidth);
  name.resize(kNameWidth, ' ');
  MoveCursor(row + 11, column + 2);
  WriteText(ScreenText("mergence filename -> : [ ") + name + " ]");
  // Nine rows hold the eight switches and the separator between them. The values start at column +
  // 32, one cell inside this strip.
  FillAttributes(row + 1, column + 31, 5, 9, 0, kYellow);
  FillAttributes(row + 11, column + 27, kNameWidth, 1, 0, kYellow);

  // The program's title box below.
  frame(0, row + 16, column, 5, kFrameTopLeft, kFrameTopRight);
  MoveCursor(row + 18, column + 11);
  WriteText(ScreenText("SMF merger : quon"));
  FillAttributes(row + 16, column, kInnerWidth + 2, 7, 0, kCyan);
  // The reversed area starts one cell inside the border and is two narrower than the interior,
  // which leaves a plain column on either side.
  FillAttributes(row + 17, column + 2, kInnerWidth - 2, 5, kReverseBit, kCyan);
}

// Each pass gets one key code, from WaitKey on a switch or from LineInput on the name, and one
// switch statement handles both. item is the caller's variable, so the next visit starts where
// this one ended.
int edit(int column, int row, SwitchSet& switches, std::string& merged_name, int& item,
         bool& line_input_active) {
  int answer = kPanelLeft;
  // The function-key bar gives way while the panel has the keyboard.
  SaveArea bar;
  SaveRect(kBarRow, 1, kScreenColumns, 1, bar);
  MoveCursor(kBarRow, 1);
  WriteSpaces(79);
  SwitchSet copy = switches;
  // An item out of range starts on the first switch, before it is used to find a row or a label.
  if (item < 0 || item > kPanelNameItem) item = 0;

  for (bool visiting = true; visiting;) {
    int code = 0;
    if (item < kSwitchCount) {
      int line = switch_row(row, item);
      // The underline marks the current switch: yellow is 193, and 193 XOR 8 gives 201. It is
      // taken off as soon as a key has come, before item can change.
      FillAttributes(line, column + 31, 4, 1, kUnderlineBit, kYellow);
      std::string key = WaitKey();
      // Only the last byte counts, so H, K, M and P act like Up, Left, Right and Down. No key at
      // all (no keyboard) leaves as Left would.
      code = key.empty() ? int{kKeyLeft} : static_cast<uint8_t>(key.back());
      FillAttributes(line, column + 31, 5, 1, 0, kYellow);
    } else {
      code = LineInput(column + 27, row + 11, kNameWidth, true, kYellow, merged_name,
                       line_input_active);
      FillAttributes(row + 11, column + 27, kNameWidth, 1, 0, kYellow);
    }
    // Read from the copy in every pass, so turning the merger on or off decides at once whether
    // the next move can reach the name. With the merger off, Up from the first switch goes to the
    // last and Down from the last to the first.
    const bool merger_on = is_on(copy.merger);
    switch (code) {
      case kKeyUp:
        if (item > 0) {
          --item;
        } else {
          item = merger_on ? kPanelNameItem : kSwitchCount - 1;
        }
        break;
      case kKeyDown:
        if (item < kSwitchCount - 1) {
          ++item;
        } else if (item == kSwitchCount - 1) {
          item = merger_on ? kPanelNameItem : 0;
        } else {
          item = 0;
        }
        break;
      case kKeyLeft:
      case kKeyRight:
        visiting = false;
        break;
      case ' ':
        if (item < kSwitchCount) {
          // A reference into the copy. A value that is neither on nor off passes both tests
          // unchanged, so the space key cannot turn on a switch that is not available.
          SwitchState& value = switch_at(copy, item);
          if (value == SwitchState::kOn) {
            value = SwitchState::kOff;
          } else if (value == SwitchState::kOff) {
            value = SwitchState::kOn;
          }
          // The value is written in the current text colour; the next pass colours these cells
          // again before it waits for a key.
          MoveCursor(switch_row(row, item), column + 32);
          WriteText(value_text(value));
        }
        break;
      case kKeyEnter:
      case kKeyEscape:
        // Any answer but run and quit goes back to the loop with the same item and the edited copy
        // intact.
        switch (MainMenu()) {
          case kMenuRun:
            answer = kPanelRun;
            visiting = false;
            break;
          case kMenuQuit:
            // Returns past the two steps after the loop: the caller's switches keep their old
            // values and the bar is not put back.
            return kPanelQuit;  // the screen is cleared; the caller ends the program
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  // Left, Right and run all arrive here, so each of them keeps the changes; there is no way to
  // leave the panel and drop them.
  switches = copy;
  RestoreRect(kBarRow, 1, kScreenColumns, 1, bar);
  return answer;
}

}  // namespace

// Mode 0 only draws and mode 1 only edits. Any other mode does nothing and answers as if the panel
// had been left.
int SwitchPanel(int mode, int column, int row, SwitchSet& switches, std::string& merged_name,
                int& item, bool& line_input_active) {
  if (mode == 0) {
    draw(column, row, switches, merged_name);
    return kPanelLeft;
  }
  if (mode == 1) return edit(column, row, switches, merged_name, item, line_input_active);
  return kPanelLeft;
}

}  // namespace quon
