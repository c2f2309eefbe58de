// The terminal's keys as the screen's host keys.
//
// ncurses decodes the terminal's key sequences (through terminfo) and its UTF-8 text; here each
// result becomes one HostKey: a special key with its code, a function key 1-10, or the Shift-JIS
// bytes of one character.
#pragma once

#include <curses.h>

#include <vector>

#include "ui/screen.h"

// A key code that ncurses makes from the terminal's own extended key names (Shift+Left as
// "kLFT", Ctrl+Up as "kUP5", ...), with the special key it plays and whether Shift is in it.
struct ModifiedKey {
  int code = 0;
  uint8_t special = 0;
  bool shift = false;
};

struct KeyMap {
  std::vector<ModifiedKey> modified;
  std::vector<int> shift_enter;  // codes given to the sequences some terminals send for it
};

// Reads the terminal's modified keys from its terminfo and teaches ncurses the Shift+Enter
// sequences of the terminals that report it. Call after the ncurses screen is made.
void load_key_map(KeyMap& map);

enum KeyResult { kNoKey, kKeyTaken, kTerminalResized };

// One result of get_wch (its status and what it stored) as a host key. kNoKey for what types
// nothing here: a control byte without a meaning, a character without a Shift-JIS code, a mouse
// event. A resize is not a key; the caller redraws.
KeyResult translate_key(const KeyMap& map, int status, wint_t input, HostKey& key);
