#include "libs/rcp/song_reader.h"

#include <array>
#include <cstdio>

#include "libs/rcp/text_field.h"

namespace rcp {
namespace {

constexpr std::string_view kRcpMagic = "RCM-PC98V2.0(C)COME ON MUSIC";
constexpr std::string_view kG36Magic = "COME ON MUSIC RECOMPOSER RCP3.0";

// Where the parts of the headers lie.
constexpr size_t kRcpTracks = 0x586;
constexpr size_t kRcpUserExclusives = 0x406;
constexpr size_t kG36Tracks = 0xC98;
constexpr size_t kG36UserExclusives = 0xB18;
constexpr size_t kMcpEvents = 0x100;
constexpr int kMcpTrackCount = 10;  // the pattern track, eight tracks, the rhythm sequence

// The sizes of a track's header and of its records.
struct TrackLayout {
  size_t header;
  size_t record;
};
constexpr TrackLayout kRcpLayout = {44, 4};
constexpr TrackLayout kG36Layout = {46, 6};

std::string hex(size_t value) {
  char text[24];
  snprintf(text, sizeof text, "0x%zX", value);
  return text;
}

class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  size_t size() const { return data_.size(); }
  int u8(size_t at) const { return static_cast<uint8_t>(data_[at]); }
  int s8(size_t at) const { return static_cast<int8_t>(data_[at]); }
  int u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
  uint32_t u32(size_t at) const {
    return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
  }
  std::string_view field(size_t at, size_t n) const { return data_.substr(at, n); }

