// quon-merge at scale, in figures from one run, with the goals beside them:
//   quon-merge against midicsv turning the same SMFs into CSV one after another (wall and CPU),
//   for 2 x 1 MB, 50 x 200 KB, 500 x 5 KB and 30 MB + 20 KB, with quon-merge's peak memory;
//   where the time of each case goes, stage by stage, read from quon-merge's progress lines;
//   the cost of the medley options (the songs' joins, one track, the plan for scripts) on
//   50 x 200 KB against the merge without them;
//   the time per file at 100, 1,000 and 10,000 small files, and the peak memory there, of the
//   whole merge and of its plan (conversion, check, dissolving and linking, without the merger).
// Every figure is the median of a few runs (the machine may be busy with other work); the ratios
// are the medians of those of runs made in turn.
// The SMFs come from slgc_smfgen. Usage: merge_bench [--quick] [--runs N]   (--quick: a tenth of
// the files in the series; N runs of each measurement, 3 unless given). BENCH_DIR is where the
// files go (default: $TMPDIR or /tmp, where quon-merge makes its work directory too). Where making
// files is slow (ext4 after many deletions), quon-merge's work files per input weigh more than
// midicsv's one output per input: BENCH_DIR=/dev/shm TMPDIR=/dev/shm measures both on tmpfs.

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Measured measured_child(pid_t child, Clock::time_point start) {
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Measured m;
  m.wall = seconds_since(start);
  m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.peak_kib = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

std::vector<char*> words_of(const std::vector<std::string>& argv) {
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  return words;
}

// Runs a program to its end with its output thrown away and measures it.
Measured run(const std::vector<std::string>& argv) {
  std::vector<char*> words = words_of(argv);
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
  return measured_child(child, start);
}

// A line the program wrote, and when it arrived.
struct TimedLine {
  double at = 0;
  std::string text;
};

// Runs a program on a terminal of its own, so that it writes its progress lines, and notes when
// each line arrives.
Measured run_on_terminal(const std::vector<std::string>& argv, std::vector<TimedLine>& lines) {
  std::vector<char*> words = words_of(argv);
  std::fflush(stdout);
  int terminal = -1;
  const auto start = Clock::now();
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);  // the progress goes to standard error only
    execv(words[0], words.data());
    _exit(127);
  }
  lines.clear();
  std::string partial;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // the child has ended (EIO once the terminal has no one on its side)
    const double at = seconds_since(start);
    partial.append(buffer, static_cast<size_t>(got));
    for (size_t end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
      std::string text = partial.substr(0, end);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      lines.push_back({at, text});
      partial.erase(0, end + 1);
    }
  }
  close(terminal);
  return measured_child(child, start);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The medians of several measurements, each figure on its own.
Measured median_of(const std::vector<Measured>& runs) {
  std::vector<double> wall, cpu, peak;
  Measured m;
  for (const Measured& one : runs) {
    wall.push_back(one.wall);
    cpu.push_back(one.cpu);
    peak.push_back(static_cast<double>(one.peak_kib));
    m.ok = m.ok && one.ok;
  }
  m.wall = median(wall);
  m.cpu = median(cpu);
  m.peak_kib = static_cast<long>(median(peak));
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

std::vector<std::string> quon_merge_words(const std::vector<std::string>& inputs,
                                          const std::string& output,
                                          const std::vector<std::string>& options) {
  std::vector<std::string> argv = {QUON_MERGE_BINARY, "--replace", "-o", output};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), inputs.begin(), inputs.end());
  return argv;
}

Measured quon_merge(const std::vector<std::string>& inputs, const std::string& output, int runs,
                    const std::vector<std::string>& options = {}) {
  std::vector<Measured> all;
  for (int i = 0; i < runs; ++i) all.push_back(run(quon_merge_words(inputs, output, options)));
  return median_of(all);
}

