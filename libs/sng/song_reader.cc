#include "libs/sng/song_reader.h"

#include <array>

#include "libs/converter/byte_view.h"
#include "libs/converter/event_list.h"

namespace sng {
namespace {

using converter::ByteView;
using converter::hex;
using converter::Report;

constexpr std::string_view kSignature = "BALLADE SONG Ver. ";
constexpr size_t kVersionAt = 18;
constexpr size_t kTitleAt = 25;  // after the first line and its CR LF
constexpr size_t kTitleField = 35;
constexpr size_t kSizeTable = 0x46;

// Where the blocks' fields lie, by version: v1 (Ballade) apart from the later ones.
struct PartLayout {
  size_t begins;    // where the part's own bytes begin (v1's first 65 end the part before it)
  size_t name;      // 12 bytes, Shift-JIS, NUL-padded
  size_t module;    // 0 where the block has none known
  size_t lengths;   // u16 notes used, u16 controllers used (then, in v2-v4, the bar index used)
  size_t records;   // where the note area starts
  size_t overhead;  // a block's size beyond its size-table entry
};
constexpr PartLayout kBalladeLayout = {65, 69, 0, 115, 145, 80};
constexpr PartLayout kLaterLayout = {0, 81, 94, 112, 158, 81};

// The heap's mark before a block; the tempo stream lies a fixed distance after the last one.
constexpr std::string_view kHeapMark = "\xFF\x7F\xFF\xFF\xFF\xFF";

// The first line's version, 1 to 4; 0 when it is none of those.
int version_of(std::string_view file) {
  static constexpr std::array<std::string_view, 4> kVersions = {"1.00", "2.00", "3.00", "4.00"};
  std::string_view version = file.substr(kVersionAt, 4);
  for (size_t v = 0; v < kVersions.size(); ++v) {
    if (version == kVersions[v]) return static_cast<int>(v + 1);
  }
  return 0;
}

// What a file that is no Ballade song is, where its first bytes say so.
std::string refusal(std::string_view file) {
  const std::string what = "not a Ballade song (SNG of versions 1.00 to 4.00)";
  if (file.starts_with("RCM-PC98V2.0(C)COME ON MUSIC") ||
      file.starts_with("COME ON MUSIC RECOMPOSER")) {
    return what + "; it is a Recomposer song, which rcp2smf converts";
  }
  if (file.starts_with("MThd")) return what + "; it is a Standard MIDI File already";
  return what;
}

// The bytes of a text field up to its first NUL, CR, LF or end-of-file mark, without the ASCII
// blanks at either end. Shift-JIS bytes are kept as they are.
std::string text_of(std::string_view field) {
  size_t end = field.find_first_of(std::string_view("\0\r\n\x1A", 4));
  if (end != std::string_view::npos) field = field.substr(0, end);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return std::string(field);
}

Module module_of(int byte) {
  switch (byte) {
    case 0:
      return Module::kLa;
    case 1:
      return Module::kPcm;
    case 2:
      return Module::kLaRhythm;
    case 4:
      return Module::kGs;
    case 5:
      return Module::kGsRhythm;
    default:
      return Module::kUnknown;
  }
}

// A part's block as the size table and the block's own fields place it.
struct PartBlock {
  uint64_t at = 0;
  uint64_t entry = 0;
  int notes = 0;
  int controls = 0;
};

// Why the block's fields do not fit it, or empty when they do. The size the rule compares with
// is taken as the block's (its entry and the overhead), the looser of the two readings.
std::string misfit(const ByteView& file, const PartLayout& layout, int version,
                   const PartBlock& block) {
  const int notes = block.notes;
  const int controls = block.controls;
  if (notes % static_cast<int>(kNoteRecord) != 0) {
    return "its note area's length " + std::to_string(notes) + " is no whole number of records";
  }
  if (controls % static_cast<int>(kControlRecord) != 0) {
    return "its controller area's length " + std::to_string(controls) +
           " is no whole number of records";
  }
  uint64_t rest = 0;  // what else the block says it holds
  uint64_t room = 0;  // what it has room for
  if (version == 1) {
    // Its seeks pass over what playback does not need; the two areas must fit the entry.
    room = block.entry;
  } else {
    rest = static_cast<uint64_t>(file.u16(block.at + layout.lengths + 4));
    const uint64_t size = block.entry + layout.overhead;
    room = size >= layout.records ? size - layout.records : 0;
  }
  if (static_cast<uint64_t>(notes) + static_cast<uint64_t>(controls) + rest > room) {
    return "its areas (" + std::to_string(notes) + " bytes of notes, " + std::to_string(controls) +
           " of controllers" + (version == 1 ? "" : ", " + std::to_string(rest) + " of bar index") +
           ") do not fit " +
           (version == 1
                ? "the " + std::to_string(block.entry) + " bytes its size-table entry gives"
                : "its block of " + std::to_string(block.entry + layout.overhead) + " bytes");
  }
  return "";
}

// The parts' blocks when the conductor starts at `conductor`: each that the file holds a head
// of, until the first it does not (`whole_heads` of them). Empty `problem` when every such
// block fits, else what is wrong with the first that does not (`bad_part`, `bad_at`).
struct Walk {
  std::vector<PartBlock> blocks;
  std::string problem;
  int bad_part = 0;
  uint64_t bad_at = 0;
};

Walk walk_parts(const ByteView& file, const PartLayout& layout, int version, int part_count,
                uint64_t conductor) {
  Walk walk;
  uint64_t at = conductor + file.u32(kSizeTable);
  for (int p = 1; p <= part_count; ++p) {
    PartBlock block;
    block.at = at;
    block.entry = file.u32(kSizeTable + 4 * static_cast<size_t>(p));
    if (at > file.size() || file.size() - at < layout.records) break;  // cut off here
    block.notes = file.u16(at + layout.lengths);
    block.controls = file.u16(at + layout.lengths + 2);
    if (std::string problem = misfit(file, layout, version, block); !problem.empty()) {
      walk.problem = std::move(problem);
      walk.bad_part = p;
      walk.bad_at = at;
      return walk;
    }
    walk.blocks.push_back(block);
    at += block.entry + layout.overhead;
  }
  return walk;
}

// Where the conductor of a v2-v4 song starts: the later versions' candidates after the size
// table, the version's own first (v2 keeps a short metadata block, v3 and v4 a long one), then
// the others. The first under which every part's block fits is taken.
std::vector<uint64_t> conductor_candidates(int version, size_t table_end) {
  if (version == 2) return {table_end + 2, table_end + 94, table_end};
  return {table_end + 94, table_end + 2, table_end};
}

bool is_meter(const Bar& bar) {
  return converter::is_time_signature(bar.numerator, bar.denominator) && bar.denominator <= 64 &&
         bar.length > 0 && bar.length * bar.denominator == bar.numerator * 4 * kTimebase;
}

// A bar of `length` ticks as n/4, n/8, n/16 or n/32 (the first that fits); false when none does.
bool meter_from_length(int length, Bar& bar) {
  for (int denominator = 4; denominator <= 32; denominator *= 2) {
    const int beat = 4 * kTimebase / denominator;
    if (length > 0 && length % beat == 0 && length / beat <= 255) {
      bar = {length, length / beat, denominator};
      return true;
    }
  }
  return false;
}

// The bars of the grid block, one record a bar `stride` bytes apart.
void read_grid(const ByteView& file, uint64_t at, size_t count, size_t stride, Song& song,
               Report& report) {
  std::vector<int> refitted;
  std::vector<int> dropped;
  Bar previous;
  for (size_t b = 0; b < count; ++b) {
    const size_t record = at + b * stride;
    Bar bar{file.u16(record), file.u8(record + 2), file.u8(record + 3)};
    if (!is_meter(bar)) {
      Bar fitted;
      if (meter_from_length(bar.length, fitted)) {
        refitted.push_back(static_cast<int>(b + 1));
        bar = fitted;
      } else {
        dropped.push_back(static_cast<int>(b + 1));
        bar = previous;
      }
    }
    song.bars.push_back(bar);
    previous = bar;
  }
  if (!refitted.empty()) {
    report.warn(converter::numbered("bar", "bars", refitted) +
                " of the conductor: meter bytes that no time signature holds; the meter is taken "
                "from the bar's length");
  }
  if (!dropped.empty()) {
    report.warn(converter::numbered("bar", "bars", dropped) +
                " of the conductor: a length no meter gives; the bar before is repeated");
  }
}

// The tempo stream from `at` up to `end`: records until one whose value is past 0xFE.
void read_tempo(const ByteView& file, uint64_t at, uint64_t end, Song& song) {
  for (; at + 4 <= end; at += 4) {
    const int value = file.u16(at + 2);
    if (value > 0xFE) break;
    song.tempo.push_back({file.u16(at), value});
  }
}

// The start of the last heap mark in [from, end), or `end` when there is none.
uint64_t last_heap_mark(std::string_view file, uint64_t from, uint64_t end) {
  if (end <= from || end - from < kHeapMark.size()) return end;
  std::string_view area = file.substr(from, end - from);
  size_t found = area.rfind(kHeapMark);
  return found == std::string_view::npos ? end : from + found;
}

// The conductor of a v2-v4 song: the grid and tempo blocks that the metadata block frames after
// the size table, else the first bar and the stream after the last heap mark.
void read_later_conductor(const ByteView& file, size_t table_end, uint64_t conductor,
                          uint64_t conductor_end, Song& song, Report& report) {
  const size_t metadata = table_end + 1;
  const uint64_t grid = conductor + 77;
  const size_t stride = song.version == 2 ? 10 : 12;
  const uint64_t grid_length = static_cast<uint64_t>(file.u16(metadata + 40));
  const uint64_t tempo_length = static_cast<uint64_t>(file.u16(metadata + 52));
  // The grid block ends in the heap mark of the block after it and 6 bytes more.
  constexpr uint64_t kGridTail = 12;
  if (grid_length >= kGridTail && grid + grid_length + tempo_length <= conductor_end) {
    read_grid(file, grid, (grid_length - kGridTail) / stride, stride, song, report);
    const uint64_t tempo = grid + grid_length;
    read_tempo(file, tempo, tempo + tempo_length, song);
    return;
  }
  report.warn(
      "the conductor's block lengths do not fit it; its first bar and the tempo stream "
      "after its last heap mark are read");
  if (grid + 4 <= conductor_end) read_grid(file, grid, 1, stride, song, report);
  const uint64_t mark = last_heap_mark(file.data(), conductor, conductor_end);
  if (mark < conductor_end) read_tempo(file, mark + 12, conductor_end, song);
}

// The conductor of a v1 song: its one meter, where either reading of the sources finds one,
// and the tempo stream 10 bytes after the last heap mark.
void read_ballade_conductor(const ByteView& file, uint64_t conductor, uint64_t conductor_end,
                            Song& song, Report& report) {
  for (uint64_t at : {uint64_t{0xB5}, conductor + 125}) {
    if (at + 4 > conductor_end) continue;
    Bar bar{file.u16(at), file.u8(at + 2), file.u8(at + 3)};
    if (is_meter(bar)) {
      song.bars.push_back(bar);
      break;
    }
  }
  if (song.bars.empty()) report.warn("the song's meter is not found; 4/4 is taken");
  const uint64_t mark = last_heap_mark(file.data(), conductor, conductor_end);
  if (mark < conductor_end) read_tempo(file, mark + 10, conductor_end, song);
}

}  // namespace

bool read_song(std::string_view data, Song& song, Report& report) {
  const ByteView file(data);
  if (!data.starts_with(kSignature) || data.size() < kVersionAt + 4) {
    if (data.starts_with("BALLADE SONG"))
      return report.fail("not a Ballade song: its first line is damaged");
    return report.fail(refusal(data));
  }
  song.version = version_of(data);
  if (song.version == 0) {
    return report.fail("a Ballade song of version " + text_of(data.substr(kVersionAt, 4)) +
                       ", which sng2smf does not read (it reads 1.00 to 4.00)");
  }
  song.part_count = song.version == 4 ? 16 : 10;
  const size_t table_end = kSizeTable + 4 * static_cast<size_t>(song.part_count + 1);
  // The settings after the size table: v1's base tempo; the later versions' base tempo,
  // transpose and the metadata block's two lengths.
  const size_t settings_end = song.version == 1 ? 0x90 : table_end + 1 + 54;
  if (!file.has(0, std::max(table_end + 2, settings_end))) {
    return report.fail("the file is cut short in its header");
  }
  song.title = text_of(file.field(kTitleAt, kTitleField));
  const size_t base_tempo_at = song.version == 1 ? 143 : table_end + 7;
  song.base_tempo = file.u8(base_tempo_at) != 0 ? file.u8(base_tempo_at) : 120;
  if (song.version != 1) song.transpose = file.s16(table_end + 9);

  const PartLayout& layout = song.version == 1 ? kBalladeLayout : kLaterLayout;
  std::vector<uint64_t> candidates = song.version == 1
                                         ? std::vector<uint64_t>{table_end + 2}
                                         : conductor_candidates(song.version, table_end);
  Walk chosen;
  uint64_t conductor = 0;
  bool found = false;
  for (uint64_t candidate : candidates) {
    Walk walk = walk_parts(file, layout, song.version, song.part_count, candidate);
    if (walk.problem.empty()) {
      chosen = std::move(walk);
      conductor = candidate;
      found = true;
      break;
    }
    if (candidate == candidates.front()) chosen = std::move(walk);
  }
  if (!found) {
    return report.fail("part " + std::to_string(chosen.bad_part) + " (at " + hex(chosen.bad_at) +
                       "): " + chosen.problem + "; the file is damaged");
  }

  // The conductor, as far as the file holds it.
  const uint64_t conductor_end = std::min<uint64_t>(conductor + file.u32(kSizeTable), file.size());
  if (song.version == 1) {
    read_ballade_conductor(file, conductor, conductor_end, song, report);
  } else {
    read_later_conductor(file, table_end, conductor, conductor_end, song, report);
  }

  // The parts whose areas the file holds whole.
  std::vector<int> cut;
  for (int p = 1; p <= song.part_count; ++p) {
    const size_t index = static_cast<size_t>(p - 1);
    if (index >= chosen.blocks.size()) {
      cut.push_back(p);
      continue;
    }
    const PartBlock& block = chosen.blocks[index];
    const uint64_t areas = block.at + layout.records;
    if (!cut.empty() ||
        areas + static_cast<uint64_t>(block.notes) + static_cast<uint64_t>(block.controls) >
            file.size()) {
      cut.push_back(p);
      continue;
    }
    Part part;
    part.number = p;
    part.offset = static_cast<size_t>(block.at);
    part.name = text_of(file.field(block.at + layout.name, 12));
    if (song.version == 1) {
      part.module_byte = p == 10 ? 2 : 0;  // Ballade drives an MT-32: its rhythm on part 10
    } else {
      part.module_byte = file.u8(block.at + layout.module);
    }
    part.module = module_of(part.module_byte);
    part.rhythm = part.module == Module::kLaRhythm || part.module == Module::kGsRhythm ||
                  (part.module == Module::kUnknown && p == 10);
    part.notes = file.field(areas, static_cast<size_t>(block.notes));
    part.controls =
        file.field(areas + static_cast<uint64_t>(block.notes), static_cast<size_t>(block.controls));
    if (part.module == Module::kUnknown && !(part.notes.empty() && part.controls.empty())) {
      report.warn("part " + std::to_string(p) + ": module byte " +
                  std::to_string(part.module_byte) + " is not understood; the part is played as " +
                  (part.rhythm ? "the rhythm part" : "a melodic one"));
    }
    song.parts.push_back(std::move(part));
  }
  if (!cut.empty()) {
    if (song.parts.empty()) return report.fail("the file is cut short before its first part ends");
    // A file that ends before the first part left out has begun ends in the slack after the
    // records of the last part it holds whole.
    const PartBlock& last_whole = chosen.blocks[static_cast<size_t>(cut.front() - 2)];
    const uint64_t next_begins = last_whole.at + last_whole.entry + layout.overhead + layout.begins;
    const int ends_after = file.size() <= next_begins ? cut.front() - 1 : 0;
    report.warn(converter::cut_short_warning("part", "parts", cut, song.part_count, data.size(),
                                             ends_after));
  }
  return true;
}

}  // namespace sng
