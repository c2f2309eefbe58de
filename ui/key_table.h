// Tables of keys: a screen's keys as rows, each naming the keys it takes and the small handler
// that acts on them. Rows are tried from the top, so several rows for one key with different
// conditions read in the order they are decided.
//
//   using ListKey = KeyRow<ListPress, Step>;
//   constexpr ListKey kKeys[] = {
//       {OnSpecial(kKeyUp), nullptr, move_up},
//       {OnByte(kKeyEnter), shift_pressed, as_editor_key},
//       {OnByte(kKeyEnter), nullptr, enter_directory},
//       {OnLetter('L'), nullptr, choose_drive},
//       {OnBytes('1', '9'), nullptr, change_drive},
//   };
//   if (const ListKey* row = FindKeyRow(kKeys, CodeOfKey(key), press)) return row->act(press);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quon {

// A key string as a table sees it: a special key (0, then its code) by its code, every other key
// string by its first byte. The two never meet: Right (special 77) is not the letter M (77).
struct KeyCode {
  bool special = false;
  uint8_t code = 0;
};

// The key code of a key string that is not empty.
constexpr KeyCode CodeOfKey(std::string_view key) {
  if (key[0] == '\0') return {true, static_cast<uint8_t>(key.back())};
  return {false, static_cast<uint8_t>(key[0])};
}

// The keys one row takes: a run of codes of one kind, and with a capital letter its small one.
struct KeySet {
  bool special = false;
  uint8_t first = 0;
  uint8_t last = 0;
  uint8_t small_letter = 0;  // 0: none

  constexpr bool takes(KeyCode key) const {
    if (key.special != special) return false;
    if (key.code >= first && key.code <= last) return true;
    return small_letter != 0 && key.code == small_letter;
  }
};

constexpr KeySet OnSpecial(uint8_t code) {
  return {true, code, code, 0};
}
constexpr KeySet OnByte(uint8_t code) {
  return {false, code, code, 0};
}
constexpr KeySet OnBytes(uint8_t first, uint8_t last) {
  return {false, first, last, 0};
}
// A command letter, typed in either case (or sent by its function key as the capital).
constexpr KeySet OnLetter(char capital) {
  uint8_t code = static_cast<uint8_t>(capital);
  return {false, code, code, static_cast<uint8_t>(code + ('a' - 'A'))};
}

// One row of a screen's table: the keys it takes, the condition under which it acts (nullptr:
// always), and the handler. `Press` is what the screen's handlers work on for one key.
template <typename Press, typename Result>
struct KeyRow {
  KeySet keys;
  bool (*holds)(const Press& press);
  Result (*act)(Press& press);
};

// The first row that takes the key and whose condition holds, or nullptr: a key that no row takes,
// or whose rows' conditions all fail, does nothing.
template <typename Press, typename Result, size_t N>
const KeyRow<Press, Result>* FindKeyRow(const KeyRow<Press, Result> (&table)[N], KeyCode key,
                                        const Press& press) {
  for (const KeyRow<Press, Result>& row : table) {
    if (row.keys.takes(key) && (row.holds == nullptr || row.holds(press))) return &row;
  }
  return nullptr;
}

}  // namespace quon
