// How soon quon-view shows the first screen of a large SMF (about 30 MB by default), against the
// time slgc needs to read the same file into SLG text.
//
// It prints, best of three each: slgc's conversion (in process, the text thrown away), slgc's SMF
// reader alone, the slgc program writing the text file, quon-view's first screen in process
// (read, map, draw on the grid) at 80 x 25 and at 200 x 60, and the quon-view program from its
// start to the first screen on a pseudo-terminal.
//   view_first_screen_bench [TRACKS [EVENTS_PER_TRACK]]      (default 16 and 580000)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/tests/random_smf.h"
#include "tools/quon-view/file_reading.h"
#include "tools/quon-view/viewer.h"
#include "ui/screen.h"

using namespace quon;

namespace {

using Clock = std::chrono::steady_clock;

class DiscardingSink : public slg::ByteSink {
 public:
  bool write(const void*, size_t n) override {
    written += n;
    return true;
  }
  bool overwrite(uint64_t, const void*, size_t) override { return true; }
  size_t written = 0;
};

template <typename Work>
double best_seconds(Work work) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    if (!work()) return -1;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

bool slgc_converts(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  slg::FileSource in(file);
  DiscardingSink out;
  slg::Report report;
  bool ok = slg::smf_to_slg(in, out, &report);
  std::fclose(file);
  return ok;
}

bool slgc_reader(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  slg::FileSource in(file);
  slg::SmfReader reader(in);
  slg::SmfHeader header;
  slg::Track track;
  bool ok = reader.read_header(&header);
  for (int t = 0; ok && t < header.track_count; ++t) ok = reader.read_track(&track);
  std::fclose(file);
  return ok;
}

bool first_screen_in_process(const std::string& path, int rows, int columns) {
  ResizeScreen(rows, columns);
  Viewer viewer;
  open_viewer(read_viewed_file(path), viewer);
  draw_viewer(viewer);
  bool ok = viewer.mode == ViewMode::kPicture;
  close_viewer(viewer);
  return ok;
}

bool run(const char* program, char* const argv[]) {
  pid_t pid = fork();
  if (pid == 0) {
    execv(program, argv);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool slgc_program(const std::string& path, const std::string& text) {
  char* argv[] = {const_cast<char*>("slgc"), const_cast<char*>(path.c_str()),
                  const_cast<char*>("-o"), const_cast<char*>(text.c_str()), nullptr};
  return run(SLGC_PROGRAM, argv);
}

// The program on a pseudo-terminal of 80 x 25, from its start until the title of its first
// screen (which names the file) has come out; then q ends it.
bool first_screen_of_program(const std::string& path, const std::string& shown_name) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(QUON_VIEW_BINARY, "quon-view", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  bool shown = false;
  char buffer[1 << 16];
  while (!shown) {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) break;
    ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    shown = out.find(shown_name) != std::string::npos;
  }
  if (write(terminal, "q", 1) != 1) kill(pid, SIGTERM);
  // Read on until it ends, so that it is never blocked writing.
  while (read(terminal, buffer, sizeof buffer) > 0) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(terminal);
  return shown;
}

void row(const char* what, double seconds) {
  if (seconds < 0) {
    std::printf("%-52s %9s\n", what, "failed");
  } else {
    std::printf("%-52s %9.3f\n", what, seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int tracks = argc > 1 ? std::atoi(argv[1]) : 16;
  int events = argc > 2 ? std::atoi(argv[2]) : 580000;
  char directory[] = "/tmp/quon-view-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  std::string path = std::string(directory) + "/big.mid";
  std::string text = std::string(directory) + "/big.slg";
  std::string smf = slg_testing::large_smf(tracks, events, 1);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(smf.data(), 1, smf.size(), file) != smf.size()) return 1;
  std::fclose(file);
  std::printf("SMF: %d tracks of %d events, %.1f MB\n\n", tracks + 1, events,
              static_cast<double>(smf.size()) / 1e6);
  std::printf("%-52s %9s\n", "", "seconds");

  double converts = best_seconds([&] { return slgc_converts(path); });
  row("slgc reads it into SLG text (in process, text dropped)", converts);
  row("slgc's SMF reader alone", best_seconds([&] { return slgc_reader(path); }));
  row("slgc, the program, SMF to an SLG text file",
      best_seconds([&] { return slgc_program(path, text); }));
  double in_process = best_seconds([&] { return first_screen_in_process(path, 25, 80); });
  row("quon-view's first screen, 80 x 25 (in process)", in_process);
  row("quon-view's first screen, 200 x 60 (in process)",
      best_seconds([&] { return first_screen_in_process(path, 60, 200); }));
  double program = best_seconds([&] { return first_screen_of_program(path, "big.mid  "); });
  row("quon-view, the program, to its first screen (80 x 25)", program);
  if (converts > 0 && program > 0) {
    std::printf("\nquon-view's first screen takes %.2f of the time slgc needs to read the file\n",
                program / converts);
  }
  unlink(path.c_str());
  unlink(text.c_str());
  rmdir(directory);
  return 0;
}
