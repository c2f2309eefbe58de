#include "terminal/terminal_keys.h"

#include <string>

#include "base/sjis.h"
#include "terminal/terminal_render.h"

namespace quon {

namespace {

HostKey special(uint8_t code, bool shift = false) {
  HostKey key;
  key.kind = HostKey::kSpecial;
  key.code = code;
  key.shift = shift;
  return key;
}

HostKey bytes(std::string text, bool shift = false) {
  HostKey key;
  key.bytes = std::move(text);
  key.shift = shift;
  return key;
}

HostKey control(ControlKey code) {
  return bytes(std::string(1, static_cast<char>(code)));
}

// The keys that ncurses names with a code of its own.
struct NamedKey {
  int code;
  uint8_t special;
  bool shift;
};
constexpr NamedKey kNamedKeys[] = {
    {KEY_UP, kKeyUp, false},          {KEY_DOWN, kKeyDown, false},
    {KEY_LEFT, kKeyLeft, false},      {KEY_RIGHT, kKeyRight, false},
    {KEY_SR, kKeyUp, true},           {KEY_SF, kKeyDown, true},
    {KEY_SLEFT, kKeyLeft, true},      {KEY_SRIGHT, kKeyRight, true},
    {KEY_IC, kKeyInsert, false},      {KEY_SIC, kKeyInsert, true},
    {KEY_DC, kKeyDelete, false},      {KEY_SDC, kKeyDelete, true},
    {KEY_HOME, kKeyHome, false},      {KEY_SHOME, kKeyHome, true},
    {KEY_FIND, kKeyHome, false},      {KEY_A1, kKeyHome, false},
    {KEY_CLEAR, kKeyHome, false},     {KEY_END, kKeyHelp, false},
    {KEY_SEND, kKeyHelp, true},       {KEY_SELECT, kKeyHelp, false},
    {KEY_C1, kKeyHelp, false},        {KEY_HELP, kKeyHelp, false},
    {KEY_PPAGE, kKeyRollDown, false}, {KEY_SPREVIOUS, kKeyRollDown, true},
    {KEY_A3, kKeyRollDown, false},    {KEY_NPAGE, kKeyRollUp, false},
    {KEY_SNEXT, kKeyRollUp, true},    {KEY_C3, kKeyRollUp, false},
    {KEY_BREAK, kKeyStop, false},
};

// Extended key names of terminfo: the base name, then a digit for the modifiers (2 Shift, 3 Alt,
// 4 Shift+Alt, 5 Ctrl, 6 Shift+Ctrl, 7 Alt+Ctrl, 8 all three).
constexpr struct {
  const char* name;
  uint8_t special;
} kModifiableKeys[] = {
    {"kUP", kKeyUp},        {"kDN", kKeyDown},    {"kLFT", kKeyLeft}, {"kRIT", kKeyRight},
    {"kIC", kKeyInsert},    {"kDC", kKeyDelete},  {"kHOM", kKeyHome}, {"kEND", kKeyHelp},
    {"kPRV", kKeyRollDown}, {"kNXT", kKeyRollUp},
};

// xterm's forms of keys with modifiers: ESC [ 1 ; m X for the cursor keys, Home and End, and
// ESC [ n ; m ~ for the keys of the editing block and the function keys from F5 (m: 2 Shift,
// 3 Alt, 4 Shift+Alt, 5 Ctrl, ...).
constexpr struct {
  const char* number;  // "" for the 1 of ESC [ 1 ; m X
  char final;
  uint8_t special;
  uint8_t function;
} kXtermExtraKeys[] = {
    {"", 'A', kKeyUp, 0},      {"", 'B', kKeyDown, 0},    {"", 'C', kKeyRight, 0},
    {"", 'D', kKeyLeft, 0},    {"", 'H', kKeyHome, 0},    {"", 'F', kKeyHelp, 0},
    {"2", '~', kKeyInsert, 0}, {"3", '~', kKeyDelete, 0}, {"5", '~', kKeyRollDown, 0},
    {"6", '~', kKeyRollUp, 0}, {"", 'P', 0, 1},           {"", 'Q', 0, 2},
    {"", 'R', 0, 3},           {"", 'S', 0, 4},           {"15", '~', 0, 5},
    {"17", '~', 0, 6},         {"18", '~', 0, 7},         {"19", '~', 0, 8},
    {"20", '~', 0, 9},         {"21", '~', 0, 10},
};

// The unmodified keys as xterm and the VT220 send them, for a terminal whose terminfo entry does
// not describe what it sends (TERM=vt100 on a modern terminal, say).
constexpr struct {
  const char* sequence;
  uint8_t special;
  uint8_t function;
} kCommonKeys[] = {
    {"\033[A", kKeyUp, 0},
    {"\033[B", kKeyDown, 0},
    {"\033[C", kKeyRight, 0},
    {"\033[D", kKeyLeft, 0},
    {"\033OA", kKeyUp, 0},
    {"\033OB", kKeyDown, 0},
    {"\033OC", kKeyRight, 0},
    {"\033OD", kKeyLeft, 0},
    {"\033[H", kKeyHome, 0},
    {"\033OH", kKeyHome, 0},
    {"\033[1~", kKeyHome, 0},
    {"\033[F", kKeyHelp, 0},
    {"\033OF", kKeyHelp, 0},
    {"\033[4~", kKeyHelp, 0},
    {"\033[2~", kKeyInsert, 0},
    {"\033[3~", kKeyDelete, 0},
    {"\033[5~", kKeyRollDown, 0},
    {"\033[6~", kKeyRollUp, 0},
    {"\033OP", 0, 1},
    {"\033OQ", 0, 2},
    {"\033OR", 0, 3},
    {"\033OS", 0, 4},
    {"\033[11~", 0, 1},
    {"\033[12~", 0, 2},
    {"\033[13~", 0, 3},
    {"\033[14~", 0, 4},
    {"\033[15~", 0, 5},
    {"\033[17~", 0, 6},
    {"\033[18~", 0, 7},
    {"\033[19~", 0, 8},
    {"\033[20~", 0, 9},
    {"\033[21~", 0, 10},
};

// The sequences of Shift+Enter where a terminal sends one: the "CSI u" form and xterm's
// modifyOtherKeys form.
constexpr const char* kShiftEnterSequences[] = {"\033[13;2u", "\033[27;2;13~"};

// A key code that ncurses has not given to anything.
int free_key_code(int after) {
  for (int code = after + 1; code < 0x7FFF; ++code) {
    if (keyname(code) == nullptr) return code;
  }
  return 0;
}

// One typed character as Shift-JIS: one byte (ASCII, half-width katakana) or a double-byte pair.
bool character_key(wint_t input, HostKey& key) {
  char32_t c = static_cast<char32_t>(input);
  if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  char utf8[4];
  size_t length;
  if (c < 0x80) {
    utf8[0] = static_cast<char>(c), length = 1;
  } else if (c < 0x800) {
    utf8[0] = static_cast<char>(0xC0 | c >> 6), utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
    length = 2;
  } else if (c < 0x10000) {
    utf8[0] = static_cast<char>(0xE0 | c >> 12);
    utf8[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
    length = 3;
  } else {
    utf8[0] = static_cast<char>(0xF0 | c >> 18);
    utf8[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    utf8[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    utf8[3] = static_cast<char>(0x80 | (c & 0x3F));
    length = 4;
  }
  std::string sjis_bytes;
  if (!sjis_from_utf8(std::string_view(utf8, length), sjis_bytes)) return false;
  // Only what the screen can hold as one character: a printable single byte or a lead byte and
  // its second byte.
  bool single =
      sjis_bytes.size() == 1 && !utf8_of_single_byte(static_cast<uint8_t>(sjis_bytes[0])).empty();
  bool pair = sjis_bytes.size() == 2 && is_text_lead_byte(static_cast<uint8_t>(sjis_bytes[0]));
  if (!single && !pair) return false;
  key = bytes(std::move(sjis_bytes));
  return true;
}

// A control byte: only those with a meaning on the machine's keyboard type anything.
bool control_key(wint_t input, HostKey& key) {
  switch (input) {
    case 3:  // Ctrl+C: the terminal is raw, so it arrives as a byte and plays Stop
      key = special(kKeyStop);
      return true;
    case kKeyBackspace:
    case 0x7F:  // most terminals send DEL for Backspace
      key = control(kKeyBackspace);
      return true;
    case kKeyTab:
      key = control(kKeyTab);
      return true;
    case '\n':
    case kKeyEnter:
      key = control(kKeyEnter);
      return true;
    case kKeyEscape:
      key = control(kKeyEscape);
      return true;
    default:
      return false;
  }
}

bool code_key(const KeyMap& map, int code, HostKey& key) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.code == code) {
      key = special(named.special, named.shift);
      return true;
    }
  }
  if (code >= KEY_F(1) && code <= KEY_F(60)) {
    // Terminals number the modified function keys on from F12: F13-F24 with Shift, F25-F36 with
    // Ctrl, F37-F48 with both, then Alt. The machine has F1-F10.
    int n = (code - KEY_F(1)) % 12 + 1;
    int modifiers = (code - KEY_F(1)) / 12;
    if (n > 10) return false;
    key = HostKey{};
    key.kind = HostKey::kFunction;
    key.code = static_cast<uint8_t>(n);
    key.shift = modifiers % 2 == 1;
    return true;
  }
  switch (code) {
    case KEY_BACKSPACE:
      key = bytes("\x08");
      return true;
    case KEY_ENTER:
      key = bytes("\x0D");
      return true;
    case KEY_BTAB:
      key = bytes("\x09", true);
      return true;
    default:
      break;
  }
  for (int shift_enter : map.shift_enter) {
    if (shift_enter == code) {
      key = bytes("\x0D", true);
      return true;
    }
  }
  for (const ExtraKey& extra : map.extra) {
    if (extra.code != code) continue;
    if (extra.special != 0) {
      key = special(extra.special, extra.shift);
    } else {
      key = HostKey{};
      key.kind = HostKey::kFunction;
      key.code = extra.function;
      key.shift = extra.shift;
    }
    return true;
  }
  return false;
}

}  // namespace

void load_key_map(KeyMap& map) {
  map.extra.clear();
  for (const auto& base : kModifiableKeys) {
    for (int modifiers = 2; modifiers <= 8; ++modifiers) {
      std::string name = std::string(base.name) + static_cast<char>('0' + modifiers);
      const char* sequence = terminal_string(name.c_str());
      if (sequence == nullptr) continue;
      int code = key_defined(sequence);
      if (code > 0) map.extra.push_back({code, base.special, 0, (modifiers - 1) % 2 == 1});
    }
  }
  int code = KEY_MAX;
  // Gives a sequence that ncurses does not know a code of its own; 0 when it knows it already
  // (the terminal means that key, or something else, by it).
  auto teach = [&code](const std::string& sequence) {
    if (key_defined(sequence.c_str()) != 0) return 0;
    int next = free_key_code(code);
    if (next == 0 || define_key(sequence.c_str(), next) != OK) return 0;
    code = next;
    return next;
  };
  for (const auto& common : kCommonKeys) {
    if (int c = teach(common.sequence)) {
      map.extra.push_back({c, common.special, common.function, false});
    }
  }
  for (int modifiers = 2; modifiers <= 8; ++modifiers) {
    bool shift = (modifiers - 1) % 2 == 1;
    std::string m = std::to_string(modifiers);
    for (const auto& xterm : kXtermExtraKeys) {
      std::string sequence =
          std::string("\033[") + xterm.number + (xterm.number[0] ? ";" : "1;") + m + xterm.final;
      if (int c = teach(sequence)) map.extra.push_back({c, xterm.special, xterm.function, shift});
    }
  }
  map.shift_enter.clear();
  for (const char* sequence : kShiftEnterSequences) {
    if (int c = teach(sequence)) map.shift_enter.push_back(c);
  }
}

bool drop_unknown_sequence() {
  timeout(0);
  wint_t input = 0;
  int status = get_wch(&input);
  if (status == ERR) return false;
  if (status == OK && input == 'O') {
    get_wch(&input);  // SS3 and one final byte
    return true;
  }
  if (status == OK && input == '[') {
    // CSI: parameter and intermediate bytes, then one final byte.
    while ((status = get_wch(&input)) == OK && input >= 0x20 && input <= 0x3F) {
    }
    if (status == KEY_CODE_YES) ungetch(static_cast<int>(input));
    if (status == OK && !(input >= 0x40 && input <= 0x7E)) unget_wch(static_cast<wchar_t>(input));
    return true;
  }
  if (status == KEY_CODE_YES) {
    ungetch(static_cast<int>(input));
  } else {
    unget_wch(static_cast<wchar_t>(input));
  }
  return false;
}

KeyResult translate_key(const KeyMap& map, int status, wint_t input, HostKey& key) {
  if (status == KEY_CODE_YES) {
    if (input == KEY_RESIZE) return kTerminalResized;
    return code_key(map, static_cast<int>(input), key) ? kKeyTaken : kNoKey;
  }
  if (status != OK) return kNoKey;
  if (input < 0x20 || input == 0x7F) return control_key(input, key) ? kKeyTaken : kNoKey;
  return character_key(input, key) ? kKeyTaken : kNoKey;
}

}  // namespace quon
