// mm2smf on large songs, in figures from one run: MMC songs (16 tracks of notes and a rhythm
// part, half of their bars in repeats, and all of them: the song plays twice), an MM2 song (16
// tracks of notes; its sections reach a megabyte at most) and an ESEQ stream of 16 channels, each
// of about MEGABYTES (8) MB, built here, converted in memory (reading, playing and writing the SMF
// bytes) and by the program from a file to a file. The goal: at least 50 MB/s of song read. Each
// figure is given by the wall clock and by the CPU time spent, which a busy machine disturbs
// less.
// Usage: mm2smf_bench [MEGABYTES]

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

#include "libs/mm2/song_conversion.h"
#include "libs/mm2/tests/large_songs.h"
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

double mb(size_t bytes) {
  return static_cast<double>(bytes) / 1e6;
}

// Converts the song in memory; the SMF's size, or 0 when it failed.
size_t convert_once(const std::string& file) {
  mm2::ReadOptions options;
  // Every note of these songs is played: the budget is the song's, not a bound to stop at.
  options.limits.max_played = uint64_t{1} << 26;
  options.limits.max_work = uint64_t{1} << 28;
  converter::Report report;
  std::string smf;
  if (!mm2::convert_song(file, options, smf, report)) {
    fprintf(stderr, "the conversion failed: %s\n", report.error.c_str());
    return 0;
  }
  return smf.size();
}

double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs the program once; its status, and the CPU seconds it took added to `cpu`.
int run_program(const std::string& song, const std::string& out, double& cpu) {
  std::string program = MM2SMF_BINARY;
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
  const double megabytes = argc > 1 ? atof(argv[1]) : 8;
  if (megabytes <= 0 || megabytes > 200) {
    fprintf(stderr, "usage: mm2smf_bench [MEGABYTES (up to 200)]\n");
    return 2;
  }
  const size_t bytes = static_cast<size_t>(megabytes * 1e6);
  // The program's runs in a directory of memory where there is one.
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "mm2smf-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  printf("%-22s %9s %9s %6s %10s %10s %15s %15s\n", "song", "song MB", "SMF MB", "runs", "wall ms",
         "CPU ms", "MB/s song wall", "MB/s song CPU");
  struct Format {
    const char* name;
    std::string (*make)(size_t);
  } formats[] = {{"MMC", [](size_t n) { return mm2_testing::large_mmc(n, 8); }},
                 {"MMC repeated", [](size_t n) { return mm2_testing::large_mmc(n, 16); }},
                 {"MM2", mm2_testing::large_mm2},
                 {"ESEQ", mm2_testing::large_eseq}};
  for (const Format& f : formats) {
    const std::string file = f.make(bytes);
    // As many conversions as take a second, at least three.
    size_t smf_size = 0;
    int runs = 0;
    const auto start = Clock::now();
    const double cpu_start = cpu_seconds();
    while (runs < 3 || seconds_since(start) < 1.0) {
      smf_size = convert_once(file);
      if (smf_size == 0) return 1;
      ++runs;
    }
    const double each = seconds_since(start) / runs;
    const double cpu_each = (cpu_seconds() - cpu_start) / runs;
    printf("%-22s %9.2f %9.2f %6d %10.2f %10.2f %15.1f %15.1f\n",
           (std::string(f.name) + ", in memory").c_str(), mb(file.size()), mb(smf_size), runs,
           each * 1e3, cpu_each * 1e3, mb(file.size()) / each, mb(file.size()) / cpu_each);

    const std::string song_path = (dir / "SONG.BIN").string(),
                      smf_path = (dir / "SONG.MID").string();
    slg_testing::write_file(song_path, file);
    int program_runs = 0;
    double cpu = 0;
    const auto program_start = Clock::now();
    while (program_runs < 3 || seconds_since(program_start) < 1.0) {
      if (run_program(song_path, smf_path, cpu) != 0) {
        fprintf(stderr, "mm2smf failed on the %s song\n", f.name);
        fs::remove_all(dir);
        return 1;
      }
      ++program_runs;
    }
    const double program_each = seconds_since(program_start) / program_runs;
    const double program_cpu = cpu / program_runs;
    printf("%-22s %9.2f %9.2f %6d %10.2f %10.2f %15.1f %15.1f\n",
           (std::string(f.name) + ", program").c_str(), mb(file.size()),
           mb(fs::file_size(smf_path)), program_runs, program_each * 1e3, program_cpu * 1e3,
           mb(file.size()) / program_each, mb(file.size()) / program_cpu);
  }
  fs::remove_all(dir);
  printf("goal: at least 50 MB/s of song read\n");
  return 0;
}
