/*
 * Feeds scripted keys to the drive entry and checks its result, the caller's drive and the screen.
 * The box is gone once the call returns, so its look is checked on a snapshot taken while it waits
 * for a key; that snapshot is copied back into the global screen, where the grid helpers read.
 * Keys and screen are shared state, so each run installs its own keys before the call.
 */
#include "ui/drive_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/english_texts.h"
#include "tests/support/grid_text.h"
#include "tests/support/key_snapshots.h"
#include "tests/support/lettered_screen.h"
#include "tests/support/scripted_keys.h"

namespace quon {

namespace {

const HostKey kEnter = scripted_keys::text("\r");
const HostKey kEsc = scripted_keys::text("\x1b");

using scripted_keys::typing;

// Each case gives the drive before and after, so a refused entry must show both result 1 and an
// unchanged drive.
TEST(DriveEntry, ChoosesTheDriveOfTheFirstTypedLetter) {
  struct Case {
    const char* name;
    std::vector<HostKey> keys;
    int drive;  // before
    int count;
    int result;
    int chosen;  // the drive afterwards
  };
  // With 17 drives 'Q' (81 - 64 = 17) is the last one accepted and 'r' gives 18, one too many. '@'
  // gives 0, just below the range. Choosing the current drive still returns 0, which tells it from
  // a refusal.
  const std::vector<Case> cases = {
      {"a small letter", typing("b"), 1, 17, 0, 2},
      {"blanks, a letter and a colon", typing("  c:"), 1, 17, 0, 3},
      {"a full-width blank is a blank too", typing("　d"), 1, 17, 0, 4},
      {"the last drive", typing("Q"), 1, 17, 0, 17},
      {"a letter beyond the last drive", typing("r"), 1, 17, 1, 1},
      {"a digit", typing("1"), 2, 17, 1, 2},
      {"the byte before A", typing("@"), 2, 17, 1, 2},
      {"the current drive: chosen, unchanged", typing("a"), 1, 17, 0, 1},
      {"only the first byte counts", typing("ABC"), 3, 17, 0, 1},
      {"a path", typing("a:\\"), 3, 17, 0, 1},
      {"z with 26 drives", typing("z"), 1, 26, 0, 26},
      {"esc whatever was typed", typing("b", kEsc), 1, 17, 1, 1},
      {"nothing typed", typing(""), 1, 17, 1, 1},
      {"only blanks", typing("   "), 1, 17, 1, 1},
  };
  for (const Case& c : cases) {
    scripted_keys::install(c.keys);
    int drive = c.drive;
    bool active = false;
    EXPECT_EQ(DriveEntry(c.count, drive, active), c.result) << c.name;
    EXPECT_EQ(drive, c.chosen) << c.name;
    EXPECT_FALSE(active) << c.name;
    // An empty script proves that the entry read every key, the ending one included, and left none
    // for the next reader.
    EXPECT_TRUE(scripted_keys::script().empty()) << c.name;
  }
}

TEST(DriveEntry, DrawsACyanBoxWithTheDriveRangeAndRestoresTheScreen) {
  key_snapshots::install({scripted_keys::text("b"), kEnter});
  const ScreenGrid before = fill_lettered_screen();
  int drive = 1;
  bool active = false;
  ASSERT_EQ(DriveEntry(17, drive, active), 0);

  // This must come before the snapshot replaces the grid below, or it would no longer test what
  // the call restored.
  expect_lettered_screen(before);

  // The first snapshot shows the box before the typed letter appears, so the field is still blank.
  the_screen().grid = key_snapshots::taken().front().grid;
  const std::string h19(19, '\x95');
  // Columns 29 to 51 take in one cell beyond the frame on each side, where the lettered background
  // must still show.
  EXPECT_EQ(grid_text(10, 29, 51), "k\x9C" + h19 + "\x9Dk");
  EXPECT_EQ(grid_text(11, 29, 51), "l\x96 drive [ A: - Q: ] \x96l");
  EXPECT_EQ(grid_text(12, 29, 51), "m\x96" + std::string(19, ' ') + "\x96m");
  EXPECT_EQ(grid_text(13, 29, 51), "n\x96" + std::string(19, ' ') + "\x96n");
  EXPECT_EQ(grid_text(14, 29, 51), "o\x9E" + h19 + "\x9Fo");
  for (int r = 10; r <= 14; ++r) {
    for (int c = 29; c <= 51; ++c) {
      bool box = c >= 30 && c <= 50;
      bool field = r == 13 && c >= 32 && c <= 48;
      // The field is tested before the box because it lies inside it; cells outside both must keep
      // the attribute they had.
      uint8_t expected = field ? 229 : box ? 161 : before.at(r, c).attribute;
      EXPECT_EQ(attribute_at(r, c), expected) << r << "," << c;
    }
  }
  EXPECT_EQ(key_snapshots::taken().front().text.cursor_row, 13);
  EXPECT_EQ(key_snapshots::taken().front().text.cursor_column, 32);
}

TEST(DriveEntry, InEnglishInTheOriginalsCellsAndColours) {
  ScreenGrid shown[2];
  // The flag also serves as the index: shown[0] is the box without the English texts, shown[1]
  // with them. The optional ends with each pass, so it cannot reach beyond its own.
  for (bool in_english : {false, true}) {
    key_snapshots::install({scripted_keys::text("b"), kEnter});
    std::optional<EnglishTexts> english;
    if (in_english) english.emplace();
    fill_lettered_screen();
    int drive = 1;
    bool active = false;
    ASSERT_EQ(DriveEntry(26, drive, active), 0);
    shown[in_english] = key_snapshots::taken().front().grid;
  }
  // 26 drives bring the label to its last possible letter, 'Z' (26 + 64 = 90).
  the_screen().grid = shown[1];
  EXPECT_EQ(grid_text(11, 30, 50), "\x96 drive [ A: - Z: ] \x96");
  expect_same_colours(shown[0], shown[1], "the drive box");
}

}  // namespace

}  // namespace quon
