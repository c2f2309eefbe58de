// rcp2smf on a large song, in figures from one run: a song of 36 tracks and 200,000 records with
// loops and same measures (built here), converted in memory (reading, playing and writing the SMF
// bytes) and by the program from a file to a file. The goal: at least 50 MB/s of SMF both ways.
// Each is given by the wall clock and by the CPU time spent, which a busy machine disturbs less.
// Usage: rcp2smf_bench [TRACKS [EVENTS]]   (default 36 tracks, 200000 records)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "libs/rcp/song_conversion.h"
#include "libs/rcp/song_reader.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double mb(size_t bytes) {
  return static_cast<double>(bytes) / 1e6;
}

// Converts the song in memory; the SMF's size, or 0 when it failed.
size_t convert_once(const std::string& file) {
  rcp::Song song;
  rcp::Report report;
  std::string smf;
  auto no_control_files = [](const std::string&) { return std::optional<std::string>(); };
  if (!rcp::read_song(file, rcp::NameHint::kAny, song, report) ||
      !rcp::convert_song(song, {}, no_control_files, smf, report)) {
    fprintf(stderr, "the conversion failed: %s\n", report.error.c_str());
    return 0;
  }
  return smf.size();
}

// Runs the program once; its status, and the CPU seconds it took added to `cpu`.
int run_program(const std::string& song, const std::string& out, double& cpu) {
  std::string program = RCP2SMF_BINARY;
  const char* argv[] = {program.c_str(), "-o", out.c_str(), song.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) !=
      0) {
    return -1;
  }
  int status = 0;
  rusage usage = {};
  wait4(pid, &status, 0, &usage);
  cpu += seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int tracks = argc > 1 ? atoi(argv[1]) : 36;
  int events = argc > 2 ? atoi(argv[2]) : 200000;
  if (tracks < 1 || tracks > 36 || events < tracks) {
    fprintf(stderr, "usage: rcp2smf_bench [TRACKS (1-36) [EVENTS]]\n");
    return 2;
  }
  std::string file = rcp_testing::rcp_file(rcp_testing::large_song(tracks, events));
  printf("song: %d tracks, %d records with loops and same measures, %.2f MB of RCP\n", tracks,
         events, mb(file.size()));

  // In memory: as many conversions as take a second, at least three.
  size_t smf_size = 0;
  int runs = 0;
  auto start = Clock::now();
  double cpu_start = cpu_seconds();
  while (runs < 3 || seconds_since(start) < 1.0) {
    smf_size = convert_once(file);
    if (smf_size == 0) return 1;
    ++runs;
  }
  double each = seconds_since(start) / runs;
  double cpu_each = (cpu_seconds() - cpu_start) / runs;
  printf("SMF: %.2f MB\n\n", mb(smf_size));
  printf("%-12s %6s %10s %10s %14s %14s\n", "", "runs", "wall ms", "CPU ms", "MB/s SMF wall",
         "MB/s SMF CPU");
  auto row = [&](const char* what) {
    printf("%-12s %6d %10.2f %10.2f %14.1f %14.1f\n", what, runs, each * 1e3, cpu_each * 1e3,
           mb(smf_size) / each, mb(smf_size) / cpu_each);
  };
  row("in memory");

  // The program, file to file, in a directory of memory where there is one.
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "rcp2smf-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  fs::path dir = pattern;
  slg_testing::write_file((dir / "BIG.RCP").string(), file);
  runs = 0;
  double cpu = 0;
  start = Clock::now();
  while (runs < 3 || seconds_since(start) < 1.0) {
    if (run_program((dir / "BIG.RCP").string(), (dir / "BIG.MID").string(), cpu) != 0) {
      fprintf(stderr, "rcp2smf failed\n");
      fs::remove_all(dir);
      return 1;
    }
    ++runs;
  }
  each = seconds_since(start) / runs;
  cpu_each = cpu / runs;
  smf_size = fs::file_size(dir / "BIG.MID");
  row("the program");
  printf("goal: at least 50 MB/s of SMF\n");
  fs::remove_all(dir);
  return 0;
}
