/*
 * Asks for a drive letter in a box over the current screen and turns the typed byte into a drive
 * number. The screen under the box is held in a local save area between opening and closing, so
 * each outcome must run on to the single close at the end. The caller's drive is written only
 * after the range check.
 */
#include "ui/drive_entry.h"

#include <string>

#include "base/sjis.h"
#include "ui/entry_box.h"
#include "ui/line_input.h"
#include "ui/screen_text.h"

namespace quon {

namespace {

// The box: rows 10-14, columns 30-50, its text from (11, 31).
constexpr EntryBox kBox = {11, 31, 19, 3};

// The field fills columns 32 to 48 of the box's last inner row, leaving one blank cell inside the
// frame on each side.
constexpr int kFieldColumn = 32;
constexpr int kFieldRow = 13;
constexpr int kFieldWidth = 17;

}  // namespace

int DriveEntry(int drive_count, int& drive, bool& line_input_active) {
  int result = 0;
  SaveArea under;
  // 64 is the code before 'A', so 17 drives give 81, 'Q'.
  OpenEntryBox(
      kBox,
      ScreenText(" drive [ A: - ") + std::string(1, static_cast<char>(drive_count + 64)) + ": ]",
      under);

  std::string typed;
  int last_key =
      LineInput(kFieldColumn, kFieldRow, kFieldWidth, false, kWhite, typed, line_input_active);
  std::string_view letter = trim_leading_blanks(typed);
  // Esc discards even a valid letter.
  if (last_key == kLineInputEscape || letter.empty()) {
    result = 1;
  } else {
    // Only the first byte counts: "A:\" or "ABC" choose A:.
    int byte = static_cast<uint8_t>(letter[0]);
    if (byte >= 'a' && byte <= 'z') byte -= 'a' - 'A';
    // 'c' became 67 above and gives 3; '@' gives 0 and is refused below.
    int chosen = byte - 64;
    if (chosen < 1 || chosen > drive_count) {
      result = 1;
    } else {
      drive = chosen;
    }
  }
  CloseEntryBox(kBox, under);
  return result;
}

}  // namespace quon
