/*
 * Runs the dialog on scripted keys and checks the answer it gives, the cells and colours it draws
 * and the screen it leaves behind. Keys have to be installed before the call, because the dialog
 * returns only on Enter or on an empty key. It has also put the old screen back by then, so the
 * drawing tests look at grid snapshots taken while it was still open. fill_screen supplies text
 * and colours that make dimming, cutting and restoring visible.
 */
#include "ui/overwrite_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/english_texts.h"
#include "tests/support/grid_text.h"
#include "tests/support/key_snapshots.h"
#include "tests/support/scripted_keys.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

using scripted_keys::idle;
using scripted_keys::special;
using scripted_keys::text;

const HostKey kEnter = text("\r");
const HostKey kUp = special(kKeyUp);
const HostKey kDown = special(kKeyDown);

// Runs the dialog once on the given keys. The answer goes in by value and comes back as the
// result, so no case sees what an earlier one left.
int ask(int answer_in, const std::vector<HostKey>& keys) {
  scripted_keys::install(keys);
  int answer = answer_in;
  ConfirmOverwrite("A.RCP", "A.MID", answer);
  return answer;
}

TEST(ConfirmOverwrite, ItemsGiveTheirAnswersAndTheCursorStartsOnTheLastThisFileChoice) {
  struct Case {
    const char* name;
    int answer_in;
    std::vector<HostKey> keys;
    int answer_out;
  };
  // Each case gives the answer passed in, the keys and the answer expected. In "H and P", -2
  // starts on item 2, two P move to item 4, H goes back to item 3, and Enter gives its value 1.
  const std::vector<Case> cases = {
      {"first call starts on item 1", 0, {kEnter}, -1},
      {"after skip-this it starts on item 2", -2, {kEnter}, -2},
      {"after overwrite-this on item 1", -1, {kEnter}, -1},
      {"up from item 1 is abort", 0, {kUp, kEnter}, 3},
      {"down from item 5 is item 1", 0, {kUp, kDown, kEnter}, -1},
      {"overwrite all", 0, {kDown, kDown, kEnter}, 1},
      {"skip all", 0, {kDown, kDown, kDown, kEnter}, 2},
      {"down four times is abort", -1, {kDown, kDown, kDown, kDown, kEnter}, 3},
      {"P moves down like the cursor key", 0, {text("P"), kEnter}, -2},
      {"H moves up like the cursor key", 0, {text("H"), kEnter}, 3},
      {"H and P", -2, {text("P"), text("P"), text("H"), kEnter}, 1},
      {"escape and other keys do nothing", 0, {text("\x1b"), text("y"), text("n"), kEnter}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ask(c.answer_in, c.keys), c.answer_out) << c.name;
    // An empty script shows that the dialog took the Enter too and did not leave before it.
    EXPECT_TRUE(scripted_keys::script().empty()) << c.name;
  }
}

// A screen with something under the box and beside it, a double-byte character cut by the box's
// left edge included, in several colours.
void fill_screen() {
  // Each row gets its own letter and a colour that changes from row to row, in columns 1-18 left
  // of the box, so a row put back in the wrong place would show.
  for (int row = 1; row <= 25; ++row) {
    MoveCursor(row, 1);
    SetTextColour(row % 8);
    WriteText(std::string(18, static_cast<char>('a' + row % 26)));
  }
  MoveCursor(8, 23);
  SetTextColour(kTextGreen);
  WriteText(sjis("漢字の列が箱の下に続く"));  // its first character lies on columns 23-24
  // A block below the box with flags as well as a colour: red is 65, and 65 XOR 12 gives 77,
  // reversed and underlined.
  FillAttributes(20, 40, 10, 2, 12, kRed);
  MoveCursor(24, 70);
  SetTextColour(kTextYellow);  // the dialog writes its texts in the caller's colour
}

