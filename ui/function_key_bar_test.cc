/*
 * Checks the function-key bar on row 25 at levels 0, 1 and 2: the cells it writes, their
 * attributes, the mask history and the keys it defines. Each run calls prepare_row first, so that
 * the row is full of known cells, and takes a new History, which the bar may change.
 * expect_colours then compares all 80 columns with expected_attribute, a second, independent
 * statement of the layout, so a cell painted by mistake fails just as a missing one does.
 */
#include "ui/function_key_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/grid_text.h"
#include "tests/support/scripted_keys.h"
#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

// Differs from each attribute expected of the bar (1, 165, 197, 224, 229), so an untouched cell
// cannot pass for a painted one.
constexpr uint8_t kBlueUnderneath = 33;

// The arrays are indexed by key number, F1 at 1 up to F10 at 10, hence eleven entries. A slot is
// the seven-byte label, while the trimmed mask keeps its full length: "abcdefgh" has the slot
// "abcdef ".
struct History {
  std::array<std::string, 11> mask_slots;
  std::array<std::string, 11> trimmed_masks;
  int mask_key = 10;
};

// The history of a fresh start, with "*.*" on F10 in use.
History starting_history() {
  History h;
  const char* masks[5] = {"*.mm2", "*.sng", "*.rcp", "*.mid", "*.*"};
  for (int key = 6; key <= 10; ++key) {
    h.trimmed_masks[key] = masks[key - 6];
    // Padding before the cut gives exactly seven bytes whatever the length: "*.*" grows to ten
    // bytes and is cut to three characters and four blanks.
    h.mask_slots[key] = (std::string(masks[key - 6]) + "       ").substr(0, 7);
  }
  return h;
}

// Row 25 holds blue x's before the bar is drawn, so what the bar leaves alone shows.
void prepare_row() {
  scripted_keys::install();
  MoveCursor(25, 1);
  WriteText(std::string(80, 'x'));
  FillAttributes(25, 1, 80, 1, 0, kBlue);
  MoveCursor(1, 1);
}

// The attribute the bar gives a column of row 25, with these labels in yellow.
uint8_t expected_attribute(int column, int command_key, int mask_key) {
  if (column >= 4 && column <= 38) {
    // Each label takes six cells and a gap: column 17 is 13 past the start, slot 1 and cell 6, the
    // gap after F2; column 18 begins F3.
    int slot = (column - 4) / 7, cell = (column - 4) % 7;
    if (cell == 6) return 1;  // the gap keeps the labels' black text attribute
    // Slots count from 0 and keys from 1, so a command_key of 0 marks no label.
    return slot + 1 == command_key ? 197 : 165;
  }
  if (column >= 44 && column <= 78) {
    int slot = (column - 44) / 7, cell = (column - 44) % 7;
    if (cell == 6) return 224;  // hidden
    return slot + 6 == mask_key ? 197 : 229;
  }
  return kBlueUnderneath;
}

void expect_colours(int command_key, int mask_key, const std::string& name) {
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(attribute_at(25, c), expected_attribute(c, command_key, mask_key))
        << name << ", column " << c;
  }
}

TEST(FunctionKeyBar, LevelOneWritesTheLabelsAndDefinesTheKeys) {
  prepare_row();
  History h = starting_history();
  // A colour other than white beforehand makes the later check for white text prove that the bar
  // set it.
  SetTextColour(kTextCyan);
  FunctionKeyBar(1, 0, "", h.mask_slots, h.trimmed_masks, h.mask_key);
  EXPECT_EQ(grid_text(25),
            "xxxLogdsk  Tree  Filer  Editor  Mask  xxxxx*.mm2  *.sng  *.rcp  *.mid  *.*    xx");
  expect_colours(0, 10, "starting history");
  EXPECT_EQ(the_screen().text.text_attribute, kWhiteVisible);  // white text afterwards
  EXPECT_EQ(h.mask_slots[1], "Logdsk ");
  EXPECT_EQ(h.mask_slots[5], " Mask  ");

  // Each key then types its command letter or the mask key's character.
  scripted_keys::add({scripted_keys::function(1), scripted_keys::function(2),
                      scripted_keys::function(3), scripted_keys::function(4),
                      scripted_keys::function(5), scripted_keys::function(6),
                      scripted_keys::function(7), scripted_keys::function(8),
                      scripted_keys::function(9), scripted_keys::function(10)});
  // ReadKey skips a function key that has no definition, so one left undefined would make this
  // string shorter. F6 to F10 type the codes 38 to 42, which is 32 plus the key number.
  std::string typed;
  for (int i = 0; i < 10; ++i) typed += ReadKey();
  EXPECT_EQ(typed, "LTFEM&'()*");
}

