// How the system reaches the resident companion on this host: Unix sockets in place of interrupt
// vectors.
//
// The companion makes a private directory (mode 0700) and in it one listening socket per vector
// it owns, and tells the programs it starts where they are in the environment variable
// QUON_VECTORS ("96=/run/user/1000/quon-Ab12Cd/96", several entries separated by ";").
//
// Reading vector v is connecting to v's socket: the handler sends its first nine bytes at once
// (two bytes of code, then the seven-character tag), so the signature rules work on exactly the
// bytes a DOS handler would carry. A vector without a socket, or whose socket cannot be reached,
// holds no handler.
//
// After the nine bytes the client may send requests on the same connection; each gets one answer:
//   request:  ah (1 byte), al (1 byte, 0), payload length (4 bytes), payload
//   answer:   payload length (4 bytes), payload
// Numbers are little-endian, as on the machine the blocks come from; a message over
// kMaxMessageLength ends the connection. The payloads of the services, with cx, dx and the
// blocks as the registers carry them (words are 16-bit):
//   01h  request: nothing              answer: the home directory text (cx = its length)
//   02h  request: the command line and its ending byte 0             answer: nothing
//   03h  request: cx, cx listing indices, then list_text             answer: nothing
//   04h  request: cx, cx words of the word block                     answer: nothing
//   05h  request: cx, cx field lengths, then the text (dx = its length)  answer: nothing
//   06h  request: cx                   answer: cx words
//   07h  request: cx, room (4 bytes)   answer: cx field lengths, then at most room bytes of text
// Services without a result still answer, so a client knows its block has been taken before it
// goes on (the system ends right after a hand-over).
//
// Both ends check the other's credentials: the companion serves only peers of its own user, and
// a client takes no handler for real that another user runs. Nothing here logs anything.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/companion_wire.h"

namespace quon {

constexpr const char* kVectorsVariable = "QUON_VECTORS";
constexpr uint32_t kMaxMessageLength = 1 << 20;

// Socket path per vector 1..255; empty where no handler is published. Slot 0 is never used.
using VectorTable = std::array<std::string, 256>;

// Reads a QUON_VECTORS value (null: an empty table). Entries that are not "number=absolute path"
// with a number 1..255 are skipped.
VectorTable parse_vector_table(const char* text);
std::string format_vector_table(const VectorTable& table);

// Little-endian words and lengths inside payloads. word_at gives 0 past the end.
void put_word(std::string& payload, uint16_t word);
void put_length(std::string& payload, uint32_t length);
uint16_t word_at(std::string_view payload, size_t offset);
uint32_t length_at(std::string_view payload, size_t offset);

// Client side.

// Reads vector v's handler head from its socket. False when there is no handler to read: no such
// socket, nobody listening, a server of another user, or fewer than nine bytes sent.
bool read_vector(const std::string& socket_path, HandlerHead& head);

// Calls one service: connects, takes the head, sends the request, reads the answer. Returns 0, or
// -1 when the companion could not be reached or broke off.
int call_service(const std::string& socket_path, uint8_t function, std::string_view request,
                 std::string& answer);

// Server side.

// Makes a new directory only its owner can enter, under $XDG_RUNTIME_DIR when that is usable,
// else under $TMPDIR or /tmp. Returns 0, or an errno value.
int make_private_directory(std::string& directory);

// A listening socket at `path` (replacing nothing: the path must be free). Returns its descriptor
// (close-on-exec), or -1 with errno set.
int listen_on_socket(const std::string& path);

// True when the peer of a connected Unix socket runs as this process's effective user.
bool peer_is_own_user(int fd);

// Answers one request: the function number (ah), the request payload, the answer payload to fill.
using ServiceAnswer =
    std::function<void(uint8_t function, std::string_view request, std::string& answer)>;

// Accepts one connection on `listen_fd` and serves it to its end: refuses a peer of another user
// (closes without a byte), else sends `head` and answers requests until the client closes.
// Returns 0 served, 1 refused, -1 when nothing could be accepted.
int serve_connection(int listen_fd, const HandlerHead& head, const ServiceAnswer& answer);

}  // namespace quon
