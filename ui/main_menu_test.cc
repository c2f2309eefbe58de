/*
 * Runs MainMenu over a filled screen with scripted keys and checks its answers, its look and what
 * it leaves behind. The start helper installs the keys and then paints the background, so a test
 * copies the grid after it returns and before the menu draws. Answers and restored cells are
 * checked on the live screen once the menu has closed, the look on grids captured while it was
 * open. Those captures are copied into the_screen().grid first, because grid_text is given cell
 * positions but no grid.
 */
#include "ui/main_menu.h"

#include <gtest/gtest.h>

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

using scripted_keys::special;
using scripted_keys::text;

const HostKey kEnter = text("\r");
const HostKey kEsc = text("\x1b");
const HostKey kUp = special(kKeyUp);
const HostKey kDown = special(kKeyDown);

// A screen under the menu that shows any cell it fails to give back: rows of double-byte
// characters from column 2, so the ones in columns 30-31 and 50-51 are cut by the frame, in a
// colour per row.
void fill_screen() {
  for (int r = 1; r <= 25; ++r) {
    MoveCursor(r, 1);
    SetTextColour(r % 8);
    WriteText("|");
    std::string row;
    // Neighbouring characters differ, so a cell given back one character off its place shows up in
    // the comparison.
    for (int i = 0; i < 39; ++i) row += sjis(i % 2 == 0 ? "あ" : "ア");
    WriteText(row);
  }
  MoveCursor(1, 1);
  SetTextColour(kTextWhite);
}

void start(const std::vector<HostKey>& keys) {
  key_snapshots::install(keys);
  fill_screen();
}

TEST(MainMenu, AnswersByItemAndKey) {
  struct Case {
    const char* name;
    std::vector<HostKey> keys;
    int answer;
  };
  // The selection starts at 0 and wraps both ways: Up twice goes 0, 2, 1 and Enter answers
  // kMenuRun, while Down three times goes 0, 1, 2, 0 and answers kMenuContinue. H and P work
  // because their byte values, 72 and 80, are the codes of Up and Down.
  const std::vector<Case> cases = {
      {"esc", {kEsc}, kMenuContinue},
      {"enter on the first item", {kEnter}, kMenuContinue},
      {"down to the second: run", {kDown, kEnter}, kMenuRun},
      {"P moves like Down", {text("P"), kEnter}, kMenuRun},
      {"up on the first selects the third", {kUp, kEnter}, kMenuQuit},
      {"H moves like Up", {text("H"), kEnter}, kMenuQuit},
      {"down on the third selects the first", {kDown, kDown, kDown, kEnter}, kMenuContinue},
      {"up twice", {kUp, kUp, kEnter}, kMenuRun},
      {"esc on the second item", {kDown, kEsc}, kMenuContinue},
      {"other keys do nothing", {text("x"), text(" "), special(kKeyRight), kEnter}, kMenuContinue},
  };
  for (const Case& c : cases) {
    start(c.keys);
    const ScreenGrid before = the_screen().grid;
    EXPECT_EQ(MainMenu(), c.answer) << c.name;
    EXPECT_TRUE(scripted_keys::script().empty()) << c.name << ": answered before its last key";
    // Quit returns before RestoreRect runs, so the saved cells are not put back and this answer
    // needs its own check.
    if (c.answer == kMenuQuit) {
      // Quit leaves a cleared screen to the caller, which ends the program.
      for (int r = 1; r <= 25; ++r) EXPECT_EQ(grid_text(r), std::string(80, ' ')) << c.name;
    } else {
      // The screen under the menu comes back cell for cell, cut characters included.
      for (int r = 1; r <= 25; ++r) {
        for (int col = 1; col <= 80; ++col) {
          const TextCell& now = the_screen().grid.at(r, col);
          const TextCell& was = before.at(r, col);
          EXPECT_TRUE(now.code == was.code && now.attribute == was.attribute &&
                      now.half == was.half)
              << c.name << " at " << r << "," << col;
        }
      }
    }
  }
}

TEST(MainMenu, DrawsAYellowFrameAndHighlightsTheItem) {
  // ReadKey first queues every key the host has ready. The idle step ends that batch after Down,
  // so the menu acts on Down before "?" is taken, and the capture made for "?" has the highlight
  // on the second item.
  start({kDown, scripted_keys::idle(), text("?"), kEsc});
  const ScreenGrid before = the_screen().grid;
  ASSERT_EQ(MainMenu(), kMenuContinue);
  const ScreenGrid on_first = key_snapshots::taken().front().grid;
  const ScreenGrid on_second = key_snapshots::when_typed("?").grid;

  the_screen().grid = on_first;
  const std::string h6(6, '\x95');
  // Corner in 31, six lines in 32-37, the title from 38 to 43, six lines in 44-49, corner in 50.
  // Columns 30 and 51 held the outer halves of the characters that the frame cuts, and are
  // expected blank.
  EXPECT_EQ(grid_text(10, 30, 51), " \x9C" + h6 + "<menu>" + h6 + "\x9D ");
  EXPECT_EQ(grid_text(11, 30, 51), " \x96" + sjis(" [ 設 定  続 行 ] ") + "\x96 ");
  EXPECT_EQ(grid_text(12, 30, 51), " \x96" + sjis(" [ 処 理  実 行 ] ") + "\x96 ");
  EXPECT_EQ(grid_text(13, 30, 51), " \x96" + sjis(" [ 終　    　了 ] ") + "\x96 ");
  EXPECT_EQ(grid_text(14, 30, 51), " \x9E" + std::string(18, '\x95') + "\x9F ");
  // The loops go one cell beyond the frame on each side, where the background's attributes must be
  // untouched. The highlight spans the 14 cells between an item's brackets, columns 34-47.
  auto expect_colours = [&](int highlighted_row, const char* when) {
    for (int r = 9; r <= 15; ++r) {
      for (int c = 30; c <= 51; ++c) {
        bool inside = r >= 10 && r <= 14 && c >= 31 && c <= 50;
        bool highlight = r == highlighted_row && c >= 34 && c <= 47;
        uint8_t expected = highlight ? 197 : inside ? 193 : before.at(r, c).attribute;
        EXPECT_EQ(the_screen().grid.at(r, c).attribute, expected)
            << when << " at " << r << "," << c;
      }
    }
  };
  expect_colours(11, "first item");
  the_screen().grid = on_second;
  expect_colours(12, "after Down");
}

TEST(MainMenu, InEnglishInTheOriginalsCellsAndColours) {
  start({scripted_keys::idle(), kEsc});
  ASSERT_EQ(MainMenu(), kMenuContinue);
  // Copied now, because the second run installs its own keys and captures.
  const ScreenGrid original = key_snapshots::taken().front().grid;

  start({scripted_keys::idle(), kEsc});
  EnglishTexts english;
  ASSERT_EQ(MainMenu(), kMenuContinue);
  the_screen().grid = key_snapshots::taken().front().grid;
  const std::string h6(6, '\x95');
  EXPECT_EQ(grid_text(10, 31, 50), "\x9C" + h6 + "<menu>" + h6 + "\x9D");
  // Each English item keeps its brackets in columns 33 and 48, so the highlight covers the same
  // cells as in Japanese.
  EXPECT_EQ(grid_text(11, 31, 50), "\x96 [   Settings   ] \x96");
  EXPECT_EQ(grid_text(12, 31, 50), "\x96 [     Run      ] \x96");
  EXPECT_EQ(grid_text(13, 31, 50), "\x96 [     Quit     ] \x96");
  expect_same_colours(original, the_screen().grid, "the menu");
}

}  // namespace

}  // namespace quon
