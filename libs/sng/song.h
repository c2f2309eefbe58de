// A Ballade song (SNG, versions 1.00 to 4.00) as the reader finds it in the file: the header's
// settings, the conductor's bars and tempo records, and each part's name, module and the two
// areas of records that playback needs, still as the file's bytes (the song refers into them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sng {

// The sizes of the records of a part's two areas.
inline constexpr size_t kNoteRecord = 8;  // key, gate, step, nudge, velocity, 2 of notation, flags
inline constexpr size_t kControlRecord = 4;  // status, step, data 1, data 2
inline constexpr int kEndOfArea = 0xFC;      // in the first byte of a record: the area ends
inline constexpr int kTieFlag = 0x80;        // in a note record's flags: it continues a note

// Ticks a quarter note in every version.
inline constexpr int kTimebase = 48;

// What a part plays on, by its module byte.
enum class Module {
  kLa,        // 0: the LA synthesizer of an MT-32 or CM-64
  kPcm,       // 1: the PCM section of a CM-64
  kLaRhythm,  // 2: the LA module's rhythm part
  kGs,        // 4
  kGsRhythm,  // 5
  kUnknown,   // 3 or another byte: played as its channel's kind of part
};

// One bar of the conductor's grid.
struct Bar {
  int length = 192;  // ticks
  int numerator = 4;
  int denominator = 4;  // a power of two
};

// A record of the tempo stream: `value` (a factor of the base tempo, 64 for the base itself)
// holds for `step` ticks.
struct TempoRecord {
  int step = 0;
  int value = 64;
};

struct Part {
  int number = 1;  // from 1; part k plays on MIDI channel k
  std::string name;
  int module_byte = 0;
  Module module = Module::kLa;
  // Its keys are drums: an LA or GS rhythm part, or part 10 of a module not known.
  bool rhythm = false;
  size_t offset = 0;          // where its block starts in the file, for messages
  std::string_view notes;     // the note area as far as its "bytes used"
  std::string_view controls;  // the controller area as far as its "bytes used"
};

struct Song {
  int version = 4;      // 1 to 4, from "Ver. n.00"
  int part_count = 16;  // 10, or 16 in version 4
  std::string title;
  int transpose = 0;      // semitones, added to every key but those of rhythm parts
  int base_tempo = 120;   // quarter notes a minute for a tempo value of 64
  std::vector<Bar> bars;  // the conductor's grid, bar after bar; empty when it holds none
  std::vector<TempoRecord> tempo;
  std::vector<Part> parts;  // the parts the file holds whole, in part order
};

}  // namespace sng
