#include "ui/keyboard.h"

namespace quon {

namespace {

KeyboardState& keyboard() {
  return the_screen().keyboard;
}

// A trap key is handled the moment it is taken from the host, before keys typed earlier, as
// the machine's keyboard interrupt would. Returns true when the key was a trap key.
bool run_trap(const HostKey& key) {
  if (key.kind != HostKey::kSpecial) return false;
  for (KeyTrap& trap : keyboard().traps) {
    if (!trap.defined || trap.key_code != key.code) continue;
    if ((trap.shift_state != 0) != key.shift) continue;
    if (trap.enabled && trap.handler != nullptr && !keyboard().in_trap_handler) {
      keyboard().in_trap_handler = true;
      trap.handler(trap.context);
      keyboard().in_trap_handler = false;
    }
    return true;  // a disabled trap swallows its key
  }
  return false;
}

// Moves the keys that the host has ready into the queue; waits up to timeout_ms for the first.
void take_host_keys(int timeout_ms) {
  ScreenHost& host = the_screen().host;
  if (host.next_key == nullptr) return;
  HostKey key;
  while (host.next_key(key, timeout_ms)) {
    timeout_ms = 0;
    if (!run_trap(key)) keyboard().typed.push_back(std::move(key));
    key = HostKey{};
  }
}

}  // namespace

std::string ReadKey() {
  take_host_keys(0);
  KeyboardState& k = keyboard();
  while (!k.typed.empty()) {
    HostKey key = std::move(k.typed.front());
    k.typed.pop_front();
    k.shift_pressed = key.shift;
    switch (key.kind) {
      case HostKey::kBytes:
        if (!key.bytes.empty()) return key.bytes;
        break;
      case HostKey::kSpecial:
        return std::string{'\0', static_cast<char>(key.code)};
      case HostKey::kFunction:
        // A function key without a definition types nothing.
        if (key.code >= 1 && key.code <= 10 && !k.function_keys[key.code].empty()) {
          return k.function_keys[key.code];
        }
        break;
    }
  }
  return {};
}

std::string WaitKey() {
  for (;;) {
    std::string key = ReadKey();
    if (!key.empty()) return key;
    ScreenHost& host = the_screen().host;
    if (host.present != nullptr) host.present(true);
    if (host.next_key == nullptr) return {};  // nothing could ever arrive
    take_host_keys(1000);
  }
}

std::string WaitKeyFor(int timeout_ms) {
  std::string key = ReadKey();
  if (!key.empty()) return key;
  ScreenHost& host = the_screen().host;
  if (host.present != nullptr) host.present(true);
  take_host_keys(timeout_ms);
  return ReadKey();
}

bool ShiftPressed() {
  return keyboard().shift_pressed;
}

void DefineFunctionKey(int n, std::string_view text) {
  if (n >= 1 && n <= 10) keyboard().function_keys[n] = std::string(text);
}

void SetKeyTrapHandler(int trap, void (*handler)(void* context), void* context) {
  if (trap < 0 || trap >= kKeyTrapCount) return;
  keyboard().traps[trap].handler = handler;
  keyboard().traps[trap].context = context;
}

void DefineKeyTrap(int trap, std::string_view key) {
  if (trap < 0 || trap >= kKeyTrapCount || key.size() < 2) return;
  KeyTrap& t = keyboard().traps[trap];
  t.defined = true;
  t.shift_state = static_cast<uint8_t>(key[0]);
  t.key_code = static_cast<uint8_t>(key[1]);
}

void EnableKeyTrap(int trap) {
  if (trap >= 0 && trap < kKeyTrapCount) keyboard().traps[trap].enabled = true;
}

void DisableKeyTrap(int trap) {
  if (trap >= 0 && trap < kKeyTrapCount) keyboard().traps[trap].enabled = false;
}

void CheckKeyTraps() {
  ScreenHost& host = the_screen().host;
  if (host.present != nullptr) host.present(false);
  take_host_keys(0);
}

}  // namespace quon
