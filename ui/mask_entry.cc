#include "ui/mask_entry.h"

#include <algorithm>
#include <string_view>

#include "base/sjis.h"
#include "ui/entry_box.h"
#include "ui/line_input.h"
#include "ui/screen_text.h"

namespace quon {

namespace {

// The box: rows 10-12, columns 28-52, its text from (11, 29). The field lies inside the brackets
// with one blank cell on each side.
constexpr EntryBox kBox = {11, 29, 23, 1};

constexpr int kFieldColumn = 37;
constexpr int kFieldWidth = 12;

// The DOS name's parts: at most 8 bytes before the first dot and 3 after it.
constexpr size_t kNameLength = 8;
constexpr size_t kExtensionLength = 3;
constexpr size_t kExtensionCounted = 12;

// A-Z and the full-width Latin capitals become small; the second byte of a double-byte character
// is never taken for a letter.
std::string lower_case(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(out[i]);
    if (is_text_lead_byte(b) && i + 1 < out.size()) {
      uint8_t second = static_cast<uint8_t>(out[i + 1]);
      if (b == 0x82 && second >= 0x60 && second <= 0x79)
        out[i + 1] = static_cast<char>(second + 0x21);
      ++i;
    } else if (b >= 'A' && b <= 'Z') {
      out[i] = static_cast<char>(b + ('a' - 'A'));
    }
  }
  return out;
}

bool has_mask_form(std::string_view text) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return text.size() <= kNameLength;
  if (dot == 0) return false;
  size_t extension = std::min(text.size() - dot - 1, kExtensionCounted);
  return dot <= kNameLength && extension <= kExtensionLength;
}

}  // namespace

int MaskEntry(std::string& mask, bool& line_input_active) {
  SaveArea under;
  OpenEntryBox(kBox, ScreenText(" mask [              ]"), under);

  std::string typed;
  int last_key =
      LineInput(kFieldColumn, kBox.row, kFieldWidth, false, kWhite, typed, line_input_active);
  std::string text = lower_case(trim_blanks(typed));
  if (last_key == kLineInputEscape || !has_mask_form(text)) text.clear();
  int result = 1;
  if (!text.empty() && text != mask) {
    mask = text;
    result = 0;
  }
  CloseEntryBox(kBox, under);
  return result;
}

}  // namespace quon
