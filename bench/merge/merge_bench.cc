// quon-merge at scale, in figures from one run, with the goals beside them, on two processors
// (as `taskset -c 0,1` gives them) and on all this process may use:
//   quon-merge against midicsv turning the same SMFs into CSV one after another (wall and CPU,
//   runs made in turn and their ratios taken run by run) for 2 x 1 MB, 50 x 200 KB, 500 x 5 KB and
//   30 MB + 20 KB, with quon-merge's peak memory against the inputs' size;
//   the cost of the medley options and of the merge of texts (--keep-text, the way the plan and
//   the full screen's dissolving and linking go) on 50 x 200 KB against the plain merge;
//   the time per file at 100, 1,000 and 10,000 small files, and the peak memory there.
// With --baseline QUON_MERGE, another quon-merge (the build before a change) runs paired too, and
// its figures stand beside.
// The SMFs come from slgc_smfgen. Usage: merge_bench [--quick] [--runs N] [--baseline PROGRAM]
// (--quick: a tenth of the files in the series; N runs of each measurement, 3 unless given).
// BENCH_DIR is where the files go (default: $TMPDIR or /tmp, where quon-merge makes its work
// directory too); BENCH_DIR=/dev/shm TMPDIR=/dev/shm measures on tmpfs.

#include <fcntl.h>
#include <sched.h>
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

// The processors the children run on: none given, all of this process's.
cpu_set_t g_processors;
bool g_limited = false;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program to its end with its output thrown away and measures it.
Measured run(const std::vector<std::string>& argv) {
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  std::fflush(stdout);  // the child must not write this program's lines a second time
  const auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (g_limited) sched_setaffinity(0, sizeof g_processors, &g_processors);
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
  m.wall = seconds_since(start);
  m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.peak_kib = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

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

std::vector<std::string> merge_words(const std::string& program,
                                     const std::vector<std::string>& inputs,
                                     const std::string& output,
                                     const std::vector<std::string>& options) {
  std::vector<std::string> argv = {program, "--replace", "-o", output};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), inputs.begin(), inputs.end());
  return argv;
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

const char* met(bool yes) {
  return yes ? "met" : "NOT MET";
}

struct Setting {
  std::string midicsv;
  std::string baseline;  // empty: none
  std::string dir;
  std::string smf_dir;
  int runs = 3;
  bool quick = false;
};

struct Case {
  const char* name;
  std::vector<long> bytes;
  std::vector<int> tracks;
  std::vector<int> counts;
};

const Case kCases[] = {
    {"2 x 1 MB", {1000000}, {4}, {2}},
    {"50 x 200 KB", {200000}, {4}, {50}},
    {"500 x 5 KB", {5000}, {1}, {500}},
    {"30 MB + 20 KB", {30000000, 20000}, {16, 1}, {1, 1}},
};

