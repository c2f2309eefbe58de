// What the converters' benchmarks share: a conversion timed in memory and the program timed from
// a file to a file, each run as often as takes a second (three times at least), by the wall clock
// and by the CPU time spent, which a busy machine disturbs less. Benchmark code only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace converter_testing {

// What a run of `runs` took, in all.
struct Timing {
  int runs = 0;
  double wall_seconds = 0;
  double cpu_seconds = 0;
  double wall_each() const { return wall_seconds / runs; }
  double cpu_each() const { return cpu_seconds / runs; }
};

// `once` run as often as takes a second, three times at least; it adds the CPU seconds it spends
// to its argument and says whether it was done. False as soon as a run was not.
bool time_runs(const std::function<bool(double& cpu_seconds)>& once, Timing& timing);

// `convert` in this process, its CPU time taken from the process's clock.
bool time_in_memory(const std::function<bool()>& convert, Timing& timing);

// The program run once as "PROGRAM -o OUT SONG"; true when it ends with status 0. The CPU seconds
// it spent are added to `cpu_seconds`.
bool run_program_once(const std::string& program, const std::string& song, const std::string& out,
                      double& cpu_seconds);

// A directory of its own for the programs' files, in memory where there is one (/dev/shm);
// removed with what it holds when it goes.
class BenchDirectory {
 public:
  explicit BenchDirectory(const std::string& name);  // "rcp2smf-bench"
  ~BenchDirectory();
  BenchDirectory(const BenchDirectory&) = delete;
  BenchDirectory& operator=(const BenchDirectory&) = delete;
  bool made() const { return !path_.empty(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline double megabytes(size_t bytes) {
  return static_cast<double>(bytes) / 1e6;
}

}  // namespace converter_testing
