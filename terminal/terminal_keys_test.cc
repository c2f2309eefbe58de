/*
 * Runs translate_key over a table of get_wch results, each a status with the value stored beside
 * it, and compares the HostKey that comes back. No ncurses screen is started and load_key_map is
 * not called, so the KeyMap is filled by hand with made-up key codes. Small builders write the
 * expected outcome of each row, and one loop checks the result first, then the key's fields.
 */
#include "terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace quon {

namespace {

struct Expected {
  KeyResult result;
  HostKey::Kind kind = HostKey::kBytes;
  // In Shift-JIS, not UTF-8: one byte for ASCII, two for a kanji.
  std::string bytes;
  // A special key's code or a function key's number, depending on kind.
  uint8_t code = 0;
  bool shift = false;
};

Expected typed(std::string bytes, bool shift = false) {
  return {kKeyTaken, HostKey::kBytes, std::move(bytes), 0, shift};
}
Expected special(uint8_t code, bool shift = false) {
  return {kKeyTaken, HostKey::kSpecial, "", code, shift};
}
Expected function(uint8_t n, bool shift = false) {
  return {kKeyTaken, HostKey::kFunction, "", n, shift};
}
// For results that yield no key; the loop stops at the result, so the other fields are never
// compared.
Expected only(KeyResult result) {
  return {result, HostKey::kBytes, "", 0, false};
}
const Expected kNothing = only(kNoKey);

// Codes of the kind ncurses hands out for a terminal's extended key names.
constexpr int kShiftLeftExtended = KEY_MAX + 3;
// Above KEY_MAX, these codes miss the named and function keys that code_key tries first, so they
// reach the lookups in the map.
constexpr int kCtrlUpExtended = KEY_MAX + 9;
constexpr int kShiftEnterExtended = KEY_MAX + 40;
constexpr int kShiftF5Xterm = KEY_MAX + 41;

TEST(TerminalKeys, EveryKindOfInputBecomesItsHostKey) {
  KeyMap map;
  // A nonzero special wins over function, so the F5 entry needs 0 there. Ctrl+Up carries no shift:
  // HostKey receives it as plain Up.
  map.extra = {{kShiftLeftExtended, kKeyLeft, 0, true},
               {kCtrlUpExtended, kKeyUp, 0, false},
               {kShiftF5Xterm, 0, 5, true}};
  map.shift_enter = {kShiftEnterExtended};
  // The function key rows follow code_key's arithmetic: KEY_F(15) is 14 past KEY_F(1), 14 % 12 + 1
  // = 3 and 14 / 12 = 1, odd, so Shift+F3. KEY_F(26) gives 2 and an even 2, so F2 without Shift.
  // KEY_F(11) gives 11, beyond F10, and is refused.
  const struct {
    const char* what;
    int status;
    wint_t input;
    Expected expected;
  } cases[] = {
      {"Up", KEY_CODE_YES, KEY_UP, special(72)},
      {"Down", KEY_CODE_YES, KEY_DOWN, special(80)},
      {"Left", KEY_CODE_YES, KEY_LEFT, special(75)},
      {"Right", KEY_CODE_YES, KEY_RIGHT, special(77)},
      {"Shift+Left", KEY_CODE_YES, KEY_SLEFT, special(75, true)},
      {"Shift+Right", KEY_CODE_YES, KEY_SRIGHT, special(77, true)},
      {"Shift+Left, extended name", KEY_CODE_YES, kShiftLeftExtended, special(75, true)},
      {"Ctrl+Up, extended name", KEY_CODE_YES, kCtrlUpExtended, special(72)},
      {"Shift+F5, xterm's form", KEY_CODE_YES, kShiftF5Xterm, function(5, true)},
      {"Insert", KEY_CODE_YES, KEY_IC, special(82)},
      {"Delete", KEY_CODE_YES, KEY_DC, special(83)},
      {"Home", KEY_CODE_YES, KEY_HOME, special(71)},
      {"Home as Find", KEY_CODE_YES, KEY_FIND, special(71)},
      {"End plays Help", KEY_CODE_YES, KEY_END, special(79)},
      {"Page Up plays Roll Down", KEY_CODE_YES, KEY_PPAGE, special(73)},
      {"Page Down plays Roll Up", KEY_CODE_YES, KEY_NPAGE, special(81)},
      {"Break plays Stop", KEY_CODE_YES, KEY_BREAK, special(70)},
      {"Ctrl+C plays Stop", OK, 3, special(70)},
      {"F1", KEY_CODE_YES, KEY_F(1), function(1)},
      {"F10", KEY_CODE_YES, KEY_F(10), function(10)},
      {"F11: no such key", KEY_CODE_YES, KEY_F(11), kNothing},
      {"Shift+F3", KEY_CODE_YES, KEY_F(15), function(3, true)},
      {"Ctrl+F2", KEY_CODE_YES, KEY_F(26), function(2)},
      {"Backspace key", KEY_CODE_YES, KEY_BACKSPACE, typed("\x08")},
      {"Backspace as DEL", OK, 0x7F, typed("\x08")},
      {"Backspace as Ctrl+H", OK, 8, typed("\x08")},
      {"Tab", OK, 9, typed("\x09")},
      {"Shift+Tab", KEY_CODE_YES, KEY_BTAB, typed("\x09", true)},
      {"Enter", OK, 13, typed("\x0D")},
      {"Enter as line feed", OK, 10, typed("\x0D")},
      {"keypad Enter", KEY_CODE_YES, KEY_ENTER, typed("\x0D")},
      {"Shift+Enter", KEY_CODE_YES, kShiftEnterExtended, typed("\x0D", true)},
      {"Esc", OK, 27, typed("\x1B")},
      {"Ctrl+@ would look like a special key", OK, 0, kNothing},
      {"Ctrl+A means nothing here", OK, 1, kNothing},
      {"letter", OK, 'a', typed("a")},
      {"backslash", OK, '\\', typed("\\")},
      {"hiragana", OK, U'あ', typed("\x82\xA0")},
      {"kanji", OK, U'漢', typed("\x8A\xBF")},
      {"full-width A", OK, U'Ａ', typed("\x82\x60")},
      {"half-width katakana is one byte", OK, U'ｱ', typed("\xB1")},
      {"an NEC extension", OK, U'①', typed("\x87\x40")},
      {"no Shift-JIS code", OK, U'€', kNothing},
      {"emoji", OK, 0x1F600, kNothing},
      {"C1 control", OK, 0x85, kNothing},
      {"mouse", KEY_CODE_YES, KEY_MOUSE, kNothing},
      {"resize", KEY_CODE_YES, KEY_RESIZE, only(kTerminalResized)},
      {"nothing came", ERR, 0, kNothing},
  };
  for (const auto& c : cases) {
    // Fresh for each row, so no field carries over from the row before.
    HostKey key;
    KeyResult result = translate_key(map, c.status, c.input, key);
    // A wrong result ends the test here, since the fields would mean nothing.
    ASSERT_EQ(result, c.expected.result) << c.what;
    if (result != kKeyTaken) continue;
    EXPECT_EQ(key.kind, c.expected.kind) << c.what;
    EXPECT_EQ(key.bytes, c.expected.bytes) << c.what;
    if (key.kind != HostKey::kBytes) {
      EXPECT_EQ(key.code, c.expected.code) << c.what;
    }
    // Checked for typed bytes too: Tab and Shift+Tab are both byte 9 and differ only here.
    EXPECT_EQ(key.shift, c.expected.shift) << c.what;
  }
}

}  // namespace

}  // namespace quon
