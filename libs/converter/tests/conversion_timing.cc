/*
 * Times conversions by repeating them in one loop that watches the wall clock, while each run adds
 * its own CPU time: from this process's clock when converting in memory, from the child's resource
 * usage when a program is run. A failed run ends the timing at once. The directory for the
 * programs' files is made on construction and must be tested with made() before use.
 */
#include "libs/converter/tests/conversion_timing.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>

extern char** environ;

namespace converter_testing {
namespace {

using Clock = std::chrono::steady_clock;

double process_cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

bool time_runs(const std::function<bool(double& cpu_seconds)>& once, Timing& timing) {
  timing = {};
  const auto start = Clock::now();
  auto wall = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // Both conditions must be met: runs of 0.4 s stop after the third, at 1.2 s, and runs of 2 s
  // still go three times.
  while (timing.runs < 3 || wall() < 1.0) {
    if (!once(timing.cpu_seconds)) return false;
    ++timing.runs;
  }
  timing.wall_seconds = wall();
  return true;
}

bool time_in_memory(const std::function<bool()>& convert, Timing& timing) {
  return time_runs(
      [&](double& cpu_seconds) {
        const double before = process_cpu_seconds();
        const bool done = convert();
        // This clock counts all threads of the process, so a conversion's helper threads are
        // included.
        cpu_seconds += process_cpu_seconds() - before;
        return done;
      },
      timing);
}

bool run_program_once(const std::string& program, const std::string& song, const std::string& out,
                      double& cpu_seconds) {
  const char* argv[] = {program.c_str(), "-o", out.c_str(), song.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) !=
      0) {
    return false;
  }
  int status = 0;
  rusage usage = {};
  // Gives the usage of this child alone, not the sum over all children so far; user and system
  // time are both counted.
  wait4(pid, &status, 0, &usage);
  cpu_seconds += seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

BenchDirectory::BenchDirectory(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  // mkdtemp needs the six X's at the end and writes the real name over them in place.
  std::string pattern = (base / (name + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

BenchDirectory::~BenchDirectory() {
  // Taking an error code keeps remove_all from throwing out of the destructor.
  std::error_code ignored;
  if (made()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace converter_testing
