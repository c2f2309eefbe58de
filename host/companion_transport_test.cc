/*
 * Tests the transport from the table text up to whole connections between processes. The first
 * tests need no socket: they check the table format, the byte order and the private directory. The
 * service tests talk to a fake handler or to a listener that stays silent. The credential tests
 * fork processes that take another user's identity, once as the client and once as the server, and
 * are skipped without superuser rights.
 */
#include "host/companion_transport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/fake_handler.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

TEST(VectorTable, ReadsWellFormedEntriesAndSkipsTheRest) {
  // Three entries survive. The others fail on an empty entry, a number outside 1 to 255, a
  // relative path, a letter for a number, a missing number, a missing "=" or a number of four
  // digits.
  VectorTable table = parse_vector_table(
      "96=/run/q/96;;0=/z;256=/z;7=relative;x=/z;200=/run/q/200;=/z;12;9=/a=b;1000=/z");
  EXPECT_EQ(table[96], "/run/q/96");
  EXPECT_EQ(table[200], "/run/q/200");
  EXPECT_EQ(table[9], "/a=b");
  int published = 0;
  for (const std::string& path : table) published += !path.empty();
  EXPECT_EQ(published, 3);
  // The text comes out in order of vector number, so 9 leads although it was read last.
  EXPECT_EQ(format_vector_table(table), "9=/a=b;96=/run/q/96;200=/run/q/200");
  EXPECT_EQ(parse_vector_table(format_vector_table(table).c_str()), table);
  EXPECT_EQ(format_vector_table(parse_vector_table(nullptr)), "");
}

TEST(Payload, WordsAndLengthsAreLittleEndianAndZeroPastTheEnd) {
  std::string payload;
  put_word(payload, 0x1234);
  put_length(payload, 3000);
  // 1234h gives 34 12, and 3000, which is 0BB8h, gives B8 0B 00 00. The explicit size 6 keeps the
  // closing zeros in the expected string.
  EXPECT_EQ(payload, std::string("\x34\x12\xB8\x0B\0\0", 6));
  EXPECT_EQ(word_at(payload, 0), 0x1234);
  EXPECT_EQ(length_at(payload, 2), 3000u);
  // The payload has six bytes, so a word at 5 lacks one byte and a length at 3 lacks one too; a
  // part of a number also reads as 0.
  EXPECT_EQ(word_at(payload, 5), 0);
  EXPECT_EQ(length_at(payload, 3), 0u);
}

