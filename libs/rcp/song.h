// A song of the RCP family as its file holds it, before anything is played: the header's values
// and texts (bytes as they stand, Shift-JIS untouched) and each track's records in file order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rcp {

enum class FileFormat {
  kRcp,  // RCP and R36 (Recomposer 2.x): 4-byte records
  kG36,  // G36 and G18 (Recomposer 3.0): 6-byte records with 16-bit step and gate
  kMcp,  // MCP (the older Recomposer): 4-byte records, ten fixed tracks
};

// Commands of the records (the RCP codes; an MCP file's are turned into these as it is read).
inline constexpr uint8_t kUserExclusive1 = 0x90;  // 90-97
inline constexpr uint8_t kTrackExclusive = 0x98;
inline constexpr uint8_t kExternalCommand = 0x99;
inline constexpr uint8_t kDx7Function = 0xC0;  // C0-CF: DX/TX/FB-01 parameter shortcuts
inline constexpr uint8_t kYamahaBase = 0xD0;
inline constexpr uint8_t kYamahaDevice = 0xD1;
inline constexpr uint8_t kYamahaParameter = 0xD2;
inline constexpr uint8_t kYamahaParameterPlain = 0xD3;
inline constexpr uint8_t kMks7 = 0xDC;
inline constexpr uint8_t kRolandBase = 0xDD;
inline constexpr uint8_t kRolandParameter = 0xDE;
inline constexpr uint8_t kRolandDevice = 0xDF;
inline constexpr uint8_t kMcpUserProgram = 0xE0;  // only in MCP files
inline constexpr uint8_t kBankLowProgram = 0xE1;
inline constexpr uint8_t kBankHighProgram = 0xE2;
inline constexpr uint8_t kKeyScan = 0xE5;
inline constexpr uint8_t kChannelChange = 0xE6;
inline constexpr uint8_t kTempoChange = 0xE7;
inline constexpr uint8_t kChannelPressure = 0xEA;
inline constexpr uint8_t kControlChange = 0xEB;
inline constexpr uint8_t kProgramChange = 0xEC;
inline constexpr uint8_t kPolyPressure = 0xED;
inline constexpr uint8_t kPitchBend = 0xEE;
inline constexpr uint8_t kKeySignature = 0xF5;
inline constexpr uint8_t kComment = 0xF6;
inline constexpr uint8_t kContinuation = 0xF7;
inline constexpr uint8_t kLoopEnd = 0xF8;
inline constexpr uint8_t kLoopStart = 0xF9;
inline constexpr uint8_t kSameMeasure = 0xFC;
inline constexpr uint8_t kMeasureEnd = 0xFD;
inline constexpr uint8_t kTrackEnd = 0xFE;
inline constexpr uint8_t kNoCommand = 0xFF;  // a track may end with it in place of FE

// One record: a note (command below 0x80, the key) or a command with its step, gate and velocity
// fields (p0, p1 and p2 of a command).
struct Record {
  uint8_t command = 0;
  uint8_t velocity = 0;
  uint16_t step = 0;  // 8 bits in RCP and MCP files, 16 in G36
  uint16_t gate = 0;
};

struct Track {
  int channel = -1;             // -1 off, 0-15 port A, 16-31 port B
  int key = 0;                  // the key byte: bit 7 marks a rhythm track, else 7-bit signed
  int step_shift = 0;           // ST+, in ticks
  bool muted = false;           // a muted track is not played
  std::string name;             // the track's name field
  std::vector<Record> records;  // MCP's rhythm sequence: its patterns played out into notes
};

struct UserExclusive {
  std::string memo;
  std::string data;  // without the F0, padded with F7
};

struct Song {
  FileFormat format = FileFormat::kRcp;
  std::string title;
  std::vector<std::string> memo_lines;
  int timebase = 48;
  int tempo = 120;  // quarter notes a minute
  int beat_numerator = 4;
  int beat_denominator = 4;
  int key = 0;        // key signature in the F5 coding
  int play_bias = 0;  // transposition of every track but the rhythm tracks
  // Control files the header names, as they stand there (empty when none).
  std::string cm6_name, gsd_name, gsd2_name, mtd_name;
  std::array<UserExclusive, 8> user_exclusives;
  std::vector<Track> tracks;
};

}  // namespace rcp
