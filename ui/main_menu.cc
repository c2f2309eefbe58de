#include "ui/main_menu.h"

#include <string>

#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"

namespace quon {

namespace {

constexpr int kTextColumn = 32;
constexpr int kFirstItemRow = 11;
constexpr int kInnerWidth = 18;
constexpr int kItemCount = 3;

// The saved rectangle is one column wider than the frame on each side.
constexpr int kSaveRow = kFirstItemRow - 1;
constexpr int kSaveColumn = kTextColumn - 2;
constexpr int kSaveWidth = kInnerWidth + 4;
constexpr int kSaveHeight = kItemCount + 2;

}  // namespace

int MainMenu() {
  SaveArea under;
  SaveRect(kSaveRow, kSaveColumn, kSaveWidth, kSaveHeight, under);
  DrawFrame(0, kFirstItemRow - 1, kTextColumn - 1, kInnerWidth, kItemCount, kFrameTopLeft,
            kFrameTopRight, kFrameBottomLeft, kFrameBottomRight, kFrameHorizontal, kFrameVertical);
  MoveCursor(kFirstItemRow - 1, kTextColumn + 6);
  WriteText(ScreenText("<menu>"));
  const std::string items[kItemCount] = {ScreenText(" [ 設 定  続 行 ] "),
                                         ScreenText(" [ 処 理  実 行 ] "),
                                         ScreenText(" [ 終　    　了 ] ")};
  for (int i = 0; i < kItemCount; ++i) {
    MoveCursor(kFirstItemRow + i, kTextColumn);
    WriteText(items[i]);
  }
  FillAttributes(kFirstItemRow - 1, kTextColumn - 1, kInnerWidth + 2, kItemCount + 2, 0, kYellow);

  int selection = 0;
  int answer = kMenuContinue;
  for (bool choosing = true; choosing;) {
    // The highlight covers the inside of the item's brackets.
    FillAttributes(kFirstItemRow + selection, kTextColumn + 2, 14, 1, kReverseBit, kYellow);
    std::string key = WaitKey();
    // Only the last byte counts, so the letters H and P move the selection like Up and Down. No
    // key at all (no keyboard) leaves as Esc does.
    uint8_t code = key.empty() ? uint8_t{kKeyEscape} : static_cast<uint8_t>(key.back());
    FillAttributes(kFirstItemRow + selection, kTextColumn + 2, 14, 1, 0, kYellow);
    switch (code) {
      case kKeyUp:
        selection = selection == 0 ? kItemCount - 1 : selection - 1;
        break;
      case kKeyDown:
        selection = (selection + 1) % kItemCount;
        break;
      case kKeyEnter:
        if (selection == 2) {
          // The program ends: the caller does that, on a cleared screen.
          ClearText();
          return kMenuQuit;
        }
        answer = selection == 1 ? kMenuRun : kMenuContinue;
        choosing = false;
        break;
      case kKeyEscape:
        answer = kMenuContinue;
        choosing = false;
        break;
      default:
        break;
    }
  }
  RestoreRect(kSaveRow, kSaveColumn, kSaveWidth, kSaveHeight, under);
  return answer;
}

}  // namespace quon