// quon-merge (and the baseline) against midicsv, runs in turn, ratios run by run.
bool against_midicsv(const Setting& setting, const char* cores) {
  std::printf(
      "\n%s: quon-merge against midicsv of the same SMFs (each to CSV, one after "
      "another)\n",
      cores);
  std::printf("%-14s %8s %15s %15s %13s %9s %9s  %s\n", "", "input", "quon-merge s", "midicsv s",
              "ratio", "peak KiB", "limit", "goals: CPU <= 0.3x; wall <= 0.3x on 2 cores; peak");
  std::printf("%-14s %8s %15s %15s %13s\n", "", "MB", "wall    CPU", "wall    CPU", "wall   CPU");
  bool ok = true;
  int number = 0;
  for (const Case& c : kCases) {
    std::vector<std::string> smfs;
    for (size_t k = 0; k < c.bytes.size(); ++k) {
      const std::string name = "case" + std::to_string(number) + "-" + std::to_string(k) + ".mid";
      const std::string path = setting.smf_dir + "/" + name;
      smfs.push_back(fs::exists(path) ? path
                                      : generate(setting.smf_dir, name, c.bytes[k], c.tracks[k]));
    }
    const std::string case_dir = setting.dir + "/case" + std::to_string(number++);
    std::vector<std::string> inputs = inputs_of(case_dir, smfs, c.counts);
    const std::string output = case_dir + "/merged.mid";
    std::vector<Measured> merges, bases, csvs;
    std::vector<double> wall_ratios, cpu_ratios, base_wall, base_cpu;
    for (int i = 0; i < setting.runs; ++i) {
      merges.push_back(run(merge_words(QUON_MERGE_BINARY, inputs, output, {})));
      csvs.push_back(midicsv_once(setting.midicsv, inputs));
      wall_ratios.push_back(merges.back().wall / csvs.back().wall);
      cpu_ratios.push_back(merges.back().cpu / csvs.back().cpu);
      if (!setting.baseline.empty()) {
        bases.push_back(run(merge_words(setting.baseline, inputs, output, {})));
        base_wall.push_back(bases.back().wall / csvs.back().wall);
        base_cpu.push_back(bases.back().cpu / csvs.back().cpu);
      }
    }
    const Measured merged = median_of(merges);
    const Measured csv = median_of(csvs);
    const double mb = static_cast<double>(total_bytes(inputs)) / 1e6;
    const long limit_kib = static_cast<long>(3 * mb * 1e6 / 1024) + 10 * 1024;
    const bool cpu_met = median(cpu_ratios) <= 0.3;
    const bool wall_met = !g_limited || median(wall_ratios) <= 0.3;
    const bool peak_met = merged.peak_kib <= limit_kib;
    std::printf(
        "%-14s %8.1f %7.3f %7.3f %7.3f %7.3f %6.2f %6.2f %9ld %9ld  CPU %s%s%s, peak %s%s\n",
        c.name, mb, merged.wall, merged.cpu, csv.wall, csv.cpu, median(wall_ratios),
        median(cpu_ratios), merged.peak_kib, limit_kib, met(cpu_met), g_limited ? ", wall " : "",
        g_limited ? met(wall_met) : "", met(peak_met), merged.ok && csv.ok ? "" : "  (FAILED)");
    if (!setting.baseline.empty()) {
      const Measured base = median_of(bases);
      std::printf("%-14s %8s %7.3f %7.3f %15s %6.2f %6.2f %9ld\n", "  baseline", "", base.wall,
                  base.cpu, "", median(base_wall), median(base_cpu), base.peak_kib);
      ok = ok && base.ok;
    }
    ok = ok && merged.ok && csv.ok;
    fs::remove_all(case_dir);
  }
  return ok;
}

// What the options of a medley cost, and the merge of texts, against the plain merge.
bool medley_options(const Setting& setting, const char* cores) {
  std::printf(
      "\n%s: the medley options and the merge of texts, 50 x 200 KB: wall and CPU s, "
      "and wall against no option\n",
      cores);
  const std::string dir = setting.dir + "/medley";
  const std::string smf = setting.smf_dir + "/medley.mid";
  std::vector<std::string> inputs = inputs_of(
      dir, {fs::exists(smf) ? smf : generate(setting.smf_dir, "medley.mid", 200000, 4)}, {50});
  struct Options {
    const char* name;
    std::vector<std::string> words;
  } options[] = {
      {"none", {}},
      {"--end exact --seams clean --markers", {"--end", "exact", "--seams", "clean", "--markers"}},
      {"--end last-note --gap 1", {"--end", "last-note", "--gap", "1"}},
      {"--format 0", {"--format", "0"}},
      {"--keep-text (the merge of texts)", {"--keep-text"}},
      {"--plan=json", {"--plan=json"}},
  };
  bool ok = true;
  double plain = 0;
  for (const Options& o : options) {
    std::vector<Measured> runs, bases;
    for (int i = 0; i < setting.runs; ++i) {
      runs.push_back(run(merge_words(QUON_MERGE_BINARY, inputs, dir + "/merged.mid", o.words)));
      if (!setting.baseline.empty()) {
        bases.push_back(run(merge_words(setting.baseline, inputs, dir + "/merged.mid", o.words)));
      }
    }
    const Measured m = median_of(runs);
    ok = ok && m.ok;
    if (plain == 0) plain = m.wall;
    std::printf("%-38s %8.3f %8.3f %6.2f", o.name, m.wall, m.cpu, m.wall / plain);
    if (!bases.empty()) {
      const Measured b = median_of(bases);
      std::printf("   baseline %8.3f %8.3f", b.wall, b.cpu);
    }
    std::printf("%s\n", m.ok ? "" : "  (FAILED)");
  }
  fs::remove_all(dir);
  return ok;
}

