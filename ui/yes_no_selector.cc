#include "ui/yes_no_selector.h"

#include <string>

#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

constexpr int kHighlightWidth = 5;  // "[y]es" or "[n]o" and the blank after it

// The answers are looked up in these texts; a match at the first position (a blank) does not
// count. 0xDD and 0xD0 are the half-width katakana ﾝ and ﾐ.
constexpr std::string_view kYesKeys = " yY\xDD";
constexpr std::string_view kNoKeys = " nN\xD0";

bool matches_after_first(std::string_view keys, const std::string& key) {
  size_t at = keys.find(key);
  return at != std::string_view::npos && at > 0;
}

}  // namespace

int ChooseYesNo(int column, int row, int spacing, int normal_flags, int highlight_flags,
                int colour) {
  int index = 0;
  for (;;) {
    FillAttributes(row, column, spacing + kHighlightWidth, 1, normal_flags, colour);
    FillAttributes(row, column + index * spacing, kHighlightWidth, 1, highlight_flags, colour);
    std::string key = WaitKey();
    // No key can ever come (no keyboard at all): leave as Esc would rather than wait for ever.
    if (key.empty()) return kAnswerEscape;
    uint8_t code = static_cast<uint8_t>(key.back());
    if (code == kKeyEnter) return index + 1;
    if (code == kKeyEscape) return kAnswerEscape;
    if (code == kKeyLeft || code == kKeyRight) {
      index = (index + 1) % 2;
      continue;
    }
    if (matches_after_first(kYesKeys, key)) return kAnswerYes;
    if (matches_after_first(kNoKeys, key)) return kAnswerNo;
  }
}

int AskYesNo(int row, int offset, std::string_view question) {
  int column = CentredColumn(kScreenColumns, static_cast<int>(question.size()));
  MoveCursor(row, column);
  WriteText(question);
  FillAttributes(row, 1, kScreenColumns, 1, 8, kCyan);
  return ChooseYesNo(column + offset, row, 8, 8, 12, kCyan);
}

}  // namespace quon
