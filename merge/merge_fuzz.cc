// The merge's reading of SLG texts on arbitrary input: the header check, dissolving and linking
// of two texts (the input cut in two at its first NUL byte), with the options of the songs' joins
// its last byte picks, in a scratch directory. Nothing may crash, and nothing but the texts, the
// arrange form and the work directory may appear there; every piece is gone afterwards.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "merge/format_check.h"
#include "merge/track_dissolving.h"
#include "merge/track_linking.h"

#include "tests/support/fuzz_support.h"

namespace quon {
namespace {

class QuietTalk : public UserTalk {
 public:
  int run_tool(const ToolRun&) override { return 0; }
  void between_steps() override {}
  void confirm_overwrite(std::string_view, std::string_view, OverwriteAnswer& answer) override {
    answer = OverwriteAnswer::kSkipAll;
  }
};

const std::string& scratch() {
  static const std::string path = [] {
    const std::string& directory = fuzz_scratch_directory("QM");
    std::filesystem::create_directory(directory + "/work");
    return directory;
  }();
  return path;
}

void write(const std::string& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

}  // namespace
}  // namespace quon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  namespace fs = std::filesystem;
  const std::string& dir = scratch();
  static const std::string drive_setting = "C=" + dir;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t cut = bytes.find('\0');
  write(dir + "/A.SLG", bytes.substr(0, cut));
  write(dir + "/B.SLG", cut == std::string_view::npos ? "" : bytes.substr(cut + 1));

  // The scratch directory is drive C: itself, so that a name is looked up there alone, not in
  // every directory above it (and in whatever others leave in them).
  AppState state;
  std::string error;
  if (start_dos_machine(state.machine, drive_setting.c_str(), dir, error) != 0) std::abort();
  state.current_drive = state.machine.current_drive;
  dos_path_of_host(state.machine, dir + "/", state.drive_paths[state.current_drive]);
  state.switches.merger = SwitchState::kOn;
  state.temp_dir = dir + "/work/";
  for (const char* base : {"A", "B"}) {
    EngineInput input;
    input.base_name = base;
    input.extension = "SLG";
    input.kind = FileKind::kSlgText;
    state.inputs.push_back(input);
  }

  // The options of the songs' joins, from the input's last byte.
  MergeOptions options;
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  options.seams = (choice & 1) != 0 ? SeamStyle::kClean : SeamStyle::kAsTheyAre;
  options.markers = (choice & 2) != 0;
  options.song_end = (choice & 12) == 4   ? SongEnd::kLastNote
                     : (choice & 12) == 8 ? SongEnd::kExact
                                          : SongEnd::kBar;
  options.layout = (choice & 16) != 0 ? MergedLayout::kOneTrack : MergedLayout::kTracks;
  options.gap_bars = (choice & 32) != 0 ? 2 : 0;
  options.describe_songs = (choice & 64) != 0;

  QuietTalk talk;
  MergeCheck check = check_formats(state, talk);
  // A text can name track 30000: keep the linking's walk over the tracks short.
  if (check.found_count == 2 && dissolve_tracks(state, talk, check, options).ok() &&
      check.highest_track <= 200) {
    (void)link_tracks(state, talk, check, options);
  }
  discard_pieces(state);

  static const std::set<std::string> allowed = {"A.SLG", "B.SLG", "SMFmerge.SLG", "work"};
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!allowed.count(entry.path().filename().string())) {
      std::fprintf(stderr, "unexpected file %s\n", entry.path().c_str());
      std::abort();
    }
  }
  if (!fs::is_empty(dir + "/work")) std::abort();
  fs::remove(dir + "/SMFmerge.SLG");
  return 0;
}
