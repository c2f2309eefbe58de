// The function-key bar on row 25: F1-F5 carry the filer's commands, F6-F10 the last five masks.
//
//   void FunctionKeyBar(int level, int command_key, std::string_view mask,
//                       std::array<std::string, 11>& mask_slots,
//                       std::array<std::string, 11>& trimmed_masks, int& mask_key);
//
// Levels:
//   0  takes `mask` into the history (trimmed_masks 6..10, F6 the oldest, F10 the newest; their
//      labels in mask_slots 6..10) and sets `mask_key` to the key that holds it; then level 1;
//   1  defines F1-F10 (F1-F5 type "L" "T" "F" "E" "M", F6-F10 the characters 38-42 "&'()*"),
//      writes the ten labels; then level 2;
//   2  only repaints the colours: cyan command labels, white history labels, the active command
//      (`command_key` 1-5, 0 none) and the mask in use (`mask_key` 6-10, 0 none) in yellow.
// The arrays are the AppState's mask_slots and trimmed_masks (slot 0 unused); `mask` is read at
// level 0 only.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quon {

// Column of the F1 label and of the F6 label, and the distance from one label to the next.
constexpr int kCommandLabelColumn = 4;
constexpr int kMaskLabelColumn = 44;
constexpr int kLabelSlotWidth = 7;

// What F6-F10 type: the key number plus this.
constexpr int kMaskKeyCodeOffset = 32;

void FunctionKeyBar(int level, int command_key, std::string_view mask,
                    std::array<std::string, 11>& mask_slots,
                    std::array<std::string, 11>& trimmed_masks, int& mask_key);

}  // namespace quon
