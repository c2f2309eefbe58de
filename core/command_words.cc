/*
 * Cuts the command tail, up to its carriage return, into words 1 to 9 in a single pass over the
 * bytes, leaving the result in the state.
 */
#include "core/command_words.h"

#include "base/sjis.h"

namespace quon {

void split_command_words(AppState& state) {
  std::string_view tail = state.command_tail;
  size_t end = tail.find('\r');
  if (end != std::string_view::npos) tail = tail.substr(0, end);
  size_t start = tail.find_first_not_of(' ');
  tail = start == std::string_view::npos ? std::string_view{} : tail.substr(start);

  for (int n = 1; n <= 9; ++n) state.command_words[n].clear();
  int n = 1;
  bool second_byte = false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    // A second byte is copied before the tests below, so 0x83 0x61 keeps its 0x61 instead of
    // having it raised to 0x41.
    if (second_byte) {
      state.command_words[n] += c;
      second_byte = false;
      continue;
    }
    if (c == ' ') {
      if (n == 9) break;
      ++n;
      while (i + 1 < tail.size() && tail[i + 1] == ' ') ++i;
      continue;
    }
    second_byte = is_text_lead_byte(static_cast<uint8_t>(c));
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    state.command_words[n] += c;
  }
}

}  // namespace quon
