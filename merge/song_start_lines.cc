#include "merge/song_start_lines.h"

#include "merge/slg_text.h"

namespace quon {

namespace {

// The controllers set at a clean seam, in the order sent: the sustain, sostenuto and soft pedals
// lifted and all notes off (after the pedals, which would otherwise hold them), the bend
// centred, the modulation at 0 and all controllers reset.
constexpr int kSustain = 64;
constexpr int kSostenuto = 66;
constexpr int kSoft = 67;
constexpr int kAllNotesOff = 123;
constexpr int kModulation = 1;
constexpr int kResetAllControllers = 121;
// A note-off's velocity for a release that has none of its own.
constexpr int kReleaseVelocity = 64;

std::string channel_mark_of(int channel) {
  return zero_padded(channel, 2) + ":";
}

void clean_seam(const SongStart& start, const std::string& at, std::vector<std::string>& lines) {
  for (const SoundingNote& note : start.previous->facts().sounding) {
    for (int i = 0; i < note.count; ++i) {
      lines.push_back(at + channel_mark_of(note.channel) + "OFF " + key_name(note.key) + " " +
                      plain_number(kReleaseVelocity));
    }
  }
  for (int channel = 1; channel <= 16; ++channel) {
    if ((start.channels_so_far >> channel & 1) == 0) continue;
    const std::string mark = at + channel_mark_of(channel);
    for (int controller : {kSustain, kSostenuto, kSoft, kAllNotesOff}) {
      lines.push_back(mark + "CC " + plain_number(controller) + " 0");
    }
    lines.push_back(mark + "BEND 0");
    lines.push_back(mark + "CC " + plain_number(kModulation) + " 0");
    lines.push_back(mark + "CC " + plain_number(kResetAllControllers) + " 0");
  }
}

std::string base_name_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool has_name(const SongFacts& facts) {
  for (const std::string& line : facts.title_lines) {
    if (!data_bytes(line).empty()) return true;
  }
  return false;
}

void marker(const SongStart& start, const std::string& at, std::vector<std::string>& lines) {
  const SongFacts& facts = start.song->facts();
  if (!has_name(facts)) {
    lines.push_back(at + "@MARKER " + quoted_text(base_name_of(start.file_name)));
    return;
  }
  // The name's data as they stand, continuation lines and all: the marker carries its bytes.
  lines.push_back(at + "@MARKER" + facts.title_lines.front());
  lines.insert(lines.end(), facts.title_lines.begin() + 1, facts.title_lines.end());
}

}  // namespace

bool writes_song_start_lines(const MergeOptions& options) {
  return options.seams == SeamStyle::kClean || options.markers ||
         options.song_end == SongEnd::kExact;
}

std::vector<std::string> song_start_lines(const SongStart& start, const MergeOptions& options) {
  std::vector<std::string> lines;
  const std::string at = plain_number(start.offset + 1) + "|1|000 ";
  if (start.previous != nullptr && options.seams == SeamStyle::kClean) {
    clean_seam(start, at, lines);
  }
  // A song that has a meter of its own at its start has that line moved here; one without
  // starts in 4/4, which the compiler writes only where the meter in force differs.
  const SongPlacement* before = start.previous != nullptr ? &start.previous->placement : nullptr;
  if (before != nullptr && before->cut && start.song->beat_state == BeatState::kMarked &&
      !start.song->facts().opens_with_meter) {
    lines.push_back(cut_position(*before, start.offset) + " @BEAT 4/4 default");
  }
  if (options.markers) marker(start, at, lines);
  return lines;
}

std::string song_title(const SongFacts& facts, std::string_view file_name) {
  if (!has_name(facts)) return base_name_of(file_name);
  std::string bytes;
  for (const std::string& line : facts.title_lines) bytes += data_bytes(line);
  return bytes;
}

}  // namespace quon
