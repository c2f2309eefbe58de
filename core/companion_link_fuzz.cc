// What the companion can send the system: any home text, word block and text block in the
// answers of 01h, 06h and 07h. Asking for the home and restoring the state from them must not
// crash, must take back only a drive that exists, and no more text than a restore has room for.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "core/companion_link.h"

#include "tests/support/fuzz_support.h"

namespace quon {
namespace {

struct FuzzCompanion {
  int listen_fd = -1;
};

// One socket for the whole run, published in QUON_VECTORS as the companion publishes its own.
FuzzCompanion& fuzz_companion() {
  static FuzzCompanion companion = [] {
    FuzzCompanion made;
    const char* directory = fuzz_scratch_directory("QL").c_str();
    std::string socket_path = std::string(directory) + "/96";
    made.listen_fd = listen_on_socket(socket_path);
    check(made.listen_fd >= 0);
    setenv(kVectorsVariable, ("96=" + socket_path).c_str(), 1);
    return made;
  }();
  return companion;
}

// The answers, cut from the input: two lengths, the home text, the words, and the rest as the
// texts' answer.
struct Answers {
  std::string home, words, texts;
};

Answers answers_of(std::string_view bytes) {
  Answers answers;
  auto take = [&bytes](size_t length) {
    std::string_view part = bytes.substr(0, std::min(length, bytes.size()));
    bytes.remove_prefix(part.size());
    return std::string(part);
  };
  size_t home_length = bytes.size() >= 1 ? static_cast<uint8_t>(bytes[0]) : 0;
  size_t words_length = bytes.size() >= 2 ? static_cast<uint8_t>(bytes[1]) : 0;
  bytes.remove_prefix(std::min<size_t>(2, bytes.size()));
  answers.home = take(home_length);
  answers.words = take(words_length);
  answers.texts = std::string(bytes);
  return answers;
}

}  // namespace
}  // namespace quon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  FuzzCompanion& companion = fuzz_companion();
  Answers answers = answers_of(std::string_view(reinterpret_cast<const char*>(data), size));

  std::atomic<bool> done = false;
  std::thread server([&] {
    HandlerHead head{0xEB, 0x07, 'q', 'u', 'o', 'n', '0', '0', '1'};
    while (!done) {
      pollfd waiting{companion.listen_fd, POLLIN, 0};
      if (poll(&waiting, 1, 1) <= 0) continue;
      serve_connection(companion.listen_fd, head,
                       [&](uint8_t function, std::string_view, std::string& answer) {
                         if (function == kServiceHome) answer = answers.home;
                         if (function == kServiceGiveWords) answer = answers.words;
                         if (function == kServiceGiveTexts) answer = answers.texts;
                       });
    }
  });

  AppState state;
  state.current_drive = 3;
  check(query_home(state).ok());
  check(state.config_path == answers.home + "quon.cfg");
  std::string entry_name;
  int cursor_index = 0, cursor_row = 0;
  check(restore(state, entry_name, cursor_index, cursor_row).ok());
  done = true;
  server.join();

  check(state.current_drive >= 1 && state.current_drive <= 26);
  size_t taken = entry_name.size() + state.drive_paths[state.current_drive].size();
  for (const std::string* field : {&state.temp_dir, &state.file_mask, &state.filer_command}) {
    taken += field->size();
  }
  check(taken <= static_cast<size_t>(kRestoreTextRoom));
  return 0;
}