TEST(ConfirmOverwrite, DrawsTheDimmedScreenTheBoxTheTextsAndTheHighlight) {
  // The dialog ignores "?" and "!"; they only name the moments whose grids are looked at below,
  // before and after the Down.
  key_snapshots::install({text("?"), idle(), kDown, idle(), text("!"), kEnter});
  fill_screen();
  int answer = 0;
  ConfirmOverwrite(sjis("曲.RCP"), "A.MID", answer);
  EXPECT_EQ(answer, -2);

  const ScreenGrid& grid = key_snapshots::when_typed("?").grid;
  // grid_text reads the live screen, so the snapshot takes its place for the length of the call
  // and the live grid is put back afterwards.
  auto row_text = [&](int row, int first, int last) {
    ScreenGrid now = the_screen().grid;
    the_screen().grid = grid;
    std::string t = grid_text(row, first, last);
    the_screen().grid = now;
    return t;
  };
  // The frame: rounded corners, rows 6-17, columns 24-56; the interior blanked.
  EXPECT_EQ(grid.at(6, 24).code, kFrameTopLeft);
  EXPECT_EQ(grid.at(6, 56).code, kFrameTopRight);
  EXPECT_EQ(grid.at(17, 24).code, kFrameBottomLeft);
  EXPECT_EQ(grid.at(17, 56).code, kFrameBottomRight);
  for (int c = 25; c <= 55; ++c) {
    EXPECT_EQ(grid.at(6, c).code, kFrameHorizontal);
    EXPECT_EQ(grid.at(17, c).code, kFrameHorizontal);
  }
  for (int r = 7; r <= 16; ++r) {
    EXPECT_EQ(grid.at(r, 24).code, kFrameVertical);
    EXPECT_EQ(grid.at(r, 56).code, kFrameVertical);
  }
  // No text is written on row 8, so blanks here show that the opaque frame cleared the characters
  // that lay under it.
  EXPECT_EQ(row_text(8, 25, 55), std::string(31, ' '));
  EXPECT_EQ(row_text(8, 23, 23), " ");  // the character the frame cut lost its left half

  const std::vector<std::pair<int, std::string>> texts = {
      {7, sjis(" ▼既に変換先ﾌｧｲﾙが存在します")},    {9, sjis("   変換元file : 曲.RCP")},
      {10, sjis("   変換先file : A.MID")},          {12, sjis(" [ 上書処理 上記ﾌｧｲﾙのみ対象 ]")},
      {13, sjis(" [ 処理パス 上記ﾌｧｲﾙのみ対象 ]")}, {14, sjis(" [ 上書処理 全てのﾌｧｲﾙを対象 ]")},
      {15, sjis(" [ 処理パス 全てのﾌｧｲﾙを対象 ]")}, {16, sjis(" [       中　 　　　止       ]")},
  };
  for (const auto& [row, expected] : texts) {
    // The length in bytes is also the width in cells, as a double-byte character takes two of
    // each. A text of 30 bytes therefore ends at column 54.
    EXPECT_EQ(row_text(row, 25, 24 + static_cast<int>(expected.size())), expected) << row;
  }
  // Row 12 is entry 3 of the list, hence row - 9. Equal lengths keep the brackets of all items in
  // columns 26 and 54, which the fixed highlight from 27 to 53 relies on.
  for (int row = 12; row <= 16; ++row) EXPECT_EQ(texts[row - 9].second.size(), 30u);

  // Colours: everything behind blue, the box cyan, the texts in the caller's yellow, the first
  // item's 27 cells inside its brackets white reversed.
  EXPECT_EQ(grid.at(1, 1).attribute, 33);
  // This cell was red, reversed and underlined before. Plain blue, 1 x 32 + 1 = 33, shows that
  // dimming replaces the whole attribute, flags included.
  EXPECT_EQ(grid.at(20, 40).attribute, 33);
  EXPECT_EQ(grid.at(18, 30).attribute, 33);
  EXPECT_EQ(grid.at(6, 24).attribute, 161);
  EXPECT_EQ(grid.at(17, 56).attribute, 161);
  EXPECT_EQ(grid.at(8, 30).attribute, 161);
  EXPECT_EQ(grid.at(7, 25).attribute, 193);
  EXPECT_EQ(grid.at(12, 26).attribute, 193);
  for (int c = 27; c <= 53; ++c) EXPECT_EQ(grid.at(12, c).attribute, 229) << c;
  EXPECT_EQ(grid.at(12, 54).attribute, 193);
  // The item texts end at column 54, so column 55 keeps the cyan of the box.
  EXPECT_EQ(grid.at(12, 55).attribute, 161);
  EXPECT_EQ(grid.at(13, 30).attribute, 193);

  // After Down: item 1 plain white, item 2 highlighted.
  const ScreenGrid& moved = key_snapshots::when_typed("!").grid;
  // A row that loses the highlight stays white, 225, and does not return to the yellow of its
  // text; 225 XOR 4 is the 229 of the highlighted row.
  for (int c = 27; c <= 53; ++c) {
    EXPECT_EQ(moved.at(12, c).attribute, 225) << c;
    EXPECT_EQ(moved.at(13, c).attribute, 229) << c;
  }
  EXPECT_EQ(moved.at(12, 26).attribute, 193);
}

