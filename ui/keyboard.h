// Key input: key strings, function-key definitions and key traps.
//
// A key string is one byte for a character key or a control key (8, 9, 13, 27), the two
// Shift-JIS bytes of a double-byte character, 0 and the key code for a special key, or the
// definition of a function key.
#pragma once

#include <string>
#include <string_view>

#include "ui/screen.h"

namespace quon {

// The next key string, or the empty string at once when no key is waiting.
std::string ReadKey();
// Waits for a key; the screen is shown and key traps get their chance on every pass.
std::string WaitKey();
// The same for at most timeout_ms; the empty string when no key came meanwhile.
std::string WaitKeyFor(int timeout_ms);
// True when Shift came with the last key read; every caller asks right after reading the key.
bool ShiftPressed();
// Function key n (1-10) then delivers `text` as its key string.
void DefineFunctionKey(int n, std::string_view text);

// Key traps. A trap's key is a two-byte code: the shift state required (0 none) and the key code.
void SetKeyTrapHandler(int trap, void (*handler)(void* context), void* context);
void DefineKeyTrap(int trap, std::string_view key);
void EnableKeyTrap(int trap);
void DisableKeyTrap(int trap);
// Gives the traps their chance between two steps of long work: keys typed meanwhile are taken
// from the host without waiting, trap keys run their handlers, other keys stay queued.
void CheckKeyTraps();

}  // namespace quon
