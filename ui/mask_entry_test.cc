/*
 * Types masks into MaskEntry through scripted keys and checks the result code, the mask handed
 * back and the screen. The first test covers the rules for accepting a text, from trimming and
 * lower case to the lengths around the first dot. The other two look at a grid captured while the
 * box was open, which has to be loaded into the_screen().grid before grid_text can read it.
 */
#include "ui/mask_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/sjis.h"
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

TEST(MaskEntry, TakesAWellFormedMaskInLowerCase) {
  struct Case {
    const char* name;
    std::vector<HostKey> keys;
    const char* mask;  // before, UTF-8
    int result;
    const char* taken;  // the mask afterwards
  };
  // The length is measured around the first dot: "*.midi" has four bytes after it and is refused,
  // while "a.b.c" has one before and three after and passes. "ABCDEFGH.MID" fills the 12-cell
  // field exactly. The second byte of ア in Shift-JIS is 0x41, the code of A, so lowering it would
  // turn it into another character. A mask typed in capitals is compared after lowering, so
  // "*.MID" does not count as a change from "*.mid".
  const std::vector<Case> cases = {
      {"capitals are stored small", typing("*.MID"), "*.*", 0, "*.mid"},
      {"a lone star", typing("*"), "*.*", 0, "*"},
      {"eight bytes without a dot", typing("abcdefgh"), "*.*", 0, "abcdefgh"},
      {"nine bytes without a dot", typing("abcdefghi"), "*.*", 1, "*.*"},
      {"an extension of four bytes", typing("*.midi"), "*.*", 1, "*.*"},
      {"a dot at the start", typing(".mid"), "*.*", 1, "*.*"},
      {"a name of nine bytes before the dot", typing("abcdefghi.m"), "*.*", 1, "*.*"},
      {"a full 8.3 name", typing("ABCDEFGH.MID"), "*.*", 0, "abcdefgh.mid"},
      {"only the part after the first dot is measured", typing("a.b.c"), "*.*", 0, "a.b.c"},
      {"blanks around are cut", typing("  *.rcp "), "*.*", 0, "*.rcp"},
      {"full-width capitals become small", typing("ＡＺ.MID"), "*.*", 0, "ａｚ.mid"},
      {"a second byte in A-Z is no letter", typing("ア.MID"), "*.*", 0, "ア.mid"},
      {"the mask in use", typing("*.*"), "*.*", 1, "*.*"},
      {"the mask in use, typed in capitals", typing("*.MID"), "*.mid", 1, "*.mid"},
      {"esc whatever was typed", typing("*.rcp", kEsc), "*.*", 1, "*.*"},
      {"nothing typed", typing(""), "*.*", 1, "*.*"},
      {"only blanks", typing("    "), "*.*", 1, "*.*"},
  };
  for (const Case& c : cases) {
    scripted_keys::install(c.keys);
    std::string mask = sjis(c.mask);
    bool active = false;
    EXPECT_EQ(MaskEntry(mask, active), c.result) << c.name;
    EXPECT_EQ(mask, sjis(c.taken)) << c.name;
    // LineInput sets the flag while it edits and must have cleared it by the time the box closes,
    // after Esc as well as Enter.
    EXPECT_FALSE(active) << c.name;
    EXPECT_TRUE(scripted_keys::script().empty()) << c.name;
  }
}

TEST(MaskEntry, DrawsACyanBoxWithTheFieldInsideTheBracketsAndRestoresTheScreen) {
  key_snapshots::install({scripted_keys::text("a"), kEnter});
  const ScreenGrid before = fill_lettered_screen();
  std::string mask = "*.*";
  bool active = false;
  ASSERT_EQ(MaskEntry(mask, active), 0);
  EXPECT_EQ(mask, "a");

  // This must come before the capture is loaded below, which overwrites the live grid.
  expect_lettered_screen(before);

  // The first capture dates from before "a" was acted on, so the field is still empty.
  the_screen().grid = key_snapshots::taken().front().grid;
  const std::string h23(23, '\x95');
  EXPECT_EQ(grid_text(10, 27, 53), "k\x9C" + h23 + "\x9Dk");
  EXPECT_EQ(grid_text(11, 27, 53), "l\x96 mask [              ] \x96l");
  EXPECT_EQ(grid_text(12, 27, 53), "m\x9E" + h23 + "\x9Fm");
  for (int r = 9; r <= 13; ++r) {
    for (int c = 26; c <= 54; ++c) {
      bool box = r >= 10 && r <= 12 && c >= 28 && c <= 52;
      // The brackets stand in columns 35 and 50; the blanks in 36 and 49 keep the box's colour.
      // All 12 field cells are in reverse video even though no text fills them.
      bool field = r == 11 && c >= 37 && c <= 48;
      uint8_t expected = field ? 229 : box ? 161 : before.at(r, c).attribute;
      EXPECT_EQ(attribute_at(r, c), expected) << r << "," << c;
    }
  }
  EXPECT_EQ(key_snapshots::taken().front().text.cursor_row, 11);
  // The cursor waits in the field's first cell because the entry starts empty, not with the mask
  // in use.
  EXPECT_EQ(key_snapshots::taken().front().text.cursor_column, 37);
}

TEST(MaskEntry, InEnglishInTheOriginalsCellsAndColours) {
  ScreenGrid shown[2];
  for (bool in_english : {false, true}) {
    key_snapshots::install({scripted_keys::text("a"), kEnter});
    // Lives for one pass only, and the Japanese pass comes first, so the texts are the only
    // difference between the two captures.
    std::optional<EnglishTexts> english;
    if (in_english) english.emplace();
    fill_lettered_screen();
    // Set afresh on each pass: if the "a" taken by the first were kept, the second would type the
    // mask in use and get 1.
    std::string mask = "*.*";
    bool active = false;
    ASSERT_EQ(MaskEntry(mask, active), 0);
    shown[in_english] = key_snapshots::taken().front().grid;
  }
  the_screen().grid = shown[1];
  EXPECT_EQ(grid_text(11, 28, 52), "\x96 mask [              ] \x96");
  expect_same_colours(shown[0], shown[1], "the mask box");
}

}  // namespace

}  // namespace quon
