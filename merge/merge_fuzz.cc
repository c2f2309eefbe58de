// The merge's reading of SLG texts on arbitrary input: the header check, dissolving and linking
// of two texts (the input cut in two at its first NUL byte), with the options of the songs' joins
// its last byte picks, in the fuzzer's folder (in memory), as quon-merge runs them. Nothing may
// crash, and nothing but the texts, the arrange form and the work directory may appear there;
// every piece is gone afterwards. An input whose first byte is odd has its texts framed by
// headers, so that an empty corpus soon reaches the tracks.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

// Words of the texts, for the bytes F0 to FF of a framed input.
const char* const kWords[16] = {"\r\n1|1|000 ",    "\r\n2|3|010 ", "\r\n@END\r\n@MTrk 2\r\n",
                                "01:NOTE C4 100 ", "1|000",        "10:ON D4 90",
                                "10:OFF D4 64",    "@BEAT 3/4",    "@BEAT 6/8",
                                "@TEMPO 150",      "@EOT",         "@CH 3",
                                "@NAME \"",        "\r\n+ ",       "02:CC 64 127",
                                "\r\n@END\r\n"};

// A text framed by a header of the format and timebase that `choice` picks and a first track
// header, the bytes F0 to FF standing for words of the texts: so that the fuzzer dissolves
// tracks and channels, and rescales between timebases, from an empty corpus.
std::string framed(std::string_view part, int choice) {
  static const int kTimebases[8] = {48, 96, 120, 360, 384, 480, 960, 1920};
  std::string text = "%MIDIFILE\r\n@MThd\r\n@FORMAT ";
  text += (choice & 1) != 0 ? "0" : "1";
  text += "\r\n@TIMEBASE " + std::to_string(kTimebases[choice >> 1 & 7]);
  text += "\r\n@END\r\n@MTrk 1\r\n1|1|000 ";
  for (char c : part) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0xF0) {
      text += kWords[byte - 0xF0];
    } else {
      text.push_back(c);
    }
  }
  return text + "\r\n@END\r\n";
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

// Written over what the input before left rather than truncated first: the file system keeps
// its pages, and only a longer text before is cut back.
void write(const std::string& path, std::string_view contents) {
  const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  check(out >= 0);
  check(::write(out, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()));
  check(ftruncate(out, static_cast<off_t>(contents.size())) == 0);
  check(close(out) == 0);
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
  // An input whose first byte is odd has both its texts framed, each by the header its first
  // byte picks.
  const bool frames = size > 0 && (data[0] & 1) != 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (frames) bytes.remove_prefix(1);
  const size_t cut = bytes.find('\0');
  std::string texts[2] = {std::string(bytes.substr(0, cut)),
                          cut == std::string_view::npos ? "" : std::string(bytes.substr(cut + 1))};
  if (frames) {
    texts[0] = framed(texts[0], data[0] >> 1);
    texts[1] = framed(texts[1], data[0] >> 4);
  }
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
