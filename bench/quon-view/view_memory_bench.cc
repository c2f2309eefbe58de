// What quon-view holds and how soon it answers on large and odd files: the program on a
// pseudo-terminal of 80 x 25, its peak memory (from the system's account of the child) and the
// seconds each step takes.
//
//   - a large SMF (about 101 MB by default): to its picture, then its SLG text, to the text's last
//     line, and out;
//   - the same SMF left with q while it is still being read;
//   - a text file as large, shown to its last line;
//   - a sparse file of 3 GB, and /dev/zero: what quon-view says, and how soon.
//
//   view_memory_bench [--smf-only] [TRACKS [EVENTS_PER_TRACK]]      (default 16 and 1950000)
// --smf-only leaves out the text, the sparse file and /dev/zero (which an unbounded reader would
// take until the machine's memory ends).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "libs/slg/tests/random_smf.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// quon-view on a pseudo-terminal, driven by keys and read until texts come out.
class Session {
 public:
  explicit Session(const std::string& path) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    start_ = Clock::now();
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("QUON_PLAYER", "none", 1);
      execl(QUON_VIEW_BINARY, "quon-view", path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // Reads until `text` has come out since the last wait (or the program ends, or a minute
  // passes); the seconds since the session began, or -1.
  double wait_for(const std::string& text) {
    char buffer[1 << 16];
    while (out_.find(text) == std::string::npos) {
      pollfd ready{terminal_, POLLIN, 0};
      if (poll(&ready, 1, 60000) <= 0) return -1;
      ssize_t n = read(terminal_, buffer, sizeof buffer);
      if (n <= 0) return -1;
      out_.append(buffer, static_cast<size_t>(n));
    }
    out_.erase(0, out_.find(text) + text.size());
    return seconds_since(start_);
  }

  void send(const std::string& keys) {
    if (write(terminal_, keys.data(), keys.size()) < 0) kill(pid_, SIGTERM);
  }

  // Waits for the program to end (killing it after a minute); the seconds since the session
  // began and its peak memory in MB.
  void finish(double& seconds, double& peak_mb) {
    char buffer[1 << 16];
    auto until = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      pollfd ready{terminal_, POLLIN, 0};
      if (poll(&ready, 1, 100) > 0 && read(terminal_, buffer, sizeof buffer) <= 0) break;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG | WNOWAIT) == pid_) break;
      if (Clock::now() > until) {
        kill(pid_, SIGKILL);
        break;
      }
    }
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    seconds = seconds_since(start_);
    peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;
    close(terminal_);
  }

  // Reads until nothing more has come for a while (the screen is drawn): the seconds from the
  // start of the session to the last byte, or -1 when nothing came within a minute.
  double settled() {
    char buffer[1 << 16];
    double last = -1;
    auto until = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      pollfd ready{terminal_, POLLIN, 0};
      if (poll(&ready, 1, last < 0 ? 1000 : 300) <= 0) {
        if (last >= 0 || Clock::now() > until) return last;
        continue;
      }
      ssize_t n = read(terminal_, buffer, sizeof buffer);
      if (n <= 0) return last;
      last = seconds_since(start_);
    }
  }

  double now() const { return seconds_since(start_); }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  Clock::time_point start_;
  std::string out_;
};

void row(const char* what, double value, const char* unit) {
  if (value < 0) {
    std::printf("  %-60s %10s\n", what, "failed");
  } else {
    std::printf("  %-60s %10.2f %s\n", what, value, unit);
  }
}

bool write_file(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  return ok;
}

// The seconds from `from` to `to`, or -1 when the step failed.
double step(double from, double to) {
  return to < 0 ? -1 : to - from;
}

// The file's picture, its SLG text to the last page, and out.
void picture_and_text(const std::string& path) {
  Session s(path);
  row("to the picture, from the start", s.wait_for(" bars  "), "s");
  s.settled();
  double sent = s.now();
  s.send("t");
  s.wait_for("SLG text of");
  row("t: to its SLG text, the first page drawn", step(sent, s.settled()), "s");
  sent = s.now();
  s.send("\033[F");  // End
  row("End: to the text's last page", step(sent, s.settled()), "s");
  sent = s.now();
  s.send("qq");
  double seconds = 0, peak = 0;
  s.finish(seconds, peak);
  row("q q: out", step(sent, seconds), "s");
  row("peak memory", peak, "MB");
}

