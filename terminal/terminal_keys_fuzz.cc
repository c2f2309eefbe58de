// The terminal's key decoding over arbitrary input: whatever bytes the terminal sends (pasted
// text, a key sequence the program does not know, line noise), ncurses' reading, the key map's
// extra sequences, the dropping of unknown sequences and the translation into host keys must
// give only keys that the screen can take.
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/terminal_keys.h"

#include "tests/support/fuzz_support.h"

namespace quon {
namespace {

// Bytes of one input at most: they must fit into the pipe at once.
constexpr size_t kInputLimit = 4096;

// A key the screen can take: one character or control byte, a special key, or F1-F10.
void check_key(const HostKey& key) {
  switch (key.kind) {
    case HostKey::kBytes:
      check(key.bytes.size() == 1 || key.bytes.size() == 2);
      break;
    case HostKey::kSpecial:
      check(key.code == kKeyStop || key.code == kKeyHome || key.code == kKeyUp ||
            key.code == kKeyRollDown || key.code == kKeyLeft || key.code == kKeyRight ||
            key.code == kKeyHelp || key.code == kKeyDown || key.code == kKeyRollUp ||
            key.code == kKeyInsert || key.code == kKeyDelete);
      break;
    case HostKey::kFunction:
      check(key.code >= 1 && key.code <= 10);
      break;
  }
}

struct FuzzTerminal {
  int input_read = -1;
  int input_write = -1;
  KeyMap map;
};

// One ncurses screen for the whole run, set up as the front end sets up its own, reading a pipe.
FuzzTerminal& fuzz_terminal() {
  static FuzzTerminal terminal = [] {
    FuzzTerminal made;
    setenv("TERM", "xterm-256color", 1);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) std::abort();
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) std::abort();
    fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
    FILE* input = fdopen(pipe_ends[0], "r");
    FILE* output = std::fopen("/dev/null", "w");
    SCREEN* screen = newterm(nullptr, output, input);
    if (screen == nullptr) std::abort();
    set_term(screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(0);
    load_key_map(made.map);
    made.input_read = pipe_ends[0];
    made.input_write = pipe_ends[1];
    return made;
  }();
  return terminal;
}

}  // namespace
}  // namespace quon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  FuzzTerminal& terminal = fuzz_terminal();
  if (size > kInputLimit) size = kInputLimit;

  // The translation on its own, over every status and code the reading could give.
  for (size_t i = 0; i + 5 <= size; i += 5) {
    int status = data[i] % 3 == 0 ? OK : data[i] % 3 == 1 ? KEY_CODE_YES : ERR;
    uint32_t input;
    std::memcpy(&input, data + i + 1, sizeof input);
    HostKey key;
    if (translate_key(terminal.map, status, static_cast<wint_t>(input), key) == kKeyTaken) {
      check_key(key);
    }
  }

  // The bytes as the terminal would send them, read the way the front end reads its keys.
  if (write(terminal.input_write, data, size) != static_cast<ssize_t>(size)) std::abort();
  // Every read takes at least one byte, so the input runs out; more reads would be a loop that
  // never ends.
  for (size_t reads = 0;; ++reads) {
    check(reads <= 2 * size + 2);
    timeout(0);
    wint_t input = 0;
    int status = get_wch(&input);
    if (status == ERR) break;
    HostKey key;
    if (translate_key(terminal.map, status, input, key) == kKeyTaken) {
      check_key(key);
      if (status == OK && input == kKeyEscape) drop_unknown_sequence();
    }
  }
  // Nothing of this input may reach the next one: what ncurses holds, and what it left unread
  // (a read that gave up on an unfinished sequence).
  flushinp();
  int flags = fcntl(terminal.input_read, F_GETFL);
  fcntl(terminal.input_read, F_SETFL, flags | O_NONBLOCK);
  char rest[kInputLimit];
  while (read(terminal.input_read, rest, sizeof rest) > 0) {
  }
  fcntl(terminal.input_read, F_SETFL, flags);
  return 0;
}
