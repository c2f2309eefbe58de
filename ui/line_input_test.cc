/*
 * Runs LineInput on scripted keys and checks the text, the ending key, the cursor, the active flag
 * and the cells left on the screen. The first test is a table: each case installs its keys,
 * appends the ending key and makes one call on a field at a fixed place. The later tests cover the
 * field's colour, the cursor as seen from a key trap while the field is waiting, and the mode at
 * the start of a second call. Texts are written in UTF-8 and converted to Shift-JIS, where one
 * byte is one screen cell.
 */
#include "ui/line_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/grid_text.h"
#include "tests/support/scripted_keys.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"

namespace quon {

namespace {

using scripted_keys::special;
using scripted_keys::text;

constexpr int kRow = 5;
constexpr int kColumn = 10;

const HostKey kEnter = text("\r");
const HostKey kEsc = text("\x1b");
const HostKey kBackspace = text("\b");
const HostKey kLeft = special(kKeyLeft);
const HostKey kRight = special(kKeyRight);
const HostKey kStart = special(kKeyLeft, true);  // Shift with Left
const HostKey kEnd = special(kKeyRight, true);
const HostKey kUp = special(kKeyUp);
const HostKey kDown = special(kKeyDown);
const HostKey kInsert = special(kKeyInsert);
const HostKey kDelete = special(kKeyDelete);

// Makes one key of one character: "あ" becomes a single two-byte key, which the field takes as a
// double-byte character. A string of three or more bytes would be ignored, as LineInput drops such
// keys.
HostKey typed(const char* utf8) {
  return text(sjis(utf8));
}

// The members after `cursor` have defaults, so a case that ends with Enter can leave them out; one
// that ends with another key has to give both that key and the code it returns.
struct Case {
  const char* name;
  const char* start;  // UTF-8
  int width;
  std::vector<HostKey> keys;     // the ending key follows
  const char* text;              // the text handed back
  int cursor;                    // cursor column after the last key, from the field's start
  const char* screen = nullptr;  // the field's cells when they are not the text and blanks
  HostKey end = kEnter;
  bool up_down_ends = false;
  int last_key = 13;
};

TEST(LineInput, EditsByTheKeys) {
  // Two of the less obvious results, traced. Overwriting "xあb" at its start with "い" replaces the
  // three bytes of "xあ" by "い" and a blank, so "b" keeps its column. Inserting "い" at the start of
  // "abcdeあh" gives ten bytes with "あ" at bytes 8 and 9; a cut at width 8 would split it, so seven
  // bytes stay and the cursor goes to the end.
  const std::vector<Case> cases = {
      {"empty start: the cursor stands at the start, nothing to delete",
       "",
       8,
       {kBackspace, kDelete, kLeft, kRight},
       "",
       0},
      {"a b, left twice, a double-byte character in insert mode",
       "",
       8,
       {typed("a"), typed("b"), kLeft, kLeft, typed("あ")},
       "あab",
       2},
      {"the inserted character is classed as one: right over a, left over a and it",
       "",
       8,
       {typed("a"), typed("b"), kLeft, kLeft, typed("あ"), kRight, kLeft, kLeft, typed("x")},
       "xあab",
       1},
      {"overwrite: a double-byte over a single byte before a double-byte keeps the length",
       "xあb",
       8,
       {kStart, kInsert, typed("い")},
       "い b",
       2},
      {"overwrite: a single byte over a double-byte leaves a blank",
       "あb",
       8,
       {kStart, kInsert, typed("x")},
       "x b",
       1},
      {"overwrite: a double-byte over a double-byte",
       "あい",
       8,
       {kStart, kInsert, typed("う")},
       "うい",
       2},
      {"overwrite: a double-byte over two single bytes",
       "abc",
       8,
       {kStart, kInsert, typed("あ")},
       "あc",
       2},
      {"overwrite: a double-byte over the last single byte",
       "abc",
       8,
       {kLeft, kInsert, typed("あ")},
       "abあ",
       4},
      {"overwrite: a single byte over a single byte",
       "abc",
       8,
       {kStart, kInsert, typed("x")},
       "xbc",
       1},
      {"overwrite at the end appends", "ab", 8, {kInsert, typed("c")}, "abc", 3},
      {"insert pressed twice is insert mode again",
       "abc",
       8,
       {kStart, kInsert, kInsert, typed("x")},
       "xabc",
       1},
      {"width 8, seven bytes, a double-byte at the end: the cut would split it, 7 bytes",
       "abcdefg",
       8,
       {typed("あ")},
       "abcdefg",
       7},
      {"width 8, seven bytes, a double-byte at the start: 8 bytes, cursor at the end",
       "abcdefg",
       8,
       {kStart, typed("あ")},
       "あabcdef",
       8},
      {"a double-byte near the start cuts inside another one: 7 bytes, cursor at the end",
       "abcdeあh",
       8,
       {kStart, typed("い")},
       "いabcde",
       7},
      {"a single byte inside a full field pushes the last one out; the cursor stays",
       "abcdefgh",
       8,
       {kStart, typed("x")},
       "xabcdefg",
       1},
      {"a single byte at the end of a full field is lost",
       "abcdefgh",
       8,
       {typed("x")},
       "abcdefgh",
       8},
      {"a single byte pushing out half of a double-byte cuts it whole",
       "abcdefあ",
       8,
       {kStart, typed("x")},
       "xabcdef",
       1},
      {"backspace after a double-byte removes both bytes and blanks behind the text",
       "abあ",
       8,
       {kBackspace},
       "ab",
       2},
      {"backspace in the middle", "aあb", 8, {kLeft, kBackspace}, "ab", 1},
      {"delete a single byte; the text moves left over it", "abc", 8, {kStart, kDelete}, "bc", 0},
      {"delete a double-byte character", "aあb", 8, {kStart, kRight, kDelete}, "ab", 1},
      {"delete at the end does nothing", "abc", 8, {kDelete}, "abc", 3},
      {"shift with left jumps to the start", "aあb", 8, {kStart}, "aあb", 0},
      {"shift with right jumps to the end", "aあb", 8, {kStart, kRight, kEnd}, "aあb", 4},
      {"right over a double-byte moves two columns", "あb", 8, {kStart, kRight}, "あb", 2},
      {"left over a double-byte moves two columns", "aあ", 8, {kLeft}, "aあ", 1},
      {"left at the start and right at the end do nothing",
       "ab",
       8,
       {kRight, kStart, kLeft},
       "ab",
       0},
      {"tab and other control codes are typed", "a", 8, {text("\t"), text("\x01")}, "a\t\x01", 3},
      {"a half-width katakana is one byte", "", 8, {typed("ｱ"), typed("b")}, "ｱb", 2},
      {"up and down do nothing unless they end the field",
       "a",
       8,
       {kUp, kDown, typed("b")},
       "ab",
       2},
      {"a function key's longer definition is not typed", "a", 8, {text("LTF")}, "a", 1},
      {"a starting text longer than the field is shown whole and kept",
       "abcdefghij",
       8,
       {},
       "abcdefghij",
       10},
      {"it is cut at the first typed character, and the screen follows",
       "abcdefghij",
       8,
       {kStart, typed("x")},
       "xabcdefg",
       1},
      {"esc hands the edited text back", "ab", 8, {typed("c")}, "abc", 3, nullptr, kEsc, false, 27},
      {"up ends the field when asked to", "ab", 8, {typed("c")}, "abc", 3, nullptr, kUp, true, 72},
      {"down ends the field when asked to", "ab", 8, {}, "ab", 2, nullptr, kDown, true, 80},
  };
  for (const Case& c : cases) {
    scripted_keys::install(c.keys);
    // The ending key goes last, so the check for an empty script below also shows that no earlier
    // key ended the field.
    scripted_keys::script().push_back(c.end);
    std::string edited = sjis(c.start);
    bool active = false;
    // LineInput takes the column before the row, while grid_text, attribute_at and MoveCursor take
    // the row first.
    int last_key = LineInput(kColumn, kRow, c.width, c.up_down_ends, kWhite, edited, active);
    EXPECT_EQ(last_key, c.last_key) << c.name;
    EXPECT_EQ(edited, sjis(c.text)) << c.name;
    // The ending key does not move the cursor, and hiding it leaves its position, so this is where
    // the last editing key put it.
    EXPECT_EQ(CursorColumn() - kColumn, c.cursor) << c.name;
    EXPECT_FALSE(active) << c.name;
    EXPECT_TRUE(scripted_keys::script().empty()) << c.name << ": ended before its last key";

    // The field shows the text and nothing after it: blanks cover what edits left behind.
    int cells = std::max({c.width, static_cast<int>(sjis(c.start).size()),
                          static_cast<int>(edited.size())}) +
                1;
    // The compared stretch reaches one cell past the longest of the field, the starting text and
    // the result. When "abcdefghij" becomes "xabcdefg", eleven cells are compared and the last
    // three must be blank, which fails if the old "ij" is still shown.
    std::string shown = c.screen != nullptr ? sjis(c.screen) : edited;
    shown.resize(static_cast<size_t>(cells), ' ');
    EXPECT_EQ(grid_text(kRow, kColumn, kColumn + cells - 1), shown) << c.name;
    // The whole field in reverse white, text and empty part alike; nothing beside it.
    for (int col = kColumn - 1; col <= kColumn + c.width; ++col) {
      bool inside = col >= kColumn && col < kColumn + c.width;
      // Text longer than the field is coloured only up to the width: with "abcdefghij" in eight
      // cells, the "i" in column 18 stays plain white.
      EXPECT_EQ(attribute_at(kRow, col), inside ? 229 : kWhiteVisible)
          << c.name << ", column " << col;
    }
  }
}

TEST(LineInput, ColoursTheFieldInItsColour) {
  scripted_keys::install({kEnter});
  std::string text = "ab";
  bool active = false;
  LineInput(3, 7, 4, false, kYellow, text, active);
  EXPECT_EQ(attribute_at(7, 2), kWhiteVisible);
  // The text covers columns 3 and 4 only; 5 and 6 show that the empty part is coloured too.
  for (int col = 3; col <= 6; ++col) EXPECT_EQ(attribute_at(7, col), 197) << col;
  EXPECT_EQ(attribute_at(7, 7), kWhiteVisible);
}

// What a key trap sees while the field waits for a key, as the quit pop-up would.
struct Seen {
  // Points at the flag given to LineInput, so that the trap can read it in the middle of the call;
  // it must be set before a trap key arrives.
  const bool* active = nullptr;
  std::vector<bool> flags;
  std::vector<TextState> text;
};

void look(void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->flags.push_back(*seen->active);
  // A copy of the state at this moment, since the field changes the cursor again before the test
  // looks at it.
  seen->text.push_back(the_screen().text);
}

TEST(LineInput, OwnsTheVisibleCursorWhileItRunsAndShapesItByMode) {
  // Trap keys run as soon as they are taken from the host, ahead of keys already queued. The idle
  // step ends the first batch, so Insert is acted on before the second Stop arrives; without it
  // both calls of look would see the insert cursor.
  scripted_keys::install(
      {special(kKeyStop), kInsert, scripted_keys::idle(), special(kKeyStop), kEnter});
  bool active = false;
  Seen seen;
  seen.active = &active;
  SetKeyTrapHandler(15, look, &seen);
  // The length is needed because the string starts with a zero byte, which stands for no Shift;
  // without it the key would be empty and DefineKeyTrap would ignore it.
  DefineKeyTrap(15, std::string("\0\x46", 2));
  EnableKeyTrap(15);
  // Hidden beforehand, so a visible cursor inside the trap can only come from LineInput.
  SetCursor(false);
  std::string text = "ab";
  EXPECT_EQ(LineInput(kColumn, kRow, 8, false, kWhite, text, active), 13);

  // Stops the test here if look did not run twice, as the lines below index both entries.
  ASSERT_EQ(seen.flags.size(), 2u);
  EXPECT_TRUE(seen.flags[0]);
  EXPECT_TRUE(seen.flags[1]);
  // Insert mode: an underline cursor after the text; overwrite mode: a block.
  EXPECT_TRUE(seen.text[0].cursor_visible);
  EXPECT_EQ(seen.text[0].cursor_row, kRow);
  EXPECT_EQ(seen.text[0].cursor_column, kColumn + 2);
  EXPECT_EQ(seen.text[0].cursor_first_line, 14);
  EXPECT_EQ(seen.text[0].cursor_last_line, 15);
  EXPECT_TRUE(seen.text[1].cursor_visible);
  EXPECT_EQ(seen.text[1].cursor_first_line, 1);
  EXPECT_EQ(seen.text[1].cursor_last_line, 15);
  // Afterwards the cursor is hidden and the flag down.
  EXPECT_FALSE(active);
  EXPECT_FALSE(the_screen().text.cursor_visible);
}

TEST(LineInput, EachCallStartsInInsertMode) {
  // The first two keys leave the first call in overwrite mode, and the rest wait for the second
  // call. There "x" typed at the start of "ab" gives "xab"; had the mode carried over, it would
  // give "xb".
  scripted_keys::install({kInsert, kEnter, kStart, typed("x"), kEnter});
  std::string text = "ab";
  bool active = false;
  LineInput(kColumn, kRow, 8, false, kWhite, text, active);
  LineInput(kColumn, kRow, 8, false, kWhite, text, active);
  EXPECT_EQ(text, "xab");
}

}  // namespace

}  // namespace quon
