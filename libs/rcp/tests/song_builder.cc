/*
 * Turns song plans into the bytes of RCP, G36 and MCP files. Header fields are put at their fixed
 * offsets, with gaps filled by zeros, and the tracks are appended at the file's end, so the header
 * must reach its full size before the first track is added. Values are cut to the width of their
 * field without an error, which lets a test write odd files too. The same event records serve the
 * three formats; only the order and width of their fields differ when written.
 */
#include "libs/rcp/tests/song_builder.h"

#include <cstdint>

namespace rcp_testing {
namespace {

// Grows the file with zeros when the bytes reach past its end and overwrites in place otherwise,
// so fields may be put in any order.
void put(std::string& file, size_t at, const std::string& bytes) {
  if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
  file.replace(at, bytes.size(), bytes);
}

// A text field of `size` bytes, padded with blanks.
std::string field(const std::string& text, size_t size) {
  // Longer text is cut by bytes, which can split a two-byte character.
  std::string f = text.substr(0, size);
  f.resize(size, ' ');
  return f;
}

std::string u8(int v) {
  return std::string(1, static_cast<char>(v & 0xFF));
}
// Low byte first: 0x1234 is written as 34 12.
std::string u16(int v) {
  return u8(v) + u8(v >> 8);
}
std::string u32(uint32_t v) {
  return u16(static_cast<int>(v & 0xFFFF)) + u16(static_cast<int>(v >> 16));
}

// Data that fills the whole field gets no F7 after it.
std::string exclusive_data(const std::string& data, size_t size) {
  std::string d = data.substr(0, size);
  d.resize(size, '\xF7');
  return d;
}

// Works on a copy, so the plan stays as it was. Only the last event is looked at; an empty track
// becomes a lone track end.
std::vector<Event> with_end(std::vector<Event> events) {
  if (events.empty() || events.back().command != 0xFE) events.push_back(track_end());
  return events;
}

// Adds tracks up to the count but never drops any: a plan with more tracks than its count keeps
// them all. The added ones take their channel from their place, so the 17th gets channel 0 again.
std::vector<TrackPlan> padded(const SongPlan& song) {
  std::vector<TrackPlan> tracks = song.tracks;
  while (tracks.size() < static_cast<size_t>(song.track_count)) {
    TrackPlan empty;
    empty.channel = static_cast<int>(tracks.size() % 16);
    tracks.push_back(empty);
  }
  return tracks;
}

// The user exclusives' table at `at`: each memo of `memo_size` bytes, then its data.
void put_user_exclusives(const SongPlan& song, size_t at, size_t memo_size, std::string& file) {
  // An entry is 48 bytes in both formats: memo and data share them as 24 and 24 in RCP, 23 and 25
  // in G36.
  for (size_t i = 0; i < 8; ++i) {
    put(file, at + 48 * i,
        field(song.user_exclusives[i].first, memo_size) +
            exclusive_data(song.user_exclusives[i].second, 48 - memo_size));
  }
}

// The tracks of an RCP file (a 44-byte header, records of 4 bytes) or a G36 file (46 bytes with a
// 32-bit length, records of 6 bytes with 16-bit step and gate).
void append_tracks(const SongPlan& song, bool g36, std::string& file) {
  int number = 1;
  for (const TrackPlan& track : padded(song)) {
    std::string body;
    for (const Event& e : with_end(track.events)) {
      body += g36 ? u8(e.command) + u8(e.velocity) + u16(e.step) + u16(e.gate)
                  : u8(e.command) + u8(e.step) + u8(e.gate) + u8(e.velocity);
    }
    // The length counts the track's header too: an RCP track holding only its end is 44 + 4 = 48.
    // A length given by the plan changes this field alone, not the records written.
    size_t length = track.length_field.value_or((g36 ? 46 : 44) + body.size());
    file += (g36 ? u32(static_cast<uint32_t>(length)) : u16(static_cast<int>(length))) +
            u8(number++) + u8(0) + u8(track.channel) + u8(track.key) + u8(track.step_shift) +
            u8(track.muted ? 1 : 0) + field(track.name, 36) + body;
  }
}

}  // namespace

Event note(int key, int step, int gate, int velocity) {
  return {key, step, gate, velocity};
}
Event command(int code, int step, int gate, int velocity) {
  return {code, step, gate, velocity};
}
Event measure_end() {
  return {0xFD, 0, 0, 0};
}
Event track_end() {
  return {0xFE, 0, 0, 0};
}
Event loop_start() {
  return {0xF9, 0, 0, 0};
}
Event loop_end(int count) {
  return {0xF8, count, 0, 0};
}
Event rcp_same_measure(int index) {
  // RCP names a measure by its byte offset from the start of the track, header included. Record
  // 100 lies at 444 = 0x1BC, so gate holds BC and velocity 01. Offsets are multiples of 4, so the
  // mask drops nothing from the low byte.
  int offset = 44 + 4 * index;
  return {0xFC, 0, offset & 0xFC, offset >> 8};
}
Event g36_same_measure(int index) {
  return {0xFC, 0, index + 48, 0};
}

// An odd text gets a blank to fill its last pair, and an empty one becomes two blanks so that the
// F6 record is still there. "abc" gives F6 with "ab", then F7 with "c ".
std::vector<Event> rcp_comment(const std::string& text) {
  std::string padded = text;
  if (padded.size() % 2 != 0) padded += ' ';
  if (padded.empty()) padded = "  ";
  std::vector<Event> events;
  for (size_t i = 0; i < padded.size(); i += 2) {
    events.push_back({i == 0 ? 0xF6 : 0xF7, 0, static_cast<uint8_t>(padded[i]),
                      static_cast<uint8_t>(padded[i + 1])});
  }
  return events;
}

std::string rcp_file(const SongPlan& song) {
  std::string file;
  // The length is given because the mark ends in zero bytes, at which a plain C string would stop.
  put(file, 0, std::string("RCM-PC98V2.0(C)COME ON MUSIC\r\n\0\0", 32));
  put(file, 0x20, field(song.title, 64));
  for (size_t i = 0; i < 12; ++i) {
    // Twelve lines are written: missing ones as blanks, while lines past the twelfth are left out.
    put(file, 0x60 + 28 * i, field(i < song.memo_lines.size() ? song.memo_lines[i] : "", 28));
  }
  put(file, 0x1B0, std::string(16, '\0'));
  // Only the low byte of the timebase fits here; the high byte goes to 0x1E7 below. A timebase of
  // 480 = 0x1E0 is split into E0 and 01.
  put(file, 0x1C0,
      u8(song.timebase) + u8(song.tempo) + u8(song.numerator) + u8(song.denominator) +
          u8(song.key) + u8(song.play_bias));
  put(file, 0x1C6, field(song.cm6, 16));
  put(file, 0x1D6, field(song.gsd, 16));
  // Without a byte given by the plan, 36 tracks are written as 0x24 and any other count as 0x12,
  // that is 18.
  int count_byte = song.count_byte >= 0 ? song.count_byte : song.track_count == 36 ? 0x24 : 0x12;
  put(file, 0x1E6, u8(count_byte) + u8(song.timebase >> 8));
  put(file, 0x1E8, std::string(0x406 - 0x1E8, '\0'));
  put_user_exclusives(song, 0x406, 24, file);
  // Must come last, as tracks are appended where the user exclusives end, at 0x406 + 8 * 48 =
  // 0x586.
  append_tracks(song, false, file);
  return file;
}

std::string g36_file(const SongPlan& song) {
  std::string file;
  put(file, 0, std::string("COME ON MUSIC RECOMPOSER RCP3.0\0", 32));
  put(file, 0x20, field(song.title, 128));
  for (size_t i = 0; i < 12; ++i) {
    put(file, 0xA0 + 30 * i, field(i < song.memo_lines.size() ? song.memo_lines[i] : "", 30));
  }
  put(file, 0x208,
      u16(song.track_count) + u16(song.timebase) + u16(song.tempo) + u8(song.numerator) +
          u8(song.denominator) + u8(song.key) + u8(song.play_bias));
  put(file, 0x212, std::string(0x298 - 0x212, '\0'));
  put(file, 0x298, field(song.gsd, 16) + field(song.gsd2, 16) + field(song.cm6, 16));
  put(file, 0x2C8, std::string(0xB18 - 0x2C8, '\0'));
  put_user_exclusives(song, 0xB18, 23, file);
  append_tracks(song, true, file);
  return file;
}

std::string mcp_file(const McpPlan& song) {
  std::string file;
  put(file, 0, "M1" + field(song.title, 30));
  put(file, 0x20,
      u8(song.timebase) + u8(song.tempo) + u8(song.numerator) + u8(song.denominator) +
          u8(song.key));
  // A channel of -1 becomes the byte FF.
  for (size_t i = 0; i < 9; ++i) put(file, 0x40 + i, u8(song.channels[i]));
  put(file, 0x50, std::string(16, '\0'));
  if (!song.mtd.empty()) {
    size_t dot = song.mtd.find('.');
    // The name is stored without its dot, as six and three bytes padded with blanks: "NAME.MTD"
    // becomes "NAME  MTD".
    put(file, 0x60,
        field(song.mtd.substr(0, dot), 6) +
            field(dot == std::string::npos ? "" : song.mtd.substr(dot + 1), 3));
  }
  for (size_t i = 0; i < 9; ++i) put(file, 0x70 + 16 * i, field(song.names[i], 16));
  // The names end at 0x100, where the tracks begin. They have no headers, so the track end of each
  // is what parts it from the next.
  for (const std::vector<Event>& track : song.tracks) {
    for (const Event& e : with_end(track)) {
      file += u8(e.command) + u8(e.step) + u8(e.gate) + u8(e.velocity);
    }
  }
  return file;
}

std::vector<Event> mcp_pattern(const std::array<std::pair<int, int>, 16>& shots) {
  std::vector<Event> events;
  for (const auto& [choices, step] : shots) {
    // The 24 bits of choices fill command, step and gate, so the shot's step has to go into the
    // velocity byte. Choices of 0xC00000 give command C0: slot 0 has choice 3, the others 0.
    events.push_back({choices >> 16 & 0xFF, choices >> 8 & 0xFF, choices & 0xFF, step});
  }
  events.push_back(measure_end());
  return events;
}

std::string blank_cm6(bool cm64) {
  std::string file(0x5849, '\0');
  put(file, 0, std::string("COME ON MUSIC\0\0\0", 16));
  put(file, 0x10, cm64 ? std::string("R CM-64   \x03\0", 12) : std::string("R MT-32   \0\0", 12));
  return file;
}

std::string blank_gsd() {
  std::string file(0xA71, '\0');
  put(file, 0, std::string("COME ON MUSIC\0GS CONTROL 1.0", 28));
  return file;
}

// The track count must not be 0, as the events are divided by it.
SongPlan large_song(int tracks, int events) {
  SongPlan song;
  song.title = "A large song";
  song.timebase = 48;
  song.track_count = 36;
  const int per_track = events / tracks;
  for (int t = 0; t < tracks; ++t) {
    TrackPlan track;
    track.channel = t % 32;
    track.name = "Track " + std::to_string(t + 1);
    // Measures of four quarter notes; every eighth measure is a loop of two passes, every
    // eighth after it names the measure before it again.
    std::vector<int> measure_starts;
    // The count is met only roughly, as whole measures are added: a plain one takes 17 records,
    // one with its loop 19. With 100 per track the measures reach 17, 34, 51, 70, 87 and stop at
    // 104.
    while (static_cast<int>(track.events.size()) + 12 < per_track) {
      int m = static_cast<int>(measure_starts.size());
      if (m % 8 == 3) track.events.push_back(loop_start());
      // Taken after the loop start, so that the index is that of the measure's first note.
      measure_starts.push_back(static_cast<int>(track.events.size()));
      if (m % 8 == 6 && m > 0) {
        // The measure before is a plain one, never itself a same-measure record. This record
        // stands for the whole measure and gets no measure end of its own.
        track.events.push_back(rcp_same_measure(measure_starts[static_cast<size_t>(m - 1)]));
        continue;
      }
      for (int n = 0; n < 4; ++n) {
        // Keys run from 36 to 95, so even key + 7 stays below 0x80 and remains a note. Four
        // records of 12 ticks make one quarter at timebase 48.
        int key = 36 + (t * 7 + m * 3 + n * 5) % 60;
        track.events.push_back(note(key, 12, 10, 64 + (n * 13 + t) % 60));
        track.events.push_back(note(key + 4, 12, 10, 64));
        track.events.push_back(command(0xEB, 12, 11, (m + n) % 128));
        track.events.push_back(note(key + 7, 12, 20, 80));
      }
      track.events.push_back(measure_end());
      if (m % 8 == 3) track.events.push_back(loop_end(2));
    }
    song.tracks.push_back(std::move(track));
  }
  return song;
}

}  // namespace rcp_testing
