// The bytes of a Micro Musician song (MMC) as its file holds them, before anything is played:
// the header's fields, the sixteen tracks' 4-byte records, the rhythm track's pattern numbers, the
// rhythm header's tables and the 64 rhythm patterns. A file cut short gives the tracks and the
// patterns that are whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libs/converter/report.h"

namespace mm2 {

inline constexpr size_t kMmcTrackData = 0x200;
inline constexpr int kMmcTracks = 16;
inline constexpr int kRhythmInstruments = 32;
inline constexpr int kRhythmPatterns = 64;

struct MmcRecord {
  uint8_t code = 0;  // a note's key below 0x80
  uint8_t a = 0;     // mostly the step
  uint8_t b = 0;
  uint8_t c = 0;
};

// Record codes.
inline constexpr uint8_t kMmcProgram = 0xE0;
inline constexpr uint8_t kMmcPressure = 0xE1;
inline constexpr uint8_t kMmcControl = 0xE2;
inline constexpr uint8_t kMmcKeyPressure = 0xE3;
inline constexpr uint8_t kMmcBend = 0xE4;
inline constexpr uint8_t kMmcChannel = 0xD0;
inline constexpr uint8_t kMmcTempo = 0xFA;
inline constexpr uint8_t kMmcRepeatEnd = 0xFB;
inline constexpr uint8_t kMmcRepeatStart = 0xFC;
inline constexpr uint8_t kMmcBarLine = 0xFD;
inline constexpr uint8_t kMmcTrackEnd = 0xFE;
inline constexpr uint8_t kMmcScoreMark = 0xF0;  // a = 0 D.S. ... 6 Fine
inline constexpr uint8_t kMmcExclusive = 0xF2;

struct RhythmHit {
  uint8_t timing = 0;      // from the pattern's start, 48 a quarter note
  uint8_t instrument = 0;  // 0-31
  uint8_t strength = 0;    // 0-7, the index into the velocity table
};

struct RhythmPattern {
  int length = 0;  // its `ll 00` entry; 0 where it has none
  std::vector<RhythmHit> hits;
};

struct MmcRhythm {
  bool present = false;        // the header was found; the patterns read as far as whole
  std::vector<uint8_t> order;  // the rhythm track: a pattern number (from 1) for each bar
  std::array<uint8_t, kRhythmInstruments> notes{}, gates{};
  uint8_t channel = 9;
  std::array<uint8_t, kRhythmPatterns> lengths{};  // a bar of each pattern
  std::array<uint8_t, 8> velocities{};             // strengths 1-8
  std::vector<RhythmPattern> patterns;             // those read whole
};

struct MmcFile {
  std::string title;
  int timebase = 48;
  int tempo = 120;
  int numerator = 4;
  int denominator = 4;
  std::array<uint8_t, kMmcTracks> keys{}, channels{};
  std::array<std::string, kMmcTracks> comments;
  std::vector<std::vector<MmcRecord>> tracks;  // those whole
  bool cut = false;                            // the file ends inside a track
  MmcRhythm rhythm;
};

// False with report.error when not even the header is whole; what is cut or out of place is a
// warning.
bool read_mmc(std::string_view bytes, MmcFile& file, converter::Report& report);

}  // namespace mm2
