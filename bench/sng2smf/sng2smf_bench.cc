// sng2smf beside rcp2smf, in figures from one run: each converts a large song of its own format
// that the tests' builders make (for sng2smf a v4 song of 16 parts with areas as full as their
// 16-bit lengths allow; for rcp2smf a song of 36 tracks and 200,000 records), in memory (reading,
// playing and writing the SMF bytes) and as the program from a file to a file. The figures are
// MB/s of song read, by the wall clock and by the CPU time spent, which a busy machine disturbs
// less. The goal for sng2smf: at least 50 MB/s.
// Usage: sng2smf_bench

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "libs/rcp/song_conversion.h"
#include "libs/rcp/song_reader.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"
#include "libs/sng/song_conversion.h"
#include "libs/sng/song_reader.h"
#include "libs/sng/tests/song_builder.h"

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

bool convert_sng(const std::string& file) {
  sng::Song song;
  converter::Report report;
  std::string smf;
  if (sng::read_song(file, song, report) && sng::convert_song(song, {}, smf, report)) return true;
  fprintf(stderr, "sng2smf's conversion failed: %s\n", report.error.c_str());
  return false;
}

bool convert_rcp(const std::string& file) {
  rcp::Song song;
  rcp::Report report;
  std::string smf;
  auto no_control_files = [](const std::string&) { return std::optional<std::string>(); };
  if (rcp::read_song(file, rcp::NameHint::kAny, song, report) &&
      rcp::convert_song(song, {}, no_control_files, smf, report)) {
    return true;
  }
  fprintf(stderr, "rcp2smf's conversion failed: %s\n", report.error.c_str());
  return false;
}

// Runs the program once on `song`; false when it fails. Its CPU seconds are added to `cpu`.
bool run_program(const std::string& program, const std::string& song, const std::string& out,
                 double& cpu) {
  const char* argv[] = {program.c_str(), "-o", out.c_str(), song.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) !=
      0) {
    return false;
  }
  int status = 0;
  rusage usage = {};
  wait4(pid, &status, 0, &usage);
  cpu += seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void row(const char* what, size_t song_size, int runs, double wall, double cpu) {
  printf("%-22s %6d %10.2f %10.2f %15.1f %15.1f\n", what, runs, wall / runs * 1e3, cpu / runs * 1e3,
         mb(song_size) * runs / wall, mb(song_size) * runs / cpu);
}

// As many runs of `once` as take a second, at least three; false when one fails.
bool measure(const char* what, size_t song_size, const std::function<bool(double&)>& once) {
  int runs = 0;
  double cpu = 0;
  const auto start = Clock::now();
  while (runs < 3 || seconds_since(start) < 1.0) {
    if (!once(cpu)) return false;
    ++runs;
  }
  row(what, song_size, runs, seconds_since(start), cpu);
  return true;
}

bool in_memory(const char* what, const std::string& file, bool (*convert)(const std::string&)) {
  return measure(what, file.size(), [&](double& cpu) {
    const double before = cpu_seconds();
    const bool ok = convert(file);
    cpu += cpu_seconds() - before;
    return ok;
  });
}

}  // namespace

int main() {
  const std::string sng_song = sng_testing::sng_file(sng_testing::large_song());
  const std::string rcp_song = rcp_testing::rcp_file(rcp_testing::large_song(36, 200000));
  printf(
      "songs: %.2f MB of SNG (16 parts, full areas), %.2f MB of RCP (36 tracks, 200000 "
      "records)\n\n",
      mb(sng_song.size()), mb(rcp_song.size()));
  printf("%-22s %6s %10s %10s %15s %15s\n", "", "runs", "wall ms", "CPU ms", "MB/s song wall",
         "MB/s song CPU");
  if (!in_memory("sng2smf in memory", sng_song, convert_sng)) return 1;
  if (!in_memory("rcp2smf in memory", rcp_song, convert_rcp)) return 1;

  // The programs, file to file, in a directory of memory where there is one.
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "sng2smf-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  slg_testing::write_file((dir / "BIG.SNG").string(), sng_song);
  slg_testing::write_file((dir / "BIG.RCP").string(), rcp_song);
  const bool ok = measure("sng2smf the program", sng_song.size(),
                          [&](double& cpu) {
                            return run_program(SNG2SMF_BINARY, (dir / "BIG.SNG").string(),
                                               (dir / "SNG.MID").string(), cpu);
                          }) &&
                  measure("rcp2smf the program", rcp_song.size(), [&](double& cpu) {
                    return run_program(RCP2SMF_BINARY, (dir / "BIG.RCP").string(),
                                       (dir / "RCP.MID").string(), cpu);
                  });
  fs::remove_all(dir);
  if (!ok) {
    fprintf(stderr, "a program failed\n");
    return 1;
  }
  printf("goal: at least 50 MB/s of song read for sng2smf\n");
  return 0;
}
