/*
 * Carries the companion's services over Unix stream sockets, with both ends of the exchange in one
 * place. A client connects, checks who runs the server, reads the head and may then send a
 * request; the server checks its peer, sends the head and answers requests until the connection
 * ends. Both directions go through send_all and receive_all, which move whole messages or fail,
 * and the little-endian helpers frame each payload with its length. A failed exchange closes the
 * connection, since its place in the byte stream is lost.
 */
#include "host/companion_transport.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quon {

namespace {

// A peer that stops in the middle of a message must not hold the other end for ever; a healthy
// one answers at once, so this is only a guard against hangs.
constexpr int kStallSeconds = 10;

// When the limit runs out, send or recv fails with an error other than EINTR, so send_all and
// receive_all give up and the connection is closed.
void set_stall_limit(int fd) {
  timeval limit{};
  limit.tv_sec = kStallSeconds;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool socket_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, which keeps one byte of the zeroed field as the
  // closing zero.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would
    // end the process. The call may also take only part of the bytes, hence the loop.
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool receive_all(int fd, char* bytes, size_t size) {
  while (size > 0) {
    ssize_t got = recv(fd, bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    // A result of 0 means the peer closed while bytes were still due, which counts as a failure
    // like an error does.
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// A payload after its 4-byte length.
bool receive_payload(int fd, std::string& payload) {
  char length_bytes[4];
  if (!receive_all(fd, length_bytes, sizeof length_bytes)) return false;
  // The length is tested before the string is sized, so a peer cannot make this end reserve more
  // than 1048576 bytes.
  uint32_t length = length_at(std::string_view(length_bytes, sizeof length_bytes), 0);
  if (length > kMaxMessageLength) return false;
  payload.assign(length, '\0');
  return length == 0 || receive_all(fd, payload.data(), length);
}

// A connection to a handler of this user, its head already read.
int connect_handler(const std::string& socket_path, HandlerHead& head) {
  sockaddr_un address;
  if (!socket_address(socket_path, address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  set_stall_limit(fd);
  int done;
  do {
    done = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (done != 0 && errno == EINTR);
  // The peer's user is checked before a byte of the head is taken. On success the descriptor
  // belongs to the caller, who must close it.
  if (done != 0 || !peer_is_own_user(fd) ||
      !receive_all(fd, reinterpret_cast<char*>(head.data()), head.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

// Making an entry in a directory takes both write and search permission, so both are asked for. An
// unset variable arrives as null and is refused like a relative path.
bool usable_base(const char* directory) {
  if (directory == nullptr || directory[0] != '/') return false;
  struct stat st;
  return stat(directory, &st) == 0 && S_ISDIR(st.st_mode) && access(directory, W_OK | X_OK) == 0;
}

}  // namespace

VectorTable parse_vector_table(const char* text) {
  VectorTable table;
  if (text == nullptr) return table;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t equals = entry.find('=');
    // The first "=" divides the entry, so a path may contain more of them: "9=/a=b" gives vector 9
    // the path "/a=b". The number may have one to three characters, which keeps the sum below
    // small.
    if (equals == 0 || equals == std::string_view::npos || equals > 3) continue;
    int vector = 0;
    bool digits = true;
    for (char c : entry.substr(0, equals)) {
      digits = digits && c >= '0' && c <= '9';
      vector = vector * 10 + (c - '0');
    }
    std::string_view path = entry.substr(equals + 1);
    if (!digits || vector < 1 || vector > 255 || path.empty() || path[0] != '/') continue;
    // When a vector is listed twice, the later entry replaces the earlier one.
    table[vector] = std::string(path);
  }
  return table;
}

std::string format_vector_table(const VectorTable& table) {
  std::string text;
  for (size_t v = 1; v < table.size(); ++v) {
    if (table[v].empty()) continue;
    if (!text.empty()) text += ';';
    text += std::to_string(v) + "=" + table[v];
  }
  return text;
}

void put_word(std::string& payload, uint16_t word) {
  payload += static_cast<char>(word & 0xFF);
  payload += static_cast<char>(word >> 8);
}

void put_length(std::string& payload, uint32_t length) {
  for (int shift = 0; shift < 32; shift += 8)
    payload += static_cast<char>((length >> shift) & 0xFF);
}

uint16_t word_at(std::string_view payload, size_t offset) {
  if (offset + 2 > payload.size()) return 0;
  // The casts to unsigned keep a byte of 80h or more from being sign-extended, which would fill
  // the high half of the word with ones.
  return static_cast<uint16_t>(static_cast<uint8_t>(payload[offset]) |
                               static_cast<uint8_t>(payload[offset + 1]) << 8);
}

uint32_t length_at(std::string_view payload, size_t offset) {
  if (offset + 4 > payload.size()) return 0;
  uint32_t length = 0;
  // The highest byte is taken first and moved up by each later one: B8 0B 00 00 becomes 0BB8h,
  // which is 3000.
  for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<uint8_t>(payload[offset + i]);
  return length;
}

bool read_vector(const std::string& socket_path, HandlerHead& head) {
  int fd = connect_handler(socket_path, head);
  if (fd < 0) return false;
  // Closing without a request is a normal end for the server, which is then waiting for a function
  // number.
  close(fd);
  return true;
}

int call_service(const std::string& socket_path, uint8_t function, std::string_view request,
                 std::string& answer) {
  answer.clear();
  if (request.size() > kMaxMessageLength) return -1;
  HandlerHead head;
  int fd = connect_handler(socket_path, head);
  if (fd < 0) return -1;
  std::string message;
  message += static_cast<char>(function);
  message += '\0';
  put_length(message, static_cast<uint32_t>(request.size()));
  message += request;
  bool answered = send_all(fd, message) && receive_payload(fd, answer);
  close(fd);
  // A break in the middle leaves the answer already sized and partly filled, so it is emptied to
  // keep a failure from looking like data.
  if (!answered) answer.clear();
  return answered ? 0 : -1;
}

int make_private_directory(std::string& directory) {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (!usable_base(base)) base = std::getenv("TMPDIR");
  if (!usable_base(base)) base = "/tmp";
  std::string pattern = std::string(base);
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/quon-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so from here on pattern holds the real
  // path.
  if (mkdtemp(pattern.data()) == nullptr) return errno;
  // mkdtemp already makes it 0700; said again so that no umask or file system can widen it.
  if (chmod(pattern.c_str(), 0700) != 0) {
    int error = errno;
    rmdir(pattern.c_str());
    return error;
  }
  directory = pattern;
  return 0;
}

int listen_on_socket(const std::string& path) {
  sockaddr_un address;
  if (!socket_address(path, address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 16) != 0) {
    // close may change errno, so the cause of the failure is kept and put back for the caller.
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The kernel supplies these credentials, so the answer does not depend on anything the peer sends.
bool peer_is_own_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
    return false;
  }
  return peer.uid == geteuid();
}

int serve_connection(int listen_fd, const HandlerHead& head, const ServiceAnswer& answer) {
  int fd;
  do {
    fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (!peer_is_own_user(fd)) {
    close(fd);
    return 1;
  }
  set_stall_limit(fd);
  if (send_all(fd, std::string_view(reinterpret_cast<const char*>(head.data()), head.size()))) {
    for (;;) {
      char function_bytes[2];
      std::string request, reply;
      // Both strings are new for each request, so a service that writes no reply sends length 0
      // and not the previous answer.
      if (!receive_all(fd, function_bytes, sizeof function_bytes) ||
          !receive_payload(fd, request)) {
        break;
      }
      answer(static_cast<uint8_t>(function_bytes[0]), request, reply);
      std::string message;
      put_length(message, static_cast<uint32_t>(reply.size()));
      message += reply;
      if (reply.size() > kMaxMessageLength || !send_all(fd, message)) break;
    }
  }
  close(fd);
  return 0;
}

}  // namespace quon