 private:
  std::string_view data_;
};

Record record_at(const Bytes& file, size_t at, FileFormat format) {
  Record r;
  r.command = static_cast<uint8_t>(file.u8(at));
  if (format == FileFormat::kG36) {
    r.velocity = static_cast<uint8_t>(file.u8(at + 1));
    r.step = static_cast<uint16_t>(file.u16(at + 2));
    r.gate = static_cast<uint16_t>(file.u16(at + 4));
  } else {
    r.step = static_cast<uint16_t>(file.u8(at + 1));
    r.gate = static_cast<uint16_t>(file.u8(at + 2));
    r.velocity = static_cast<uint8_t>(file.u8(at + 3));
  }
  return r;
}

bool is_end_mark(int command) {
  return command == kTrackEnd || command == kNoCommand;
}

// A control file's name as the header holds it, empty when none is named.
std::string file_name_field(std::string_view field) {
  return trimmed(text_field(field));
}

// The channel byte of a track header: -1 (off), 0-15 port A or 16-31 port B.
int channel_of(int byte, int track, Report& report) {
  if (byte == 0xFF) return -1;
  if (byte < 32) return byte;
  report.warn("track " + std::to_string(track) + ": channel byte " + hex(byte) +
              " names no channel; the track plays on none");
  return -1;
}

// The length a track really has: the one its header gives where that ends with an end mark
// inside the file; else up to the first end mark after it (its length field may have wrapped at
// 64 KiB). False when none is found.
bool track_length(const Bytes& file, size_t at, size_t declared, TrackLayout layout, int track,
                  size_t& length, Report& report) {
  size_t remaining = file.size() - at;
  if (declared > layout.header && declared <= remaining &&
      (declared - layout.header) % layout.record == 0 &&
      is_end_mark(file.u8(at + declared - layout.record))) {
    length = declared;
    return true;
  }
  for (size_t end = at + layout.header; end + layout.record <= file.size(); end += layout.record) {
    if (is_end_mark(file.u8(end))) {
      length = end + layout.record - at;
      report.warn("track " + std::to_string(track) + ": its length field says " +
                  std::to_string(declared) + " bytes; it is read up to its end mark (" +
                  std::to_string(length) + " bytes)");
      return true;
    }
  }
  return report.fail("track " + std::to_string(track) + " (at " + hex(at) + "): its length (" +
                     std::to_string(declared) + " bytes) leads out of the file and no end " +
                     "mark follows; the file is cut short or broken");
}

// The tracks of an RCP or G36 file from `at`; `step_shift_bytes` gets each ST+ byte as it stands.
bool read_tracks(const Bytes& file, size_t at, int count, FileFormat format, Song& song,
                 std::vector<int>& step_shift_bytes, Report& report) {
  const TrackLayout layout = format == FileFormat::kG36 ? kG36Layout : kRcpLayout;
  for (int t = 1; t <= count; ++t) {
    if (file.size() - at < layout.header + layout.record ||
        (format == FileFormat::kRcp && file.field(at, 4) == "RCFW")) {
      report.warn("the file holds " + std::to_string(t - 1) + " of the " + std::to_string(count) +
                  " tracks its header gives");
      break;
    }
    size_t declared = format == FileFormat::kG36 ? file.u32(at) : file.u16(at);
    size_t length = 0;
    if (!track_length(file, at, declared, layout, t, length, report)) return false;
    // The fields after the length: number, rhythm mode, channel, key, ST+, mode, name.
    size_t fields = at + (format == FileFormat::kG36 ? 4 : 2);
    Track track;
    track.channel = channel_of(file.u8(fields + 2), t, report);
    track.key = file.u8(fields + 3);
    step_shift_bytes.push_back(file.u8(fields + 4));
    track.muted = (file.u8(fields + 5) & 1) != 0;
    track.name = text_field(file.field(fields + 6, 36));
    track.records.reserve((length - layout.header) / layout.record);
    for (size_t r = at + layout.header; r < at + length; r += layout.record) {
      track.records.push_back(record_at(file, r, format));
    }
    song.tracks.push_back(std::move(track));
    at += length;
  }
  return true;
}

void read_user_exclusives(const Bytes& file, size_t at, size_t memo_size, Song& song) {
  for (size_t i = 0; i < song.user_exclusives.size(); ++i) {
    size_t entry = at + 48 * i;
    song.user_exclusives[i].memo = text_field(file.field(entry, memo_size));
    song.user_exclusives[i].data = std::string(file.field(entry + memo_size, 48 - memo_size));
  }
}

bool read_rcp(const Bytes& file, Song& song, Report& report) {
  if (file.size() < kRcpTracks) return report.fail("the header is cut short");
  song.format = FileFormat::kRcp;
  song.title = text_field(file.field(0x20, 64));
  for (size_t i = 0; i < 12; ++i)
    song.memo_lines.push_back(text_field(file.field(0x60 + 28 * i, 28)));
  song.timebase = file.u8(0x1C0) | file.u8(0x1E7) << 8;
  song.tempo = file.u8(0x1C1);
  song.beat_numerator = file.u8(0x1C2);
  song.beat_denominator = file.u8(0x1C3);
  song.key = file.u8(0x1C4);
  song.play_bias = file.s8(0x1C5);
  song.cm6_name = file_name_field(file.field(0x1C6, 12));
  song.gsd_name = file_name_field(file.field(0x1D6, 12));
  read_user_exclusives(file, kRcpUserExclusives, 24, song);
  // 0x24 tracks in version 2 files (and R36); the older ones have 18, marked 0x12 or 0.
  int count_byte = file.u8(0x1E6);
  int count = count_byte == 0x24 ? 36 : 18;
  std::vector<int> shifts;
  if (!read_tracks(file, kRcpTracks, count, FileFormat::kRcp, song, shifts, report)) return false;
  // ST+ is signed where the header says the version; the oldest files are read unsigned unless
  // every track's value fits the signed range the editor offered.
  bool is_signed = count_byte != 0;
  if (!is_signed) {
    is_signed = true;
    for (int byte : shifts) {
      int value = static_cast<int8_t>(byte);
      if (value < -99 || value > 99) is_signed = false;
    }
  }
  for (size_t i = 0; i < song.tracks.size(); ++i) {
    song.tracks[i].step_shift = is_signed ? static_cast<int8_t>(shifts[i]) : shifts[i];
  }
  return true;
}

bool read_g36(const Bytes& file, Song& song, Report& report) {
  if (file.size() < kG36Tracks) return report.fail("the header is cut short");
  song.format = FileFormat::kG36;
  song.title = text_field(file.field(0x20, 64));
  for (size_t i = 0; i < 12; ++i)
    song.memo_lines.push_back(text_field(file.field(0xA0 + 30 * i, 30)));
  int count = file.u16(0x208) == 36 ? 36 : 18;
  song.timebase = file.u16(0x20A);
  song.tempo = file.u16(0x20C);
  song.beat_numerator = file.u8(0x20E);
  song.beat_denominator = file.u8(0x20F);
  song.key = file.u8(0x210);
  song.play_bias = file.s8(0x211);
  song.gsd_name = file_name_field(file.field(0x298, 16));
  song.gsd2_name = file_name_field(file.field(0x2A8, 16));
  song.cm6_name = file_name_field(file.field(0x2B8, 16));
  read_user_exclusives(file, kG36UserExclusives, 23, song);
  std::vector<int> shifts;
  if (!read_tracks(file, kG36Tracks, count, FileFormat::kG36, song, shifts, report)) return false;
  for (size_t i = 0; i < song.tracks.size(); ++i) {
    song.tracks[i].step_shift = static_cast<int8_t>(shifts[i]);
  }
  return true;
}

// An MCP command as the RCP command of the same meaning; kNoCommand for those RCP lacks.
uint8_t rcp_command_of_mcp(uint8_t command) {
  if (command < 0x80 || (command >= 0xC0 && command <= 0xCF && command != 0xC4)) return command;
  switch (command) {
    case 0xD0:
      return kChannelChange;
    case 0xE0:
      return kMcpUserProgram;
    case 0xE1:
      return kPolyPressure;
    case 0xE2:
      return kControlChange;
    case 0xE3:
      return kChannelPressure;
    case 0xE4:
      return kPitchBend;
    case 0xE6:
      return kRolandDevice;
    case 0xE7:
      return kRolandBase;
    case 0xE8:
      return kRolandParameter;
    case 0xFA:
      return kTempoChange;
    case 0xFB:
      return kLoopEnd;
    case 0xFC:
      return kLoopStart;
    case kMeasureEnd:
    case kTrackEnd:
      return command;
    default:
      return kNoCommand;
  }
}

// The notes of an MCP shot's twelve slots (slot 0 plays nothing).
constexpr uint8_t kShotNotes[12] = {0, 36, 38, 41, 45, 48, 37, 39, 42, 46, 49, 51};
constexpr int kShotsPerPattern = 16;

Record note_record(int key, int step, int gate, int velocity) {
  Record r;
  r.command = static_cast<uint8_t>(key);
  r.step = static_cast<uint16_t>(step);
  r.gate = static_cast<uint16_t>(gate);
  r.velocity = static_cast<uint8_t>(velocity);
  return r;
}

// The rhythm sequence played out: per measure the shots of the pattern it names, each a note per
// slot that sounds and a silent record that carries the shot's step, then a measure end.
void play_rhythm_sequence(const std::vector<Record>& patterns, const std::vector<Record>& sequence,
                          Track& track, Report& report) {
  const size_t group = kShotsPerPattern + 1;
  size_t pattern_count = (patterns.empty() ? 0 : patterns.size() - 1) / group;  // before its end
  for (const Record& measure : sequence) {
    if (measure.command == kTrackEnd) break;
    size_t number = measure.command;
    if (number < 1 || number > pattern_count) {
      report.warn("the rhythm sequence names pattern " + std::to_string(number) +
                  ", which the file does not hold; that measure is left out");
      continue;
    }
    const Record* shots = patterns.data() + (number - 1) * group;
    bool valid = shots[kShotsPerPattern].command == kMeasureEnd;
    const int velocities[4] = {0, measure.step, measure.gate, measure.velocity};
    for (int s = 0; s < kShotsPerPattern; ++s) {
      // A shot's bytes: twelve 2-bit velocity choices, first slot in the top bits, then its step.
      const Record& shot = shots[s];
      uint32_t choices = valid ? static_cast<uint32_t>(shot.command) << 16 |
                                     static_cast<uint32_t>(shot.step) << 8 | shot.gate
                               : 0;
      for (int slot = 1; slot < 12; ++slot) {
        int choice = (choices >> (22 - 2 * slot)) & 3;
        if (choice != 0) {
          track.records.push_back(note_record(kShotNotes[slot], 0, 1, velocities[choice]));
        }
      }
      track.records.push_back(note_record(0, valid ? shot.velocity : 0, 0, 0));
    }
    Record end;
    end.command = kMeasureEnd;
    track.records.push_back(end);
  }
  Record end;
  end.command = kTrackEnd;
  track.records.push_back(end);
}

bool read_mcp(const Bytes& file, Song& song, Report& report) {
  song.format = FileFormat::kMcp;
  song.title = text_field(file.field(0x02, 30));
  song.timebase = file.u8(0x20);
  song.tempo = file.u8(0x21);
  song.beat_numerator = file.u8(0x22);
  song.beat_denominator = file.u8(0x23);
  song.key = file.u8(0x24);
  if (file.u8(0x60) != 0 && file.u8(0x60) != ' ') {
    song.mtd_name =
        file_name_field(file.field(0x60, 6)) + "." + file_name_field(file.field(0x66, 3));
  }
  // The stream of records, cut into the ten tracks at their end marks; each track's records are
  // counted first, so that each is made at its size.
  std::vector<std::vector<Record>> parts;
  parts.reserve(kMcpTrackCount + 1);
  size_t at = kMcpEvents;
  while (at + 4 <= file.size() && parts.size() < static_cast<size_t>(kMcpTrackCount)) {
    size_t end = at;
    while (end + 4 <= file.size() && file.u8(end) != kTrackEnd) end += 4;
    if (end + 4 > file.size()) break;  // no end mark: the file is cut short in this track
    std::vector<Record>& part = parts.emplace_back();
    part.reserve((end - at) / 4 + 1);
    for (; at <= end; at += 4) part.push_back(record_at(file, at, FileFormat::kMcp));
  }
  if (parts.size() < static_cast<size_t>(kMcpTrackCount)) {
    std::string track =
        parts.empty() ? "the rhythm pattern track" : "track " + std::to_string(parts.size());
    return report.fail("the file ends inside " + track +
                       " without its end mark; it is cut short or broken");
  }
  std::array<int, 256> skipped = {};
  for (int t = 1; t < kMcpTrackCount; ++t) {
    Track track;
    track.channel = file.s8(0x40 + t - 1);
    if (track.channel < -1 || track.channel > 15) {
      report.warn("track " + std::to_string(t) + ": channel " + std::to_string(track.channel) +
                  " names no channel; the track plays on none");
      track.channel = -1;
    }
    track.name = text_field(file.field(0x70 + 16 * (t - 1), 16));
    if (t == kMcpTrackCount - 1) {
      play_rhythm_sequence(parts[0], parts[t], track, report);
    } else {
      for (Record r : parts[t]) {
        uint8_t command = rcp_command_of_mcp(r.command);
        if (command == kNoCommand) {
          ++skipped[r.command];
          continue;
        }
        r.command = command;
        track.records.push_back(r);
      }
    }
    song.tracks.push_back(std::move(track));
  }
  for (int command = 0; command < 256; ++command) {
    if (skipped[command] == 0) continue;
    report.warn("command " + hex(static_cast<size_t>(command)) +
                (command == 0xF9 ? " (CMU-800)" : "") + " is not converted; passed over " +
                std::to_string(skipped[command]) + " time" + (skipped[command] == 1 ? "" : "s"));
  }
  return true;
}

}  // namespace

bool read_song(std::string_view data, NameHint hint, Song& song, Report& report) {
  song = Song();
  Bytes file(data);
  constexpr size_t kSmallest = 518;
  if (data.size() >= kRcpMagic.size() && data.substr(0, kRcpMagic.size()) == kRcpMagic) {
    if (data.size() < kSmallest) return report.fail("the file is cut short in its header");
    return read_rcp(file, song, report);
  }
  if (data.size() >= kG36Magic.size() && data.substr(0, kG36Magic.size()) == kG36Magic) {
    if (data.size() < kSmallest) return report.fail("the file is cut short in its header");
    return read_g36(file, song, report);
  }
  std::string_view magic = data.substr(0, 2);
  if (magic == "M1" || magic == "MC" ||
      (hint == NameHint::kMcp && magic == std::string_view("\0\0", 2))) {
    if (data.size() < kMcpEvents) return report.fail("the file is cut short in its header");
    return read_mcp(file, song, report);
  }
  return report.fail("not a file of the RCP family (RCP, R36, G36, G18 or MCP)");
}

}  // namespace rcp
