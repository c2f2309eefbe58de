// Songs of the RCP family made by the tests, the benchmark and the demo: the files are built
// byte by byte from a description, so that no song from elsewhere is needed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace rcp_testing {

// One record: a note (command below 0x80, the key) or a command with its fields.
struct Event {
  int command = 0;
  int step = 0;  // 8 bits in RCP and MCP files, 16 in G36
  int gate = 0;
  int velocity = 0;
};

Event note(int key, int step, int gate, int velocity);
Event command(int code, int step = 0, int gate = 0, int velocity = 0);
Event measure_end();
Event track_end();
Event loop_start();
Event loop_end(int count);
// A same-measure record naming record `index` of its track (0: the first after the header).
Event rcp_same_measure(int index);
Event g36_same_measure(int index);
// A comment (F6 and its continuation records) of an RCP track: two bytes a record.
std::vector<Event> rcp_comment(const std::string& text);

struct TrackPlan {
  int channel = 0;     // the channel byte: 0xFF off, 0-15 port A, 16-31 port B
  int key = 0;         // the key byte
  int step_shift = 0;  // the ST+ byte
  bool muted = false;
  std::string name;
  std::vector<Event> events;           // a track end is added when the last is none
  std::optional<size_t> length_field;  // in place of the true length
};

struct SongPlan {
  std::string title;
  std::vector<std::string> memo_lines;
  int timebase = 48;
  int tempo = 120;
  int numerator = 4;
  int denominator = 4;
  int key = 0;
  int play_bias = 0;
  std::string cm6, gsd, gsd2;
  // Memo and data of each user exclusive; the data is padded with F7.
  std::array<std::pair<std::string, std::string>, 8> user_exclusives;
  int track_count = 36;  // 18 or 36; the tracks are padded with empty ones up to it
  int count_byte = -1;   // RCP: the track count byte as written (0 for the oldest files)
  std::vector<TrackPlan> tracks;
};

std::string rcp_file(const SongPlan& song);
std::string g36_file(const SongPlan& song);

struct McpPlan {
  std::string title;
  int timebase = 48;
  int tempo = 120;
  int numerator = 4;
  int denominator = 4;
  int key = 0;
  std::array<int, 9> channels = {0, 1, 2, 3, 4, 5, 6, 7, 9};  // tracks 1-9, -1 off
  std::array<std::string, 9> names;
  std::string mtd;  // "NAME.MTD"
  // The ten tracks in MCP codes: the rhythm patterns, eight tracks, the rhythm sequence. Each
  // gets its track end.
  std::array<std::vector<Event>, 10> tracks;
};

std::string mcp_file(const McpPlan& song);

// A rhythm pattern of MCP: sixteen shots, each its twelve 2-bit velocity choices (slot 0 in the
// top bits) and its step, then the measure end.
std::vector<Event> mcp_pattern(const std::array<std::pair<int, int>, 16>& shots);

// Control files with their marks and every setting 0, for the tests to fill in: a CM6 file of an
// MT-32 or (`cm64`) of a CM-64, a GSD file.
std::string blank_cm6(bool cm64);
std::string blank_gsd();

// Records of a song for speed trials: `tracks` tracks of notes on their channels, `events` records
// in all, with loops and same measures among them.
SongPlan large_song(int tracks, int events);

}  // namespace rcp_testing
