// quon-merge at scale, in figures from one run, with the goals beside them:
//   quon-merge against midicsv turning the same SMFs into CSV one after another (wall and CPU),
//   for 2 x 1 MB, 50 x 200 KB, 500 x 5 KB and 30 MB + 20 KB;
//   the cost of the medley options (the songs' joins, one track, the plan for scripts) on
//   50 x 200 KB against the merge without them;
//   the time per file at 100, 1,000 and 10,000 small files, and the peak memory there, of the
//   whole merge and of its plan (conversion, check, dissolving and linking, without the merger).
// The SMFs come from slgc_smfgen. Usage: merge_bench [--quick]   (--quick: a tenth of the files
// in the series). BENCH_DIR is where the files go (default: $TMPDIR or /tmp, where quon-merge
// makes its work directory too).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Measured {
  double wall = 0;  // seconds
  double cpu = 0;   // user and system seconds of the child
  long peak_kib = 0;
  bool ok = true;
};

// Runs a program to its end with its output thrown away and measures it.
Measured run(const std::vector<std::string>& argv) {
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  std::fflush(stdout);  // the child must not write this program's lines a second time
  const auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(words[0], words.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Measured m;
  m.wall = std::chrono::duration<double>(Clock::now() - start).count();
  m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.peak_kib = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

std::string where_midicsv() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string path = std::string(dir) + "/midicsv";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// An SMF of about `bytes` bytes with `tracks` tracks of notes (and a conductor track).
std::string generate(const std::string& dir, const std::string& name, long bytes, int tracks) {
  const std::string path = dir + "/" + name;
  long events = std::max(2L, bytes / 3 / tracks);
  for (int attempt = 0; attempt < 3; ++attempt) {
    run({SMFGEN_BINARY, "large", std::to_string(tracks), std::to_string(events), path});
    const long size = static_cast<long>(fs::file_size(path));
    if (size > bytes * 95 / 100 && size < bytes * 105 / 100) break;
    events = std::max(2L, events * bytes / std::max(1L, size));
  }
  return path;
}

// `count` names for the same SMF in a directory of their own: the inputs of one case.
std::vector<std::string> inputs_of(const std::string& dir, const std::vector<std::string>& smfs,
                                   const std::vector<int>& counts) {
  fs::create_directories(dir);
  std::vector<std::string> inputs;
  for (size_t k = 0; k < smfs.size(); ++k) {
    for (int i = 1; i <= counts[k]; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/%zu-%05d.mid", k, i);
      inputs.push_back(dir + name);
      if (link(smfs[k].c_str(), inputs.back().c_str()) != 0) std::perror(inputs.back().c_str());
    }
  }
  return inputs;
}

Measured quon_merge(const std::vector<std::string>& inputs, const std::string& output,
                    const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {QUON_MERGE_BINARY, "--replace", "-o", output};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), inputs.begin(), inputs.end());
  return run(argv);
}

// midicsv of every input into a CSV file, one after another.
Measured midicsv(const std::string& program, const std::vector<std::string>& inputs) {
  Measured sum;
  for (const std::string& input : inputs) {
    Measured one = run({program, input, input + ".csv"});
    sum.wall += one.wall;
    sum.cpu += one.cpu;
    sum.peak_kib = std::max(sum.peak_kib, one.peak_kib);
    sum.ok = sum.ok && one.ok;
    fs::remove(input + ".csv");
  }
  return sum;
}

