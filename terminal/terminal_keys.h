// The terminal's keys as the screen's host keys.
//
// ncurses decodes the terminal's key sequences (through terminfo) and its UTF-8 text; here each
// result becomes one HostKey: a special key with its code, a function key 1-10, or the Shift-JIS
// bytes of one character.
#pragma once

#include <curses.h>

#include <vector>

#include "ui/screen.h"

namespace quon {

// A key code beyond ncurses' own named keys: from the terminal's extended key names (Ctrl+Up as
// "kUP5", ...), or one that ncurses was taught for a sequence that most terminals send whatever
// their terminfo says (xterm's forms of keys with modifiers, the VT220's editing keys). It plays
// a special key or a function key, with or without Shift.
struct ExtraKey {
  int code = 0;
  uint8_t special = 0;   // the special key's code, or 0
  uint8_t function = 0;  // else the function key 1-10
  bool shift = false;
};

struct KeyMap {
  std::vector<ExtraKey> extra;
  std::vector<int> shift_enter;  // codes given to the sequences some terminals send for it
};

// Reads the terminal's modified keys from its terminfo and teaches ncurses the common sequences
// (xterm's and the VT220's keys, with and without modifiers, and the Shift+Enter of the terminals
// that report it) that the terminfo does not name. Call after the ncurses screen is made.
void load_key_map(KeyMap& map);

enum KeyResult { kNoKey, kKeyTaken, kTerminalResized };

// One result of get_wch (its status and what it stored) as a host key. kNoKey for what types
// nothing here: a control byte without a meaning, a character without a Shift-JIS code, a mouse
// event. A resize is not a key; the caller redraws.
KeyResult translate_key(const KeyMap& map, int status, wint_t input, HostKey& key);

// Right after get_wch gave Esc: when the rest of a key sequence that ncurses does not know follows
// at once (ESC [ ... final byte, ESC O x), reads and drops it, so that an unknown key types
// nothing rather than Esc and a few letters. False, with the input left as it was, for Esc alone.
bool drop_unknown_sequence();

}  // namespace quon