TEST(FunctionKeyBar, LevelZeroTakesAMaskIntoTheHistory) {
  struct Case {
    const char* name;
    const char* mask;  // UTF-8
    int mask_key;
    const char* labels;              // row 25, columns 44-78
    std::vector<std::string> masks;  // trimmed_masks 6..10
  };
  const std::vector<Case> cases = {
      {"a remembered mask only moves the mark",
       "*.rcp",
       8,
       "*.mm2  *.sng  *.rcp  *.mid  *.*    ",
       {"*.mm2", "*.sng", "*.rcp", "*.mid", "*.*"}},
      {"the oldest one too",
       "*.mm2",
       6,
       "*.mm2  *.sng  *.rcp  *.mid  *.*    ",
       {"*.mm2", "*.sng", "*.rcp", "*.mid", "*.*"}},
      {"a new mask shifts the history and the oldest goes",
       "*.lzh",
       10,
       "*.sng  *.rcp  *.mid  *.*    *.lzh  ",
       {"*.sng", "*.rcp", "*.mid", "*.*", "*.lzh"}},
      {"letter case counts",
       "*.MID",
       10,
       "*.sng  *.rcp  *.mid  *.*    *.MID  ",
       {"*.sng", "*.rcp", "*.mid", "*.*", "*.MID"}},
      {"eight bytes show six and a hidden seventh cell",
       "abcdefgh",
       10,
       "*.sng  *.rcp  *.mid  *.*    abcdef ",
       {"*.sng", "*.rcp", "*.mid", "*.*", "abcdefgh"}},
      {"a double-byte character starting at byte 6 makes the label 7 bytes",
       "abcdeあい",
       10,
       "*.sng  *.rcp  *.mid  *.*    abcdeあ",
       {"*.sng", "*.rcp", "*.mid", "*.*", "abcdeあい"}},
      {"one starting at byte 7 is left out",
       "abcdefあ",
       10,
       "*.sng  *.rcp  *.mid  *.*    abcdef ",
       {"*.sng", "*.rcp", "*.mid", "*.*", "abcdefあ"}},
      {"double-byte characters only",
       "あいうえ.mid",
       10,
       "*.sng  *.rcp  *.mid  *.*    あいう ",
       {"*.sng", "*.rcp", "*.mid", "*.*", "あいうえ.mid"}},
  };
  for (const Case& c : cases) {
    prepare_row();
    // A new history for each case, or the masks shifted in by one would change what the next
    // expects.
    History h = starting_history();
    FunctionKeyBar(0, 0, sjis(c.mask), h.mask_slots, h.trimmed_masks, h.mask_key);
    EXPECT_EQ(h.mask_key, c.mask_key) << c.name;
    EXPECT_EQ(grid_text(25, 44, 78), sjis(c.labels)) << c.name;
    for (int key = 6; key <= 10; ++key) {
      EXPECT_EQ(h.trimmed_masks[key], sjis(c.masks[key - 6].c_str())) << c.name << " F" << key;
      // The stored slot must equal the seven cells on the screen, hidden one included; for F8
      // these are columns 58 to 64.
      EXPECT_EQ(h.mask_slots[key], grid_text(25, 44 + 7 * (key - 6), 50 + 7 * (key - 6)))
          << c.name << " F" << key;
    }
    expect_colours(0, c.mask_key, c.name);
  }
}

TEST(FunctionKeyBar, LevelTwoOnlyRepaintsTheColours) {
  struct Case {
    // A 0 stands for no marked key in that half; 5/8 marks columns 32-37 and 58-63.
    int command_key;
    int mask_key;
  } cases[] = {{0, 0}, {1, 0}, {5, 8}, {0, 10}, {3, 6}};
  for (const Case& c : cases) {
    prepare_row();
    History h = starting_history();
    h.mask_key = c.mask_key;
    FunctionKeyBar(2, c.command_key, "ignored", h.mask_slots, h.trimmed_masks, h.mask_key);
    std::string name = std::to_string(c.command_key) + "/" + std::to_string(c.mask_key);
    EXPECT_EQ(grid_text(25), std::string(80, 'x')) << name;
    EXPECT_EQ(h.mask_key, c.mask_key) << name;
    EXPECT_EQ(h.trimmed_masks[10], "*.*") << name;
    for (int c2 = 1; c2 <= 80; ++c2) {
      uint8_t expected = expected_attribute(c2, c.command_key, c.mask_key);
      // The value 1 is expected only in those gaps, where it comes from writing the labels; this
      // level writes no text, so the blue stays.
      if (expected == 1) expected = kBlueUnderneath;  // the gaps of F1-F5 are not painted
      EXPECT_EQ(attribute_at(25, c2), expected) << name << ", column " << c2;
    }
  }
}

}  // namespace

}  // namespace quon
