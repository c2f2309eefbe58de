/*
 * Draws a modal box on the grid, runs a key loop over its items and hands the chosen item's value
 * back through the caller's reference. The cells and the cursor are saved before the first drawing
 * call and put back after the loop, which both ways of ending it pass through. Item n stands on
 * row 11 + n and answers with element n - 1 of kItemValues, so texts, rows and values must stay in
 * the same order.
 */
#include "ui/overwrite_dialog.h"

#include <array>
#include <cstdlib>
#include <string>

#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"

namespace quon {

namespace {

constexpr int kTextColumn = 25;
constexpr int kItemCount = 5;

// The answers of items 1 to 5.
constexpr std::array<int, kItemCount> kItemValues = {-1, -2, 1, 2, 3};

void write_at(int row, const std::string& text) {
  MoveCursor(row, kTextColumn);
  WriteText(text);
}

}  // namespace

void ConfirmOverwrite(std::string_view source, std::string_view target, int& answer) {
  // The absolute value turns an earlier this-file answer back into its item: -2 gives item 2,
  // whose value is -2 again.
  int item = answer == 0 ? 1 : std::abs(answer);
  if (item > kItemCount) item = 1;

  const int cursor_row = CursorRow();
  const int cursor_column = CursorColumn();
  SaveArea saved;
  SaveRect(1, 1, kScreenColumns, kScreenRows, saved);
  FillAttributes(1, 1, kScreenColumns, kScreenRows, 0, kBlue);  // dims what lies behind
  DrawFrame(0, 6, 24, 31, 10, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  // DrawFrame sets only codes, so the box needs its colour here: 33 x 12 is the inner 31 x 10 plus
  // the border.
  FillAttributes(6, 24, 33, 12, 0, kCyan);

  write_at(7, ScreenText(" ▼既に変換先ﾌｧｲﾙが存在します"));
  write_at(9, ScreenText("   変換元file : ") + std::string(source));
  write_at(10, ScreenText("   変換先file : ") + std::string(target));
  const std::array<std::string, kItemCount> items = {
      ScreenText(" [ 上書処理 上記ﾌｧｲﾙのみ対象 ]"), ScreenText(" [ 処理パス 上記ﾌｧｲﾙのみ対象 ]"),
      ScreenText(" [ 上書処理 全てのﾌｧｲﾙを対象 ]"), ScreenText(" [ 処理パス 全てのﾌｧｲﾙを対象 ]"),
      ScreenText(" [       中　 　　　止       ]")};
  for (int i = 0; i < kItemCount; ++i) write_at(12 + i, items[i]);

  for (;;) {
    FillAttributes(11 + item, 27, 27, 1, 4, kWhite);
    std::string key = WaitKey();
    // The highlight goes before item changes; afterwards the old row could no longer be found.
    FillAttributes(11 + item, 27, 27, 1, 0, kWhite);
    // Only the last byte counts, so H and P move like the cursor keys.
    uint8_t code = key.empty() ? 0 : static_cast<uint8_t>(key.back());
    if (code == kKeyUp) {
      item = item == 1 ? kItemCount : item - 1;
    } else if (code == kKeyDown) {
      item = item == kItemCount ? 1 : item + 1;
    } else if (code == 13) {
      answer = kItemValues[item - 1];
      break;
    } else if (key.empty()) {
      // No key can ever come: abort rather than wait for ever, so nothing is replaced.
      answer = 3;
      break;
    }
  }
  RestoreRect(1, 1, kScreenColumns, kScreenRows, saved);
  MoveCursor(cursor_row, cursor_column);
}

}  // namespace quon
