// The merge of many large files, in figures from one run:
//   the merge proper (check, dissolving, linking) on SLG texts, against copying those texts twice
//   with cat (the floor: the merge reads every line twice and writes it twice);
//   the whole quon-merge of the SMFs, against midicsv turning the same SMFs into text;
//   the peak memory of the merge proper for few and for many files.
// Usage: merge_bench [FILES [EVENTS_PER_FILE]]   (default 50 files of 20000 events)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "merge/format_check.h"
#include "merge/track_dissolving.h"
#include "merge/track_linking.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Measured {
  double seconds = 0;  // wall clock
  double cpu = 0;      // user and system time
  long peak_kib = 0;
  int status = 0;
};

// Runs `work` in a child process and measures its time and peak memory.
template <typename Work>
Measured measured(Work work) {
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) _exit(work());
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Measured m;
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.peak_kib = usage.ru_maxrss;
  m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

Measured shell(const std::string& command) {
  return measured([&] { return execl("/bin/sh", "sh", "-c", command.c_str(), nullptr), 127; });
}

class SilentTalk : public quon::UserTalk {
 public:
  int run_tool(const std::string&, const std::string&) override { return 0; }
  void between_steps() override {}
  void confirm_overwrite(std::string_view, std::string_view, int& answer) override { answer = 1; }
};

// The merge proper over the first `count` texts T001.SLG ... in `dir`.
int merge_proper(const std::string& dir, int count) {
  using namespace quon;
  AppState state;
  std::string error;
  // The texts' directory is the drive, as quon-merge mounts its work directory.
  start_dos_machine(state.machine, ("C=" + dir).c_str(), dir, error);
  state.current_drive = state.machine.current_drive;
  dos_path_of_host(state.machine, dir + "/", state.drive_paths[state.current_drive]);
  state.switches.merger = SwitchState::kOn;
  state.temp_dir = dir + "/work/";
  state.list_text.assign(37 * (count + 1), ' ');
  for (int i = 1; i <= count; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "T%03d    .SLG%25s", i, "");
    state.list_text.replace((i - 1) * 37, 37, line);
    state.selection.entries[i] = i;
  }
  state.selection.count = count;
  SilentTalk talk;
  MergeCheck check = check_merge_texts(state, talk);
  if (!dissolve_tracks(state, talk, check).ok()) return 1;
  if (!link_tracks(state, talk, check).ok()) return 1;
  return check.found_count == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 50;
  const int events = argc > 2 ? std::atoi(argv[2]) : 20000;
  std::string dir = (fs::temp_directory_path() / "quon-merge-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  fs::create_directories(dir + "/smf");
  fs::create_directories(dir + "/slg/work");
  const std::string slgc = SLGC_BINARY;

  std::printf("%d files of %d events (4 tracks each)\n", files, events);
  for (int i = 1; i <= files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "T%03d", i);
    std::string smf = dir + "/smf/" + name + ".MID";
    std::string command = std::string(SMFGEN_BINARY) + " large 4 " + std::to_string(events / 4) +
                          " " + smf + " && '" + slgc + "' -o " + dir + "/slg/" + name + ".SLG " +
                          smf;
    if (std::system(command.c_str()) != 0) return 1;
  }
  Measured size = shell("du -sk " + dir + "/slg | cut -f1 > " + dir + "/size");
  (void)size;
  std::FILE* size_file = std::fopen((dir + "/size").c_str(), "r");
  long kib = 0;
  if (size_file != nullptr && std::fscanf(size_file, "%ld", &kib) != 1) kib = 0;
  if (size_file != nullptr) std::fclose(size_file);
  std::printf("SLG texts: %.1f MiB\n", static_cast<double>(kib) / 1024.0);

  const std::string slg_dir = dir + "/slg";
  Measured merge = measured([&] { return merge_proper(slg_dir, files); });
  fs::remove(slg_dir + "/SMFmerge.SLG");
  Measured floor = shell("cat " + slg_dir + "/T*.SLG > " + dir + "/copy1 && cat " + dir +
                         "/copy1 > " + dir + "/copy2");
  fs::remove(dir + "/copy1");
  fs::remove(dir + "/copy2");
  Measured few = measured([&] { return merge_proper(slg_dir, std::min(files, 5)); });
  fs::remove(slg_dir + "/SMFmerge.SLG");
  std::printf("merge proper (check, dissolving, linking): %.3f s, cpu %.3f s   (status %d)\n",
              merge.seconds, merge.cpu, merge.status);
  std::printf(
      "cat twice (the floor):                      %.3f s, cpu %.3f s   ratio %.2f (goal <= 3)\n",
      floor.seconds, floor.cpu, merge.seconds / floor.seconds);
  std::printf("peak memory of the merge proper: %ld KiB for %d files, %ld KiB for %d files\n",
              merge.peak_kib, files, few.peak_kib, std::min(files, 5));

  Measured whole = shell("cd " + dir + "/smf && '" QUON_MERGE_BINARY "' --replace T*.MID");
  Measured csv =
      shell("cd " + dir + "/smf && for f in T*.MID; do midicsv \"$f\" > \"$f.csv\"; done");
  std::printf("quon-merge of the SMFs:   %.3f s, cpu %.3f s   (status %d, peak %ld KiB)\n",
              whole.seconds, whole.cpu, whole.status, whole.peak_kib);
  std::printf("midicsv of the same SMFs: %.3f s, cpu %.3f s   ratio %.2f (goal <= 1)\n",
              csv.seconds, csv.cpu, whole.seconds / csv.seconds);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return merge.status == 0 && whole.status == 0 ? 0 : 1;
}
