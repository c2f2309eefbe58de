// Keys for tests: a script of host keys that the screen's keyboard reads as if typed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "ui/screen.h"

namespace quon {

namespace scripted_keys {

inline std::deque<HostKey>& script() {
  static std::deque<HostKey> keys;
  return keys;
}

inline HostKey text(std::string bytes) {
  HostKey key;
  key.bytes = std::move(bytes);
  return key;
}
inline HostKey special(uint8_t code, bool shift = false) {
  HostKey key;
  key.kind = HostKey::kSpecial;
  key.code = code;
  key.shift = shift;
  return key;
}
inline HostKey function(uint8_t n) {
  HostKey key;
  key.kind = HostKey::kFunction;
  key.code = n;
  return key;
}

// The keys that type a text (UTF-8), one character each, then the ending key (Enter unless given).
inline std::vector<HostKey> typing(const char* utf8, HostKey end = text("\r")) {
  std::string bytes = sjis(utf8);
  std::vector<HostKey> keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    size_t length = is_text_lead_byte(static_cast<uint8_t>(bytes[i])) ? 2 : 1;
    keys.push_back(text(bytes.substr(i, length)));
    i += length - 1;
  }
  keys.push_back(end);
  return keys;
}

// A moment in which nothing is typed: keys after it arrive only when the screen reads again, so a
// trap key after a pause is not taken before the keys typed earlier.
inline HostKey idle() {
  return HostKey{};
}

// A screen waiting for a key that the script does not hold would wait for ever: stop instead.
inline bool next_key(HostKey& key, int timeout_ms) {
  if (script().empty()) {
    if (timeout_ms == 0) return false;
    std::fprintf(stderr, "scripted_keys: a screen waits for a key that the test did not give\n");
    std::abort();
  }
  key = script().front();
  script().pop_front();
  return !(key.kind == HostKey::kBytes && key.bytes.empty());
}

// Resets the screen and installs the script as its keyboard.
inline void install(std::initializer_list<HostKey> keys = {}) {
  ResetScreen();
  the_screen().host.next_key = next_key;
  the_screen().host.present = nullptr;
  script().assign(keys);
}

inline void install(const std::vector<HostKey>& keys) {
  install();
  script().assign(keys.begin(), keys.end());
}

inline void add(std::initializer_list<HostKey> keys) {
  script().insert(script().end(), keys);
}

}  // namespace scripted_keys

}  // namespace quon
