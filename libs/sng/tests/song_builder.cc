#include "libs/sng/tests/song_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace sng_testing {
namespace {

constexpr size_t kSizeTable = 0x46;
constexpr char kFiller = static_cast<char>(0xA5);  // heap leftovers: no record, no length fits

void put16(std::string& s, size_t at, int value) {
  if (s.size() < at + 2) s.resize(at + 2, kFiller);
  s[at] = static_cast<char>(value & 0xFF);
  s[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& s, size_t at, uint32_t value) {
  put16(s, at, static_cast<int>(value & 0xFFFF));
  put16(s, at + 2, static_cast<int>(value >> 16));
}

void put(std::string& s, size_t at, const std::string& bytes) {
  if (s.size() < at + bytes.size()) s.resize(at + bytes.size(), kFiller);
  s.replace(at, bytes.size(), bytes);
}

int part_count(const SongPlan& plan) {
  return plan.version == 4 ? 16 : 10;
}

size_t table_end(const SongPlan& plan) {
  return kSizeTable + 4 * static_cast<size_t>(part_count(plan) + 1);
}

std::string note_area(const PartPlan& part) {
  std::string area;
  for (const NoteRecord& n : part.notes) {
    area += {static_cast<char>(n.key),
             static_cast<char>(n.gate),
             static_cast<char>(n.step),
             static_cast<char>(n.nudge),
             static_cast<char>(n.velocity),
             '\x11',
             '\x22',
             static_cast<char>(n.flags)};
  }
  if (part.end_marks) area += std::string("\xFC\0\0\0\0\0\0\0", 8);
  return area;
}

std::string control_area(const PartPlan& part) {
  std::string area;
  for (const ControlRecord& c : part.controls) {
    area += {static_cast<char>(c.status), static_cast<char>(c.step), static_cast<char>(c.data1),
             static_cast<char>(c.data2)};
  }
  if (part.end_marks) area += std::string("\xFC\0\0\0", 4);
  return area;
}

std::string name_field(const std::string& name) {
  std::string field = name.substr(0, 12);
  field.resize(12, '\0');
  return field;
}

// The conductor block from its start: v2-v4 the grid at +77 and the tempo stream after it, v1
// the meter at 0xB5 and the tempo stream 10 bytes after the last heap mark. `grid_length` and
// `tempo_length` get what the metadata block is to say.
std::string conductor_block(const SongPlan& plan, size_t start, int& grid_length,
                            int& tempo_length) {
  std::string block(plan.version == 1 ? 0x40 : 77, kFiller);
  std::string tempo;
  for (const auto& [step, value] : plan.tempo) {
    tempo += {static_cast<char>(step & 0xFF), static_cast<char>(step >> 8),
              static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  }
  tempo += std::string("\0\0\xFF\xFF", 4);
  const std::string mark("\xFF\x7F\xFF\xFF\xFF\xFF", 6);
  if (plan.version == 1) {
    // The one meter where the sources saw it (the file's 0xB5, inside the conductor).
    const BarPlan bar = plan.bars.empty() ? BarPlan{} : plan.bars.front();
    std::string record(4, '\0');
    put16(record, 0, bar.length);
    record[2] = static_cast<char>(bar.numerator);
    record[3] = static_cast<char>(bar.denominator);
    put(block, 0xB5 - start, record);
    block += mark + std::string(4, '\0') + tempo + std::string(16, kFiller);
    grid_length = tempo_length = 0;
    return block;
  }
  const size_t stride = plan.version == 2 ? 10 : 12;
  std::string grid;
  for (const BarPlan& bar : plan.bars) {
    std::string record(stride, '\0');
    put16(record, 0, bar.length);
    record[2] = static_cast<char>(bar.numerator);
    record[3] = static_cast<char>(bar.denominator);
    grid += record;
  }
  grid += mark + std::string(6, '\0');
  grid_length = static_cast<int>(grid.size());
  tempo += std::string(8, kFiller);  // what the block holds after its stream
  tempo_length = static_cast<int>(tempo.size());
  return block + grid + tempo + std::string(20, kFiller);
}

// The parts' blocks laid out from `at`, each with its size-table entry.
std::vector<std::string> part_blocks(const SongPlan& plan) {
  std::vector<std::string> blocks;
  for (int p = 0; p < part_count(plan); ++p) {
    const PartPlan part =
        p < static_cast<int>(plan.parts.size()) ? plan.parts[static_cast<size_t>(p)] : PartPlan{};
    const std::string notes = note_area(part);
    const std::string controls = control_area(part);
    std::string block;
    if (plan.version == 1) {
      // The info at +65, the name at +69, the two lengths at +115, 13 seeks, notes at +145.
      block.assign(145, kFiller);
      put(block, 69, name_field(part.name));
      put16(block, 115, static_cast<int>(notes.size()));
      put16(block, 117, static_cast<int>(controls.size()));
      const int skipped = 16;  // what the seeks pass over after the areas
      for (int s = 0; s < 13; ++s)
        put16(block, 119 + 2 * static_cast<size_t>(s), s == 0 ? skipped : 0);
      block += notes + controls + std::string(static_cast<size_t>(skipped), kFiller);
      // The block is its entry and 80 bytes; its data run on into the next block's first 65.
    } else {
      block.assign(158, kFiller);
      put(block, 81, name_field(part.name));
      block[94] = static_cast<char>(part.module);
      const std::string index(4, '\x01');  // a bar index, which playback does not need
      put16(block, 112, static_cast<int>(notes.size()));
      put16(block, 114, static_cast<int>(controls.size()));
      put16(block, 116, static_cast<int>(index.size()));
      // Slack enough that the areas fit both readings of the block's size.
      block += notes + controls + index + std::string(90, kFiller);
    }
    blocks.push_back(block);
  }
  return blocks;
}

size_t conductor_start(const SongPlan& plan) {
  if (plan.version == 1) return table_end(plan) + 2;
  const int offset = plan.conductor_offset >= 0 ? plan.conductor_offset
                     : plan.version == 2        ? 2
                                                : 94;
  return table_end(plan) + static_cast<size_t>(offset);
}

// Where each of the parts' blocks lies, after a conductor block of `conductor_size` bytes.
std::vector<size_t> offsets_of(const SongPlan& plan, size_t conductor_size,
                               const std::vector<std::string>& blocks) {
  size_t at = conductor_start(plan) + conductor_size;
  std::vector<size_t> offsets;
  for (const std::string& block : blocks) {
    offsets.push_back(at);
    // v1: the block is its entry (its data after +145) and 80 bytes; later versions the block.
    at += plan.version == 1 ? block.size() - 145 + 80 : block.size();
  }
  return offsets;
}

}  // namespace

NoteRecord note(int key, int gate, int step, int velocity) {
  return {key, gate, step, 0, velocity, 0};
}

NoteRecord rest(int step) {
  return {0, 0, step, 0, 0, 0};
}

NoteRecord tie(int key, int gate, int step) {
  return {key, gate, step, 0, 100, 0x80};
}

ControlRecord control(int number, int value, int step) {
  return {0xB0, step, number, value};
}

ControlRecord program(int number, int step) {
  return {0xC0, step, number, 0};
}

ControlRecord bend(int value, int step) {
  return {0xE0, step, value & 0x7F, value >> 7};
}

ControlRecord wait(int step) {
  return {0x00, step, 0, 0};
}

std::vector<size_t> part_offsets(const SongPlan& plan) {
  int grid_length = 0;
  int tempo_length = 0;
  const size_t conductor_size =
      conductor_block(plan, conductor_start(plan), grid_length, tempo_length).size();
  return offsets_of(plan, conductor_size, part_blocks(plan));
}

std::string sng_file(const SongPlan& plan) {
  char version[8];
  snprintf(version, sizeof version, "%d.00", plan.version);
  std::string file = "BALLADE SONG Ver. " + std::string(version) + " \r\n";
  std::string title = plan.title + "\r\n\x1A";
  title.resize(35, '\0');
  file += title + std::string(10, '\0');
  const size_t end = table_end(plan);
  file.resize(end, '\0');
  const size_t start = conductor_start(plan);
  if (plan.version == 1) {
    file.resize(start, kFiller);
  } else {
    // The settings: the base tempo and the transpose, then the metadata block's lengths.
    file.resize(std::max(start, end + 60), kFiller);
  }
  int grid_length = 0;
  int tempo_length = 0;
  const std::string conductor = conductor_block(plan, start, grid_length, tempo_length);
  put32(file, kSizeTable, static_cast<uint32_t>(conductor.size()));
  put(file, start, conductor);
  if (plan.version == 1) {
    file[143] = static_cast<char>(plan.base_tempo);
  } else {
    file[end + 7] = static_cast<char>(plan.base_tempo);
    put16(file, end + 9, plan.transpose);
    put16(file, end + 1 + 40, grid_length);
    put16(file, end + 1 + 52, tempo_length);
  }
  const std::vector<std::string> blocks = part_blocks(plan);
  // Made once: the fuzzer builds a song for most of its inputs.
  const std::vector<size_t> offsets = offsets_of(plan, conductor.size(), blocks);
  for (size_t p = 0; p < blocks.size(); ++p) {
    const size_t entry = plan.version == 1 ? blocks[p].size() - 145 : blocks[p].size() - 81;
    put32(file, kSizeTable + 4 * (p + 1), static_cast<uint32_t>(entry));
    // A v1 block's first 65 bytes are where the data of the block before it end.
    const size_t skip = plan.version == 1 ? 65 : 0;
    put(file, offsets[p] + skip, blocks[p].substr(skip));
  }
  return file;
}

SongPlan large_song() {
  SongPlan plan;
  plan.title = "Large";
  plan.bars.assign(500, BarPlan{});
  plan.tempo.clear();
  for (int b = 0; b < 500; ++b) plan.tempo.push_back({192, 56 + b % 16});
  for (int p = 0; p < 16; ++p) {
    PartPlan part;
    part.name = "Part " + std::to_string(p + 1);
    part.module = p == 9 ? 5 : 4;
    // As many records as the areas' 16-bit lengths allow.
    for (int i = 0; i < 8190; ++i) {
      part.notes.push_back(i % 7 == 6 ? rest(12)
                                      : note(40 + (i * 5 + p) % 48, 10, 12, 60 + i % 60));
    }
    for (int i = 0; i < 16382; ++i) {
      part.controls.push_back(i % 3 == 0   ? control(7, i % 128, 6)
                              : i % 3 == 1 ? bend((i * 37) % 16384, 6)
                                           : program(i % 128, 6));
    }
    plan.parts.push_back(part);
  }
  return plan;
}

}  // namespace sng_testing
