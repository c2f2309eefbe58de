// What the screen showed while it waited: every time the screen takes a scripted key, the grid
// and the text state of that moment are kept, so a test can look at a dialog while it is open.
// Every read of the keyboard first takes what the host has ready, up to the next idle(): a key
// whose moment matters wants idle() before it, and one more after a key that the screen handles
// across two reads (a pop-up's answer).
#pragma once

#include <string>
#include <vector>

#include "tests/support/scripted_keys.h"
#include "ui/screen.h"

namespace quon {

namespace key_snapshots {

struct Snapshot {
  HostKey key;  // the key that was about to be taken
  ScreenGrid grid;
  TextState text;
};

inline std::vector<Snapshot>& taken() {
  static std::vector<Snapshot> snapshots;
  return snapshots;
}

inline bool next_key(HostKey& key, int timeout_ms) {
  if (!scripted_keys::script().empty()) {
    taken().push_back({scripted_keys::script().front(), the_screen().grid, the_screen().text});
  }
  return scripted_keys::next_key(key, timeout_ms);
}

// scripted_keys::install, with the screen kept at every key.
inline void install(const std::vector<HostKey>& keys) {
  scripted_keys::install(keys);
  the_screen().host.next_key = next_key;
  taken().clear();
}

inline void install(std::initializer_list<HostKey> keys = {}) {
  install(std::vector<HostKey>(keys));
}

// The screen as it was when the first key with these bytes (or this special code) was taken.
inline const Snapshot& when_typed(const std::string& bytes) {
  for (const Snapshot& s : taken()) {
    if (s.key.kind == HostKey::kBytes && s.key.bytes == bytes) return s;
  }
  static const Snapshot none{};
  return none;
}

}  // namespace key_snapshots

}  // namespace quon