// The time per file and the peak memory at many small files (the baseline's beside, its runs
// made in turn with quon-merge's).
bool series(const Setting& setting, const char* cores) {
  std::printf("\n%s: time per file, 1 KB SMFs of 2 tracks (a conductor and 300 events)\n", cores);
  std::printf("%8s %10s %12s %10s %12s", "files", "wall s", "per file ms", "CPU s", "peak KiB");
  std::printf("%s\n", setting.baseline.empty() ? "" : "   baseline: per file ms  peak KiB");
  const std::string small_path = setting.smf_dir + "/small.mid";
  const std::string small =
      fs::exists(small_path) ? small_path : generate(setting.smf_dir, "small.mid", 1000, 1);
  std::vector<int> counts = {100, 1000, 10000};
  if (setting.quick) counts = {10, 100, 1000};
  // Of quon-merge, then of the baseline: the time per file and the peak at the first and the
  // last count.
  struct Ends {
    double first_per_file = 0, last_per_file = 0;
    long first_peak = 0, last_peak = 0;
    void note(double per_file, long peak) {
      if (first_per_file == 0) {
        first_per_file = per_file;
        first_peak = peak;
      }
      last_per_file = per_file;
      last_peak = peak;
    }
  } ends[2];
  bool ok = true;
  for (int count : counts) {
    const std::string dir = setting.dir + "/series" + std::to_string(count);
    std::vector<std::string> inputs = inputs_of(dir, {small}, {count});
    std::vector<Measured> runs, bases;
    for (int i = 0; i < setting.runs; ++i) {
      runs.push_back(run(merge_words(QUON_MERGE_BINARY, inputs, dir + "/merged.mid", {})));
      if (!setting.baseline.empty()) {
        bases.push_back(run(merge_words(setting.baseline, inputs, dir + "/merged.mid", {})));
      }
    }
    const Measured m = median_of(runs);
    ok = ok && m.ok;
    const double per_file = m.wall / count * 1000;
    ends[0].note(per_file, m.peak_kib);
    std::printf("%8d %10.3f %12.4f %10.3f %12ld", count, m.wall, per_file, m.cpu, m.peak_kib);
    if (!bases.empty()) {
      const Measured b = median_of(bases);
      ok = ok && b.ok;
      ends[1].note(b.wall / count * 1000, b.peak_kib);
      std::printf("   %21.4f %9ld", b.wall / count * 1000, b.peak_kib);
    }
    std::printf("%s\n", m.ok ? "" : "  (FAILED)");
    fs::remove_all(dir);
  }
  const double files = static_cast<double>(counts.back() - counts.front());
  for (int k = 0; k < (setting.baseline.empty() ? 1 : 2); ++k) {
    const Ends& e = ends[k];
    const double times = e.last_per_file / e.first_per_file;
    const double growth = static_cast<double>(e.last_peak - e.first_peak) / files;
    if (k == 0) {
      std::printf("per file at %d files / at %d files: %.2fx (goal <= 1.30x: %s)\n", counts.back(),
                  counts.front(), times, met(times <= 1.3));
      std::printf("peak memory grows by %.2f KiB a file (goal <= 1 KB a file: %s)\n", growth,
                  met(growth * 1024 <= 1000));
    } else {
      std::printf("  baseline: %.2fx, %.2f KiB a file\n", times, growth);
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Setting setting;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      setting.quick = true;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      setting.runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) {
      setting.baseline = argv[++i];
    } else {
      std::fprintf(stderr, "usage: merge_bench [--quick] [--runs N] [--baseline QUON_MERGE]\n");
      return 2;
    }
  }
  setting.midicsv = where_midicsv();
  if (setting.midicsv.empty()) {
    std::fprintf(stderr, "merge_bench: needs midicsv (scripts/install-deps.sh installs it)\n");
    return 1;
  }
  const char* base_setting = std::getenv("BENCH_DIR");
  const char* tmp = std::getenv("TMPDIR");
  std::string base = base_setting != nullptr && *base_setting != '\0' ? base_setting
                     : tmp != nullptr && *tmp != '\0'                 ? tmp
                                                                      : "/tmp";
  setting.dir = base + "/quon-merge-bench-XXXXXX";
  if (mkdtemp(setting.dir.data()) == nullptr) {
    std::perror(setting.dir.c_str());
    return 1;
  }
  setting.smf_dir = setting.dir + "/smf";
  fs::create_directories(setting.smf_dir);
  cpu_set_t all;
  CPU_ZERO(&all);
  sched_getaffinity(0, sizeof all, &all);
  std::printf("medians of %d runs; %d processors in all%s\n", setting.runs, CPU_COUNT(&all),
              setting.baseline.empty() ? "" : "; the baseline is the other quon-merge");
  bool ok = true;
  for (bool two : {true, false}) {
    g_limited = two;
    CPU_ZERO(&g_processors);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &g_processors);
        ++taken;
      }
    }
    const char* cores = two ? "2 processors" : "all processors";
    ok = against_midicsv(setting, cores) && ok;
    ok = medley_options(setting, cores) && ok;
    ok = series(setting, cores) && ok;
  }
  std::error_code ignored;
  fs::remove_all(setting.dir, ignored);
  return ok ? 0 : 1;
}
