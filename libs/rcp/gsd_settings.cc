#include "libs/rcp/gsd_settings.h"

namespace rcp {
namespace {

constexpr size_t kSystem = 0x20;  // master tune (4 nibbles), volume, key shift, pan
constexpr size_t kReverb = 0x27;  // 7 parameters
constexpr size_t kChorus = 0x2E;  // 8 parameters
constexpr size_t kParts = 0x36;   // 16 records in channel order
constexpr size_t kPartLength = 0x7A;
constexpr size_t kDrumMaps = 0x7D6;  // 2 maps
constexpr size_t kDrumMapLength = 0x14C;
constexpr int kFirstDrumNote = 27;
// Of the 83 entries of a map only 82 are notes a map covers (27-108); the last is not sent.
constexpr size_t kDrumNotes = 82;

// Where a part's record lies in the file: block 0 is the part on channel 10, blocks 1-9 are
// channels 1-9, the rest channels 11-16.
size_t part_record(int block) {
  const int channel = block == 0 ? 9 : block <= 9 ? block - 1 : block;
  return kParts + static_cast<size_t>(channel) * kPartLength;
}

}  // namespace

SettingRuns gsd_settings(std::string_view file) {
  SettingRuns runs(file);
  // The runs that follow, and the bytes of the voice reserve and the drum maps.
  runs.reserve(4 + 7 + 8 + 1 + 16 * 9 + 2 * 4, 16 + 2 * 4 * kDrumNotes);
  runs.add(roland_address(0x40, 0, 0), kSystem, 4);
  for (int i = 0; i < 3; ++i) {
    runs.add(roland_address(0x40, 0, 4 + i), kSystem + 4 + i, 1);
  }
  // A message for each, as the editor sent them: the macro, the first of each, resets the others,
  // which then follow it.
  for (int i = 0; i < 7; ++i) {
    runs.add(roland_address(0x40, 1, 0x30 + i), kReverb + i, 1);
  }
  for (int i = 0; i < 8; ++i) {
    runs.add(roland_address(0x40, 1, 0x38 + i), kChorus + i, 1);
  }
  char* reserve = runs.add_gathered(roland_address(0x40, 1, 0x10), 16);
  for (int block = 0; block < 16; ++block) reserve[block] = file[part_record(block) + 0x79];
  for (int block = 0; block < 16; ++block) {
    const size_t at = part_record(block);
    runs.add(roland_address(0x40, 0x10 | block, 0), at, 0x23);
    runs.add(roland_address(0x40, 0x10 | block, 0x30), at + 0x23, 8);
    runs.add(roland_address(0x40, 0x10 | block, 0x40), at + 0x2B, 12);
    for (int c = 0; c < 6; ++c) {
      runs.add(roland_address(0x40, 0x20 | block, c << 4), at + 0x37 + static_cast<size_t>(c) * 11,
               11);
    }
  }
  // An entry is the note's level, pan, reverb and chorus; the module takes each as a run of its
  // own (41 m2, m4, m5, m6 rr: m the map, rr the note).
  constexpr int kDrumParameters[4] = {2, 4, 5, 6};
  for (int map = 0; map < 2; ++map) {
    const size_t at = kDrumMaps + static_cast<size_t>(map) * kDrumMapLength;
    for (int p = 0; p < 4; ++p) {
      char* values = runs.add_gathered(
          roland_address(0x41, map << 4 | kDrumParameters[p], kFirstDrumNote), kDrumNotes);
      for (size_t note = 0; note < kDrumNotes; ++note) {
        values[note] = file[at + note * 4 + static_cast<size_t>(p)];
      }
    }
  }
  return runs;
}

}  // namespace rcp
