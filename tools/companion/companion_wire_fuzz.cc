// What a peer on the companion's socket can send: any bytes after the handler head, read as
// requests by the transport and answered from the store, and then the hand-over that the store
// would make the companion run. Nothing of it may crash the companion or make it answer more
// than the request asked for.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "base/companion_wire.h"
#include "host/companion_transport.h"
#include "tools/companion/companion_store.h"
#include "tools/companion/handover_plan.h"

#include "tests/support/fuzz_support.h"

namespace quon {
namespace {

struct FuzzCompanion {
  std::string socket_path;
  int listen_fd = -1;
  DosMachine machine;
};

// One listening socket for the whole run, and a drive with a file and a directory in it for the
// hand-overs to find.
FuzzCompanion& fuzz_companion() {
  static FuzzCompanion companion = [] {
    FuzzCompanion made;
    const char* directory = fuzz_scratch_directory("QW").c_str();
    std::string root = directory;
    std::ofstream(root + "/SONG.MID") << "MThd";
    std::ofstream(root + "/a long name.mid") << "MThd";
    if (mkdir((root + "/SONGS").c_str(), 0700) != 0) std::abort();
    std::string error;
    std::string setting = "C=" + root;
    if (start_dos_machine(made.machine, setting.c_str(), root, error) != 0) std::abort();
    made.socket_path = root + "/96";
    made.listen_fd = listen_on_socket(made.socket_path);
    if (made.listen_fd < 0) std::abort();
    return made;
  }();
  return companion;
}

// The peer: connects, sends the bytes, closes its sending side and takes whatever comes back.
void run_peer(const std::string& socket_path, std::string_view bytes) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.data(), socket_path.size());
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
  send_then_drain(fd, bytes);
}

}  // namespace
}  // namespace quon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  FuzzCompanion& companion = fuzz_companion();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  CompanionStore store;
  store.home_text = "C:\\";
  std::thread peer(run_peer, companion.socket_path, bytes);
  HandlerHead head{0xEB, 0x07, 'q', 'u', 'o', 'n', '0', '0', '1'};
  int served = serve_connection(
      companion.listen_fd, head,
      [&store](uint8_t function, std::string_view request, std::string& answer) {
        answer_service(store, function, request, answer);
        // An answer holds what was asked for and no more.
        if (function == kServiceGiveWords) check(answer.size() == 2u * word_at(request, 0));
        if (function == kServiceGiveTexts) {
          check(answer.size() <= size_t{2} * word_at(request, 0) + size_t{length_at(request, 2)});
        }
        if (function != kServiceHome && function != kServiceGiveWords &&
            function != kServiceGiveTexts) {
          check(answer.empty());
        }
      });
  peer.join();
  check(served == 0);

  for (int i = -1; i <= kTextFieldCount; ++i) saved_field(store, i);
  HandoverPlan plan = plan_handover(companion.machine, store);
  if (store.command_line.find_first_not_of(" \t") == std::string::npos) {
    check(plan.command_lines.empty());
  } else {
    check(!plan.command_lines.empty() || !store.marked.empty());
    check(plan.command_lines.size() <= std::max<size_t>(1, store.marked.size()));
  }
  return 0;
}
