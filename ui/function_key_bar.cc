#include "ui/function_key_bar.h"

#include "base/message_catalogue.h"
#include "base/sjis.h"
#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"

namespace quon {

namespace {

// The coloured part of a label; the seventh cell of a slot is the gap to the next one. Five slots
// of 7 with a margin of 3 centre each group in its half of the row (columns 4 and 44).
constexpr int kLabelWidth = 6;
constexpr int kBarRow = kScreenRows;

constexpr const char* kCommandLabels[6] = {"",
                                           original_text("Logdsk "),
                                           original_text(" Tree  "),
                                           original_text("Filer  "),
                                           original_text("Editor "),
                                           original_text(" Mask  ")};
constexpr const char* kCommandKeys[6] = {"", "L", "T", "F", "E", "M"};

// A mask's label: its characters from the start until the label holds 6 bytes or more, so a
// double-byte character that starts at byte 6 makes it 7 bytes long.
std::string mask_label(std::string_view mask) {
  std::string label;
  size_t i = 0;
  while (i < mask.size() && label.size() < kLabelWidth) {
    size_t length =
        is_label_lead_byte(static_cast<uint8_t>(mask[i])) && i + 1 < mask.size() ? 2 : 1;
    label.append(mask.substr(i, length));
    i += length;
  }
  return label;
}

// Takes the mask into the history unless it is there already; `mask_key` points at its key.
void remember_mask(std::string_view mask, std::array<std::string, 11>& mask_slots,
                   std::array<std::string, 11>& trimmed_masks, int& mask_key) {
  for (int key = 6; key <= 10; ++key) {
    if (trimmed_masks[key] == mask) {
      mask_key = key;
      return;
    }
  }
  for (int key = 6; key <= 9; ++key) {
    mask_slots[key] = mask_slots[key + 1];
    trimmed_masks[key] = trimmed_masks[key + 1];
  }
  trimmed_masks[10] = std::string(mask);
  mask_slots[10] = mask_label(mask);
  mask_key = 10;
}

void define_keys_and_write_labels(std::array<std::string, 11>& mask_slots) {
  for (int key = 1; key <= 5; ++key) {
    DefineFunctionKey(key, kCommandKeys[key]);
    mask_slots[key] = ScreenText(kCommandLabels[key]);
  }
  for (int key = 6; key <= 10; ++key) {
    DefineFunctionKey(key, std::string(1, static_cast<char>(key + kMaskKeyCodeOffset)));
  }
  for (int key = 1; key <= 10; ++key) {
    mask_slots[key] =
        (mask_slots[key] + std::string(kLabelSlotWidth, ' ')).substr(0, kLabelSlotWidth);
  }
  // Each label at its own slot, so that a label ending in a lone lead byte cannot take the next
  // label's first byte as its second.
  SetTextColour(kTextBlack);
  for (int key = 1; key <= 10; ++key) {
    int first = key <= 5 ? kCommandLabelColumn : kMaskLabelColumn;
    MoveCursor(kBarRow, first + kLabelSlotWidth * ((key - 1) % 5));
    WriteText(mask_slots[key]);
  }
  SetTextColour(kTextWhite);
}

void paint_colours(int command_key, int mask_key) {
  for (int i = 0; i < 5; ++i) {
    int s = kLabelSlotWidth * i;
    FillAttributes(kBarRow, kCommandLabelColumn + s, kLabelWidth, 1, kReverseBit, kCyan);
    FillAttributes(kBarRow, kMaskLabelColumn + s, kLabelWidth, 1, kReverseBit, kWhite);
    // The seventh cell of a history slot is hidden: a long mask shows its first six bytes.
    FillAttributes(kBarRow, kMaskLabelColumn + s + kLabelWidth, 1, 1, kVisibleBit, kWhite);
  }
  if (command_key >= 1 && command_key <= 5) {
    FillAttributes(kBarRow, kCommandLabelColumn + kLabelSlotWidth * (command_key - 1), kLabelWidth,
                   1, kReverseBit, kYellow);
  }
  if (mask_key >= 6 && mask_key <= 10) {
    FillAttributes(kBarRow, kMaskLabelColumn + kLabelSlotWidth * (mask_key - 6), kLabelWidth, 1,
                   kReverseBit, kYellow);
  }
}

}  // namespace

void FunctionKeyBar(int level, int command_key, std::string_view mask,
                    std::array<std::string, 11>& mask_slots,
                    std::array<std::string, 11>& trimmed_masks, int& mask_key) {
  if (level == 0) remember_mask(mask, mask_slots, trimmed_masks, mask_key);
  if (level <= 1) define_keys_and_write_labels(mask_slots);
  paint_colours(command_key, mask_key);
}

}  // namespace quon