TEST(PrivateDirectory, OnlyItsOwnerMayEnter) {
  ScratchDirectory scratch;
  setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
  std::string directory;
  ASSERT_EQ(make_private_directory(directory), 0);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(directory.rfind(scratch.path() + "/quon-", 0), 0u) << directory;
  struct stat st;
  ASSERT_EQ(stat(directory.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
}

TEST(Service, RequestAndAnswerTravelWhole) {
  ScratchDirectory scratch;
  FakeHandler::Script script;
  // The 13 bytes include a zero in the middle, so an answer handled as a C string would lose
  // "tail".
  script.home = std::string("C:\\HOME\\\0tail", 13);
  FakeHandler handler(scratch / "96", scratch / "log", script);
  ASSERT_TRUE(handler.running());

  HandlerHead head;
  ASSERT_TRUE(read_vector(scratch / "96", head));
  EXPECT_EQ(head, handler_head("quon001"));

  std::string answer;
  std::string big(200000, 'x');
  // The zero in front does the same for the request: its payload must be counted and not measured
  // by a terminator.
  big[0] = '\0';
  ASSERT_EQ(call_service(scratch / "96", 0x05, big, answer), 0);
  EXPECT_EQ(answer, "");
  ASSERT_EQ(call_service(scratch / "96", 0x01, "", answer), 0);
  EXPECT_EQ(answer, script.home);

  std::vector<RecordedRequest> requests = handler.requests();
  // read_vector connected as well but sent no request, so only the two service calls are recorded.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].function, 0x05);
  EXPECT_EQ(requests[0].payload, big);
  EXPECT_EQ(requests[1].function, 0x01);
}

TEST(Service, NoHandlerMeansNothingToRead) {
  ScratchDirectory scratch;
  HandlerHead head;
  std::string answer = "stale";
  EXPECT_FALSE(read_vector(scratch / "none", head));
  EXPECT_FALSE(read_vector(std::string(200, 'a'), head));  // longer than a socket path may be
  EXPECT_EQ(call_service(scratch / "none", 0x01, "", answer), -1);
  EXPECT_EQ(answer, "");

  // Something listening that never sends a head is no handler either.
  int fd = listen_on_socket(scratch / "mute");
  ASSERT_GE(fd, 0);
  // The child inherits the listening socket and plays the server, because read_vector blocks in
  // this process until the connection is closed.
  pid_t child = fork();
  if (child == 0) {
    int peer = accept(fd, nullptr, nullptr);
    (void)peer;
    _exit(0);  // closes without a byte
  }
  EXPECT_FALSE(read_vector(scratch / "mute", head));
  waitpid(child, nullptr, 0);
  close(fd);
}

// Connects as the user nobody and reads what the server sends: -1 when the connection was
// refused by the file system, else the number of bytes received before the server closed.
int bytes_read_as_nobody(const std::string& socket_path) {
  pid_t child = fork();
  if (child == 0) {
    // The group must be changed first, since after setuid the process no longer has the right to
    // change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(200);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(201);
    char buffer[16];
    // MSG_WAITALL waits for 16 bytes or the close, so a head sent in pieces is still counted
    // whole. The count is at most 16, well clear of the exit codes from 200 up.
    ssize_t got = recv(fd, buffer, sizeof buffer, MSG_WAITALL);
    _exit(got < 0 ? 202 : static_cast<int>(got));
  }
  int status = 0;
  waitpid(child, &status, 0);
  // -2 means that the probe itself went wrong, so it cannot be mistaken for a refusal or for zero
  // bytes.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 200 || WEXITSTATUS(status) == 202) return -2;
  return WEXITSTATUS(status) == 201 ? -1 : WEXITSTATUS(status);
}

TEST(PeerCredentials, APeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to become another user";
  ScratchDirectory scratch;
  // A socket every user may reach, so that only the credential check stands in the way.
  chmod(scratch.path().c_str(), 0755);
  std::string path = scratch / "open";
  int fd = listen_on_socket(path);
  ASSERT_GE(fd, 0);
  chmod(path.c_str(), 0777);

  // The client runs in a child so that this process stays the superuser and can serve it. Only a
  // connection that opened and then gave zero bytes counts as success.
  pid_t client = fork();
  if (client == 0) _exit(bytes_read_as_nobody(path) == 0 ? 0 : 1);
  bool answered = false;
  int served = serve_connection(fd, handler_head("quon001"),
                                [&](uint8_t, std::string_view, std::string&) { answered = true; });
  EXPECT_EQ(served, 1);
  EXPECT_FALSE(answered);
  int status = 0;
  waitpid(client, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "nobody read bytes";

  // The same server serves its own user.
  pid_t own = fork();
  // A second client on the same listening socket shows that refusing one peer closes only that
  // connection.
  if (own == 0) {
    HandlerHead head;
    _exit(read_vector(path, head) && head == handler_head("quon001") ? 0 : 1);
  }
  EXPECT_EQ(
      serve_connection(fd, handler_head("quon001"), [](uint8_t, std::string_view, std::string&) {}),
      0);
  waitpid(own, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(fd);
}

TEST(PeerCredentials, TheClientTakesNoHandlerOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to become another user";
  ScratchDirectory scratch;
  // The directory is opened to everyone because the server makes its socket there after it has
  // become another user.
  chmod(scratch.path().c_str(), 0777);
  std::string path = scratch / "theirs";
  // The pipe reports when the socket is listening. Without it read_vector could fail just because
  // the server was late, and the test would pass without the credential check being reached.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t server = fork();
  if (server == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    int fd = listen_on_socket(path);
    chmod(path.c_str(), 0777);
    char byte = fd >= 0 ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    // Sends a right head to whoever comes; only the client's own check can stop it.
    for (;;) {
      int peer = accept(fd, nullptr, nullptr);
      HandlerHead head = handler_head("quon001");
      if (write(peer, head.data(), head.size()) < 0) _exit(1);
      close(peer);
    }
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  HandlerHead head;
  EXPECT_FALSE(read_vector(path, head));
  // The server loops without end, so it has to be killed before waitpid can return.
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace

}  // namespace quon
