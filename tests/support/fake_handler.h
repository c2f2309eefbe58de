// A handler published on a vector for tests: a child process serving one socket with a chosen
// head, answering 01h, 06h and 07h with fixed payloads and writing down every request it gets.
// Test code only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "host/companion_transport.h"

namespace quon {

// A head made of two code bytes and a seven-character tag.
inline HandlerHead handler_head(std::string_view tag) {
  HandlerHead head{0x90, 0x90};
  for (size_t k = 0; k < tag.size() && k + 2 < head.size(); ++k) {
    head[k + 2] = static_cast<uint8_t>(tag[k]);
  }
  return head;
}

struct RecordedRequest {
  uint8_t function = 0;
  std::string payload;
};

class FakeHandler {
 public:
  struct Script {
    HandlerHead head = handler_head("quon001");
    std::string home;          // answer of 01h
    std::string words_answer;  // answer of 06h, as sent
    std::string texts_answer;  // answer of 07h, as sent (whatever room the client gave)
  };

  // Listens before the child starts, so the socket takes connections as soon as this returns.
  FakeHandler(std::string socket_path, std::string log_path, Script script)
      : socket_path_(std::move(socket_path)), log_path_(std::move(log_path)) {
    int listen_fd = listen_on_socket(socket_path_);
    if (listen_fd < 0) return;
    child_ = fork();
    if (child_ == 0) serve(listen_fd, script);
    close(listen_fd);
  }
  ~FakeHandler() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    unlink(socket_path_.c_str());
  }
  FakeHandler(const FakeHandler&) = delete;
  FakeHandler& operator=(const FakeHandler&) = delete;

  bool running() const { return child_ > 0; }

  // The requests in the order they came.
  std::vector<RecordedRequest> requests() const {
    std::ifstream in(log_path_, std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<RecordedRequest> found;
    size_t at = 0;
    while (at + 5 <= log.size()) {
      RecordedRequest request;
      request.function = static_cast<uint8_t>(log[at]);
      uint32_t length = length_at(log, at + 1);
      request.payload = log.substr(at + 5, length);
      at += 5 + length;
      found.push_back(request);
    }
    return found;
  }

 private:
  [[noreturn]] void serve(int listen_fd, const Script& script) {
    int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    for (;;) {
      serve_connection(listen_fd, script.head,
                       [&](uint8_t function, std::string_view request, std::string& answer) {
                         std::string record(1, static_cast<char>(function));
                         put_length(record, static_cast<uint32_t>(request.size()));
                         record += request;
                         if (write(log, record.data(), record.size()) < 0) _exit(3);
                         if (function == 0x01) answer = script.home;
                         if (function == 0x06) answer = script.words_answer;
                         if (function == 0x07) answer = script.texts_answer;
                       });
    }
  }

  std::string socket_path_;
  std::string log_path_;
  pid_t child_ = -1;
};

}  // namespace quon