long total_bytes(const std::vector<std::string>& inputs) {
  long bytes = 0;
  for (const std::string& input : inputs) bytes += static_cast<long>(fs::file_size(input));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::string midicsv_program = where_midicsv();
  if (midicsv_program.empty()) {
    std::fprintf(stderr, "merge_bench: needs midicsv (scripts/install-deps.sh installs it)\n");
    return 1;
  }
  const char* base_setting = std::getenv("BENCH_DIR");
  const char* tmp = std::getenv("TMPDIR");
  std::string base = base_setting != nullptr && *base_setting != '\0' ? base_setting
                     : tmp != nullptr && *tmp != '\0'                 ? tmp
                                                                      : "/tmp";
  std::string dir = base + "/quon-merge-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror(dir.c_str());
    return 1;
  }
  const std::string smf_dir = dir + "/smf";
  fs::create_directories(smf_dir);
  std::printf("quon-merge against midicsv of the same SMFs (each to CSV, one after another)\n");
  std::printf("%-16s %12s %19s %19s %13s  %s\n", "", "input", "quon-merge s", "midicsv s", "ratio",
              "goal");
  std::printf("%-16s %12s %19s %19s %13s\n", "", "", "wall     CPU", "wall     CPU", "wall   CPU");
  struct Case {
    const char* name;
    std::vector<long> bytes;
    std::vector<int> tracks;
    std::vector<int> counts;
    bool cpu_goal;  // the goal is on CPU time, else on wall time
  } cases[] = {
      {"2 x 1 MB", {1000000}, {4}, {2}, false},
      {"50 x 200 KB", {200000}, {4}, {50}, false},
      {"500 x 5 KB", {5000}, {1}, {500}, true},
      {"30 MB + 20 KB", {30000000, 20000}, {16, 1}, {1, 1}, false},
  };
  bool all_ok = true;
  int number = 0;
  for (const Case& c : cases) {
    std::vector<std::string> smfs;
    for (size_t k = 0; k < c.bytes.size(); ++k) {
      smfs.push_back(generate(smf_dir,
                              "case" + std::to_string(number) + "-" + std::to_string(k) + ".mid",
                              c.bytes[k], c.tracks[k]));
    }
    const std::string case_dir = dir + "/case" + std::to_string(number++);
    std::vector<std::string> inputs = inputs_of(case_dir, smfs, c.counts);
    Measured merged = quon_merge(inputs, case_dir + "/merged.mid");
    Measured csv = midicsv(midicsv_program, inputs);
    all_ok = all_ok && merged.ok && csv.ok;
    std::printf("%-16s %9.1f MB %9.3f %9.3f %9.3f %9.3f %6.2f %6.2f  %s%s\n", c.name,
                static_cast<double>(total_bytes(inputs)) / 1e6, merged.wall, merged.cpu, csv.wall,
                csv.cpu, merged.wall / csv.wall, merged.cpu / csv.cpu,
                c.cpu_goal ? "CPU <= 1.00x" : "wall <= 0.50x", merged.ok ? "" : "  (FAILED)");
    fs::remove_all(case_dir);
  }

  // What the options of a medley cost: the songs' facts learnt while dissolving, the lines
  // written where songs meet, and one track for all.
  std::printf("\nthe medley options, 50 x 200 KB: wall and CPU s, and against no option\n");
  {
    const std::string medley_dir = dir + "/medley";
    std::vector<std::string> inputs =
        inputs_of(medley_dir, {generate(smf_dir, "medley.mid", 200000, 4)}, {50});
    struct Options {
      const char* name;
      std::vector<std::string> words;
    } options[] = {
        {"none", {}},
        {"--end exact --seams clean --markers",
         {"--end", "exact", "--seams", "clean", "--markers"}},
        {"--end last-note --gap 1", {"--end", "last-note", "--gap", "1"}},
        {"--format 0", {"--format", "0"}},
        {"--plan=json", {"--plan=json"}},
    };
    double plain = 0;
    for (const Options& o : options) {
      Measured merged = quon_merge(inputs, medley_dir + "/merged.mid", o.words);
      all_ok = all_ok && merged.ok;
      if (plain == 0) plain = merged.wall;
      std::printf("%-38s %9.3f %9.3f %6.2f%s\n", o.name, merged.wall, merged.cpu,
                  merged.wall / plain, merged.ok ? "" : "  (FAILED)");
    }
    fs::remove_all(medley_dir);
  }

  std::printf("\ntime per file: 1 KB SMFs of 2 tracks (a conductor and 300 events)\n");
  std::printf("%8s %10s %14s %10s %16s %16s\n", "files", "wall s", "per file ms", "CPU s",
              "peak KiB", "plan peak KiB");
  const std::string small = generate(smf_dir, "small.mid", 1000, 1);
  std::vector<int> series = {100, 1000, 10000};
  if (quick) series = {10, 100, 1000};
  double first_per_file = 0;
  double last_per_file = 0;
  long first_plan_peak = 0;
  long last_plan_peak = 0;
  for (int count : series) {
    const std::string case_dir = dir + "/series" + std::to_string(count);
    std::vector<std::string> inputs = inputs_of(case_dir, {small}, {count});
    Measured merged = quon_merge(inputs, case_dir + "/merged.mid");
    Measured plan = quon_merge(inputs, case_dir + "/merged.mid", {"--plan"});
    all_ok = all_ok && merged.ok && plan.ok;
    const double per_file = merged.wall / count * 1000;
    if (first_per_file == 0) {
      first_per_file = per_file;
      first_plan_peak = plan.peak_kib;
    }
    last_per_file = per_file;
    last_plan_peak = plan.peak_kib;
    std::printf("%8d %10.3f %14.3f %10.3f %16ld %16ld%s\n", count, merged.wall, per_file,
                merged.cpu, merged.peak_kib, plan.peak_kib,
                merged.ok && plan.ok ? "" : "  (FAILED)");
    fs::remove_all(case_dir);
  }
  std::printf("per file at %d files / at %d files: %.2fx   (goal <= 1.30x)\n", series.back(),
              series.front(), last_per_file / first_per_file);
  std::printf("plan's peak memory at %d files / at %d files: %.2fx   (goal: flat, 1x)\n",
              series.back(), series.front(),
              static_cast<double>(last_plan_peak) / static_cast<double>(first_plan_peak));
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return all_ok ? 0 : 1;
}
