// Ballade songs of the tests' own, laid out from the format's facts: the header, the size table,
// the conductor (the metadata block's lengths, the grid, the heap mark, the tempo stream) and
// the parts' blocks of each version, with filler where the editor leaves slack, so that a reader
// that reads past a block's "bytes used" reads junk. Used by the tests, the fuzzer's seeds, the
// benchmark and the demo song.
#pragma once

#include <string>
#include <vector>

namespace sng_testing {

// A note area's record: `gate` 0 is a rest; `flags` 0x80 a tie.
struct NoteRecord {
  int key = 60;
  int gate = 0;
  int step = 0;
  int nudge = 0;
  int velocity = 100;
  int flags = 0;
};
NoteRecord note(int key, int gate, int step, int velocity = 100);
NoteRecord rest(int step);
NoteRecord tie(int key, int gate, int step);

// A controller area's record.
struct ControlRecord {
  int status = 0;
  int step = 0;
  int data1 = 0;
  int data2 = 0;
};
ControlRecord control(int number, int value, int step = 0);
ControlRecord program(int number, int step = 0);
ControlRecord bend(int value, int step = 0);  // 0 to 16383, 8192 the middle
ControlRecord wait(int step);

struct PartPlan {
  std::string name;
  int module = 4;  // GS; 5 GS rhythm, 0 LA, 1 PCM, 2 LA rhythm (not written in v1)
  std::vector<NoteRecord> notes;
  std::vector<ControlRecord> controls;
  bool end_marks = true;  // each area closes with its end record
};

struct BarPlan {
  int length = 192;
  int numerator = 4;
  int denominator = 4;
};

struct SongPlan {
  int version = 4;  // 1 to 4
  std::string title = "Test";
  int transpose = 0;     // not written in v1
  int base_tempo = 120;  // the byte; 0 stands for 120
  std::vector<BarPlan> bars = {{}, {}, {}, {}};
  std::vector<std::pair<int, int>> tempo = {{0, 64}};  // (step, value) records
  // Where the conductor starts after the size table (94, 2 or 0); -1: the version's own.
  int conductor_offset = -1;
  std::vector<PartPlan> parts;  // part 1 first; the rest of the 10 or 16 parts are empty
};

// The song's bytes.
std::string sng_file(const SongPlan& plan);

// Where each part's block starts in the file sng_file makes (for messages and cuts).
std::vector<size_t> part_offsets(const SongPlan& plan);

// A large song of 16 parts full of notes and controllers, for speed trials.
SongPlan large_song();

}  // namespace sng_testing