// midicsv of every input into a CSV file, one after another.
Measured midicsv_once(const std::string& program, const std::vector<std::string>& inputs) {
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

// The stages of a merge as its progress lines mark them: each stage ends where the first line of
// the next one arrives. The conversion's lines come once each conversion is done, so the
// conversion takes from the start (with the run's setting up) to the check's line; the merger's
// stage ends with the run (with the placing of the result and the removal of the work
// directory).
constexpr int kStages = 5;
const char* const kStageNames[kStages] = {"conversion", "check", "dissolving", "linking", "merger"};
const char* const kStageMarks[kStages] = {nullptr, "checking the texts' headers", "dissolving ",
                                          "linking the tracks", "merging into "};

struct Stages {
  double seconds[kStages] = {};
  bool complete = false;
};

Stages stages_of(const std::vector<TimedLine>& lines, double wall) {
  double starts[kStages + 1] = {0};
  bool seen[kStages] = {true};
  for (const TimedLine& line : lines) {
    for (int s = 1; s < kStages; ++s) {
      const std::string mark = std::string("quon-merge: ") + kStageMarks[s];
      if (!seen[s] && line.text.compare(0, mark.size(), mark) == 0) {
        seen[s] = true;
        starts[s] = line.at;
      }
    }
  }
  starts[kStages] = wall;
  Stages stages;
  stages.complete = std::all_of(seen, seen + kStages, [](bool b) { return b; });
  for (int s = 0; s < kStages && stages.complete; ++s)
    stages.seconds[s] = starts[s + 1] - starts[s];
  return stages;
}

Stages median_stages(const std::vector<std::string>& inputs, const std::string& output, int runs) {
  std::vector<double> seconds[kStages];
  Stages result;
  result.complete = true;
  for (int i = 0; i < runs; ++i) {
    std::vector<TimedLine> lines;
    Measured m = run_on_terminal(quon_merge_words(inputs, output, {}), lines);
    Stages one = stages_of(lines, m.wall);
    result.complete = result.complete && one.complete && m.ok;
    for (int s = 0; s < kStages; ++s) seconds[s].push_back(one.seconds[s]);
  }
  for (int s = 0; s < kStages; ++s) result.seconds[s] = median(seconds[s]);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: merge_bench [--quick] [--runs N]\n");
      return 2;
    }
  }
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
  std::printf("quon-merge against midicsv of the same SMFs (each to CSV, one after another);\n");
  std::printf("medians of %d runs\n", runs);
  std::printf("%-16s %10s %17s %17s %13s %10s  %s\n", "", "input", "quon-merge s", "midicsv s",
              "ratio", "peak KiB", "goal");
  std::printf("%-16s %10s %17s %17s %13s %10s\n", "", "", "wall     CPU", "wall     CPU",
              "wall   CPU", "");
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
  std::vector<Stages> breakdown;
  for (const Case& c : cases) {
    std::vector<std::string> smfs;
    for (size_t k = 0; k < c.bytes.size(); ++k) {
      smfs.push_back(generate(smf_dir,
                              "case" + std::to_string(number) + "-" + std::to_string(k) + ".mid",
                              c.bytes[k], c.tracks[k]));
    }
    const std::string case_dir = dir + "/case" + std::to_string(number++);
    std::vector<std::string> inputs = inputs_of(case_dir, smfs, c.counts);
    const std::string output = case_dir + "/merged.mid";
    // The two in turn, and their ratio taken run by run, so that a machine whose speed drifts
    // (other work on it) moves the ratio as little as it can.
    std::vector<Measured> merges, csvs;
    std::vector<double> wall_ratios, cpu_ratios;
    for (int i = 0; i < runs; ++i) {
      merges.push_back(run(quon_merge_words(inputs, output, {})));
      csvs.push_back(midicsv_once(midicsv_program, inputs));
      wall_ratios.push_back(merges.back().wall / csvs.back().wall);
      cpu_ratios.push_back(merges.back().cpu / csvs.back().cpu);
    }
    Measured merged = median_of(merges);
    Measured csv = median_of(csvs);
    breakdown.push_back(median_stages(inputs, output, runs));
    all_ok = all_ok && merged.ok && csv.ok && breakdown.back().complete;
    std::printf("%-16s %7.1f MB %8.3f %8.3f %8.3f %8.3f %6.2f %6.2f %10ld  %s%s\n", c.name,
                static_cast<double>(total_bytes(inputs)) / 1e6, merged.wall, merged.cpu, csv.wall,
                csv.cpu, median(wall_ratios), median(cpu_ratios), merged.peak_kib,
                c.cpu_goal ? "CPU <= 1.00x" : "wall <= 0.50x", merged.ok ? "" : "  (FAILED)");
    fs::remove_all(case_dir);
  }

  std::printf("\nwhere the time goes (wall s, from the progress lines on a terminal; the merger\n");
  std::printf("includes placing the result and removing the work directory)\n");
  std::printf("%-16s", "");
  for (const char* name : kStageNames) std::printf(" %11s", name);
  std::printf("\n");
  for (size_t i = 0; i < breakdown.size(); ++i) {
    std::printf("%-16s", cases[i].name);
    for (double seconds : breakdown[i].seconds) std::printf(" %11.3f", seconds);
    std::printf("%s\n", breakdown[i].complete ? "" : "  (FAILED)");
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
      Measured merged = quon_merge(inputs, medley_dir + "/merged.mid", runs, o.words);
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
  long first_peak = 0;
  long last_peak = 0;
  long first_plan_peak = 0;
  long last_plan_peak = 0;
  for (int count : series) {
    const std::string case_dir = dir + "/series" + std::to_string(count);
    std::vector<std::string> inputs = inputs_of(case_dir, {small}, {count});
    Measured merged = quon_merge(inputs, case_dir + "/merged.mid", runs);
    Measured plan = quon_merge(inputs, case_dir + "/merged.mid", runs, {"--plan"});
    all_ok = all_ok && merged.ok && plan.ok;
    const double per_file = merged.wall / count * 1000;
    if (first_per_file == 0) {
      first_per_file = per_file;
      first_peak = merged.peak_kib;
      first_plan_peak = plan.peak_kib;
    }
    last_per_file = per_file;
    last_peak = merged.peak_kib;
    last_plan_peak = plan.peak_kib;
    std::printf("%8d %10.3f %14.3f %10.3f %16ld %16ld%s\n", count, merged.wall, per_file,
                merged.cpu, merged.peak_kib, plan.peak_kib,
                merged.ok && plan.ok ? "" : "  (FAILED)");
    fs::remove_all(case_dir);
  }
  std::printf("per file at %d files / at %d files: %.2fx   (goal <= 1.30x)\n", series.back(),
              series.front(), last_per_file / first_per_file);
  std::printf("peak memory at %d files / at %d files: %.2fx, plan's %.2fx   (goal: flat, 1x)\n",
              series.back(), series.front(),
              static_cast<double>(last_peak) / static_cast<double>(first_peak),
              static_cast<double>(last_plan_peak) / static_cast<double>(first_plan_peak));
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return all_ok ? 0 : 1;
}