// Runs the same keys over the same background twice, first with the original texts and then with
// the English ones, and keeps a grid of each. Texts may differ between the two, colours may not.
TEST(ConfirmOverwrite, InEnglishInTheOriginalsCellsAndColours) {
  ScreenGrid shown[2];
  for (bool in_english : {false, true}) {
    key_snapshots::install({kDown, idle(), text("?"), kEnter});
    // Filled only in the second pass and destroyed at its end, so the English texts do not outlive
    // the pass.
    std::optional<EnglishTexts> english;
    if (in_english) english.emplace();
    fill_screen();
    int answer = 0;
    ConfirmOverwrite("A.RCP", "A.MID", answer);
    EXPECT_EQ(answer, -2);
    shown[in_english] = key_snapshots::when_typed("?").grid;
  }
  // Makes the English snapshot the live grid, because grid_text reads from there.
  the_screen().grid = shown[1];
  const std::vector<std::pair<int, std::string>> texts = {
      {7, " \x81\xA5Target file already exists  "},  // the triangle is the original's
      {8, std::string(31, ' ')},
      {9, "   Source     : A.RCP          "},
      {10, "   Target     : A.MID          "},
      {12, " [ Overwrite  this file only ] "},
      {13, " [ Skip       this file only ] "},
      {14, " [ Overwrite  all files      ] "},
      {15, " [ Skip       all files      ] "},
      {16, " [            Abort          ] "},
  };
  // Compares all 31 inner columns, so characters left over to the right of a shorter translation
  // would show as well.
  for (const auto& [row, expected] : texts) EXPECT_EQ(grid_text(row, 25, 55), expected) << row;
  expect_same_colours(shown[0], shown[1], "the overwrite dialog");
}

// Compares the whole screen before and after the call, then the cursor and the text colour, which
// are no part of the grid.
TEST(ConfirmOverwrite, PutsTheScreenBackCellForCell) {
  key_snapshots::install({kDown, kDown, kUp, kEnter});
  fill_screen();
  // A full copy, not a reference: the dialog changes the live screen.
  const Screen before = the_screen();
  int answer = 0;
  ConfirmOverwrite("LONGNAME.MM2", "LONGNAME.MID", answer);
  EXPECT_EQ(answer, -2);
  for (int row = 1; row <= 25; ++row) {
    for (int c = 1; c <= 80; ++c) {
      const TextCell& was = before.grid.at(row, c);
      const TextCell& is = the_screen().grid.at(row, c);
      // The half is compared too, so the character that the left border cut at columns 23-24 must
      // come back as a proper pair.
      EXPECT_TRUE(was.code == is.code && was.attribute == is.attribute && was.half == is.half)
          << row << "," << c;
    }
  }
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 70);
  // The dialog colours cells through FillAttributes and never sets the text colour, so the yellow
  // of fill_screen is still in force.
  EXPECT_EQ(the_screen().text.text_attribute, 193);
}

}  // namespace
}  // namespace quon
