// The merge's reading of SLG texts on arbitrary input: the header check, dissolving and linking
// of two texts (the input cut in two at its first NUL byte), with the options of the songs' joins
// its last byte picks, in the fuzzer's folder (in memory), as quon-merge runs them. Nothing may
// crash, and nothing but the texts, the arrange form and the work directory may appear there;
// every piece is gone afterwards.

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "merge/format_check.h"
#include "merge/merge_test_scratch.h"
#include "merge/slg_text.h"
#include "merge/track_blocks.h"
#include "merge/track_dissolving.h"
#include "merge/track_linking.h"

#include "tests/support/fuzz_support.h"

namespace quon {
namespace {

// The most tracks a text may name. Beyond them a song is no different, only slower: dissolving
// notes each number it meets and the linking walks every number up to the highest.
constexpr int kMostTracks = 200;

// The highest track number that the track headers of a text name, read as dissolving reads
// them (lines end at LF, a CR before it dropped; the number after "@MTrk").
int highest_track_named(std::string_view text) {
  int highest = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = without_leading_blanks(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (opens_track_block(line)) highest = std::max(highest, track_header_number(line));
  }
  return highest;
}

// The state every input starts from, made once: the DOS view and the work directory are the
// same for all of them.
const AppState& starting_state() {
  static const AppState state = [] {
    AppState made = merge_state_in(fuzz_scratch_directory("QM"));
    for (const char* base : {"A", "B"}) {
      EngineInput input;
      input.base_name = base;
      input.extension = "SLG";
      input.kind = FileKind::kSlgText;
      made.inputs.push_back(input);
    }
    return made;
  }();
  return state;
}

void write(const std::string& path, std::string_view contents) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  check(out != nullptr);
  check(std::fwrite(contents.data(), 1, contents.size(), out) == contents.size());
  check(std::fclose(out) == 0);
}

// The names in a directory, "." and ".." left out.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  check(listing != nullptr);
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

// Nothing in the folder but the texts, the arrange form and the work directory.
void check_only_its_own(const std::string& dir) {
  for (const std::string& name : names_in(dir)) {
    if (name != "A.SLG" && name != "B.SLG" && name != "SMFmerge.SLG" && name != "WORK") {
      std::fprintf(stderr, "unexpected file %s/%s\n", dir.c_str(), name.c_str());
      std::abort();
    }
  }
}

}  // namespace
}  // namespace quon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  const std::string& dir = fuzz_scratch_directory("QM");
  // Assigned rather than made afresh: its strings keep their room from the input before.
  static AppState state;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\0');
  const std::string_view texts[2] = {bytes.substr(0, cut),
                                     cut == std::string_view::npos ? "" : bytes.substr(cut + 1)};
  for (std::string_view text : texts) {
    if (highest_track_named(text) > kMostTracks) return 0;
  }
  state = starting_state();
  write(dir + "/A.SLG", texts[0]);
  write(dir + "/B.SLG", texts[1]);

  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  MergeOptions options = join_options_of(choice);
  options.describe_songs = (choice & 64) != 0;

  QuietTalk talk;
  MergeCheck found = check_formats(state, talk);
  if (found.found_count == 2 && dissolve_tracks(state, talk, found, options).ok() &&
      found.highest_track <= kMostTracks) {
    (void)link_tracks(state, talk, found, options);
  }
  // What is left is the run's to discard; the listing that discarding takes is paid only then.
  if (!names_in(dir + "/WORK").empty()) {
    discard_pieces(state);
    check(names_in(dir + "/WORK").empty());
  }
  check_only_its_own(dir);
  std::remove((dir + "/SMFmerge.SLG").c_str());
  return 0;
}