// q as soon as the program has started: how soon it ends.
void left_while_reading(const std::string& path) {
  Session s(path);
  s.wait_for("\033[?1049h");  // the full screen has begun
  double sent = s.now();
  s.send("q");
  double seconds = 0, peak = 0;
  s.finish(seconds, peak);
  row("q while it reads: to the end", step(sent, seconds), "s");
  row("peak memory", peak, "MB");
}

void text_to_its_end(const std::string& path) {
  Session s(path);
  s.wait_for("Shift-JIS  lines");
  row("to the text, the first page drawn, from the start", s.settled(), "s");
  double sent = s.now();
  s.send("\033[F");
  row("End: to its last page", step(sent, s.settled()), "s");
  sent = s.now();
  s.send("q");
  double seconds = 0, peak = 0;
  s.finish(seconds, peak);
  row("q: out", step(sent, seconds), "s");
  row("peak memory", peak, "MB");
}

// What the first screen says of a file, and how soon; then q.
void first_screen(const std::string& path, const std::string& shows) {
  Session s(path);
  double shown = s.wait_for(shows);
  row(("shows \"" + shows + "\"").c_str(), shown, "s");
  s.send("q");
  double seconds = 0, peak = 0;
  s.finish(seconds, peak);
  row("peak memory", peak, "MB");
}

}  // namespace

int main(int argc, char** argv) {
  bool smf_only = argc > 1 && std::string(argv[1]) == "--smf-only";
  if (smf_only) {
    --argc;
    ++argv;
  }
  int tracks = argc > 1 ? std::atoi(argv[1]) : 16;
  int events = argc > 2 ? std::atoi(argv[2]) : 1950000;
  char directory[] = "/tmp/quon-view-memory-XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  const std::string dir = directory;
  const std::string smf_path = dir + "/big.mid", text_path = dir + "/big.txt",
                    sparse_path = dir + "/sparse.bin";
  // The files are made by a child, so that what it held does not count in the memory of the
  // programs forked from here.
  uint64_t smf_size = 0, text_size = 0;
  int sizes[2];
  if (pipe(sizes) != 0) return 1;
  pid_t maker = fork();
  if (maker == 0) {
    std::string smf = slg_testing::large_smf(tracks, events, 1);
    std::string text;
    for (long line = 1; text.size() < smf.size(); ++line) {
      text += "line " + std::to_string(line) + " of a large text, written for the benchmark\n";
    }
    int sparse = open(sparse_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool made = write_file(smf_path, smf) && write_file(text_path, text) && sparse >= 0 &&
                ftruncate(sparse, off_t{3} << 30) == 0;
    uint64_t made_sizes[2] = {smf.size(), text.size()};
    if (!made || write(sizes[1], made_sizes, sizeof made_sizes) != sizeof made_sizes) _exit(1);
    _exit(0);
  }
  uint64_t made_sizes[2] = {0, 0};
  int status = 0;
  waitpid(maker, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      read(sizes[0], made_sizes, sizeof made_sizes) != sizeof made_sizes) {
    std::fprintf(stderr, "the files could not be made in %s\n", directory);
    return 1;
  }
  smf_size = made_sizes[0];
  text_size = made_sizes[1];

  std::printf("quon-view on a pseudo-terminal of 80 x 25\n\n");
  std::printf("an SMF of %d tracks of %d events, %.1f MB:\n", tracks + 1, events,
              static_cast<double>(smf_size) / 1e6);
  picture_and_text(smf_path);
  left_while_reading(smf_path);
  if (!smf_only) {
    std::printf("a text of %.1f MB:\n", static_cast<double>(text_size) / 1e6);
    text_to_its_end(text_path);
    std::printf("a sparse file of 3 GB:\n");
    first_screen(sparse_path, "sparse.bin");
    left_while_reading(sparse_path);
    std::printf("/dev/zero:\n");
    first_screen("/dev/zero", "/dev/zero");
    left_while_reading("/dev/zero");
  }

  unlink(smf_path.c_str());
  unlink(text_path.c_str());
  unlink(sparse_path.c_str());
  rmdir(directory);
  return 0;
}
