/*
 * Goes through the waiting keys up to the first q, Q or Esc; keys after it stay unread.
 */
#include "tools/quon-view/stop_keys.h"

#include <string>

#include "ui/keyboard.h"
#include "ui/screen.h"

namespace quon {

bool stop_key_typed() {
  for (std::string key = WaitKeyFor(0); !key.empty(); key = ReadKey()) {
    if (key == "q" || key == "Q" || key == std::string(1, static_cast<char>(kKeyEscape))) {
      return true;
    }
  }
  return false;
}

}  // namespace quon
