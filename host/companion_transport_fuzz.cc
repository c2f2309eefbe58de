// What the system reads from a handler's socket: any bytes where the head and an answer should
// be. The client takes the nine bytes of the head and exactly one answer of the length it
// announces, or fails; it never takes more than was sent, nor more than a message may be long.
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "host/companion_transport.h"

#include "tests/support/fuzz_support.h"

namespace quon {
namespace {

struct FuzzHandler {
  std::string socket_path;
  int listen_fd = -1;
};

FuzzHandler& fuzz_handler() {
  static FuzzHandler handler = [] {
    FuzzHandler made;
    const char* directory = fuzz_scratch_directory("QT").c_str();
    made.socket_path = std::string(directory) + "/96";
    made.listen_fd = listen_on_socket(made.socket_path);
    if (made.listen_fd < 0) std::abort();
    return made;
  }();
  return handler;
}

// The handler: takes one connection, sends the bytes, then drains the request until the client
// closes.
void run_handler(int listen_fd, std::string_view bytes) {
  int fd = accept(listen_fd, nullptr, nullptr);
  if (fd < 0) std::abort();
  send_then_drain(fd, bytes);
}

}  // namespace
}  // namespace quon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  FuzzHandler& handler = fuzz_handler();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::thread server(run_handler, handler.listen_fd, bytes);
  std::string answer = "left from before";
  int result =
      call_service(handler.socket_path, kServiceGiveWords, std::string("\x0D\0", 2), answer);
  server.join();

  // The answer is the payload after the head and its length, when all of it came.
  std::string_view expected;
  bool complete = false;
  if (size >= kHandlerHeadLength + 4) {
    uint32_t length = length_at(bytes, kHandlerHeadLength);
    if (length <= kMaxMessageLength && kHandlerHeadLength + 4 + length <= size) {
      expected = bytes.substr(kHandlerHeadLength + 4, length);
      complete = true;
    }
  }
  if (complete) {
    check(result == 0 && answer == expected);
  } else {
    check(result == -1 && answer.empty());
  }
  return 0;
}
