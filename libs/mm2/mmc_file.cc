/*
 * Walks the bytes of a song from front to back and fills an MmcFile. After the fixed header, a
 * single position is handed from reader to reader, since tracks and rhythm sections have no stored
 * offsets: where one ends, the next begins. Section marks act as fixed points, so a list that
 * lacks its end stops at the next mark. A file too short for the header is an error; damage
 * further on becomes a warning and what was read whole stays.
 */
#include "libs/mm2/mmc_file.h"

#include "libs/converter/byte_view.h"
#include "libs/mm2/text_field.h"

namespace mm2 {
namespace {

using converter::ByteView;
using converter::Report;

constexpr size_t kRhythmHeaderSize = 0x3AE;  // the tables and the mark after them

// The section mark FF FF FF `kind` at `offset`; any mark (F0-FF) for kind 0.
bool mark_at(const ByteView& in, size_t offset, int kind = 0) {
  if (!in.has(offset, 4) || in.u8(offset) != 0xFF || in.u8(offset + 1) != 0xFF ||
      in.u8(offset + 2) != 0xFF) {
    return false;
  }
  return kind == 0 ? in.u8(offset + 3) >= 0xF0 : in.u8(offset + 3) == kind;
}

// The caller must have checked that four bytes are there.
MmcRecord record_at(const ByteView& in, size_t offset) {
  return {static_cast<uint8_t>(in.u8(offset)), static_cast<uint8_t>(in.u8(offset + 1)),
          static_cast<uint8_t>(in.u8(offset + 2)), static_cast<uint8_t>(in.u8(offset + 3))};
}

// After kEnded the position is past the FE record, after kMarkMet on the mark, and after kCut at
// the incomplete record, with the records before it already in the list.
enum class ListEnd { kEnded, kMarkMet, kCut };

// 4-byte records from `pos` up to and with the one that begins with FE; a section mark met first
// ends them too, and is left where it is.
ListEnd read_records(const ByteView& in, size_t& pos, std::vector<MmcRecord>& records) {
  for (;;) {
    if (!in.has(pos, 4)) return ListEnd::kCut;
    // Tested before the record is taken: a mark would otherwise pass for a record of code FF, and
    // reading would run on into the next section.
    if (mark_at(in, pos)) return ListEnd::kMarkMet;
    MmcRecord r = record_at(in, pos);
    pos += 4;
    if (r.code == kMmcTrackEnd) return ListEnd::kEnded;
    records.push_back(r);
  }
}

// The mark that should follow, passed over when it is there.
void expect_mark(const ByteView& in, size_t& pos, int kind, const std::string& where,
                 Report& report) {
  if (mark_at(in, pos, kind)) {
    // When the mark is missing the position stays, so the next section is read from there.
    pos += 4;
  } else if (in.has(pos, 4)) {
    report.warn("the section mark after " + where + " is missing at " + converter::hex(pos));
  }
}

std::string rhythm_cut(const ByteView& in, const std::string& where) {
  return "the file ends at byte " + std::to_string(in.size()) + ", inside " + where +
         ": the rhythm part is left out";
}

// The patterns as far as they are whole; false where the file ends first.
bool read_patterns(const ByteView& in, size_t& pos, MmcRhythm& rhythm, Report& report) {
  for (int p = 0; p < kRhythmPatterns; ++p) {
    RhythmPattern pattern;
    for (;;) {
      // The pattern being read is dropped with those after it: a cut in the third leaves two and
      // names 3 to 64.
      if (!in.has(pos, 2)) {
        std::vector<int> cut;
        for (int k = p + 1; k <= kRhythmPatterns; ++k) cut.push_back(k);
        report.warn(converter::cut_short_warning("rhythm pattern", "rhythm patterns", cut,
                                                 kRhythmPatterns, in.size()));
        return false;
      }
      if (mark_at(in, pos)) {
        report.warn("the rhythm part holds " + std::to_string(p) + " patterns of its 64");
        return true;
      }
      const int timing = in.u8(pos), value = in.u8(pos + 1);
      pos += 2;
      if (timing == 0xFE && value == 0xFE) break;
      // A zero value can't be a hit, so instrument 0 at strength 0 has no encoding. If a pattern
      // has several lengths, the last one stays.
      if (value == 0) {
        pattern.length = timing;
      } else {
        // The low five bits are the instrument, the high three the strength: 0x82 gives instrument
        // 2, strength 4.
        pattern.hits.push_back({static_cast<uint8_t>(timing), static_cast<uint8_t>(value & 0x1F),
                                static_cast<uint8_t>(value >> 5)});
      }
    }
    rhythm.patterns.push_back(std::move(pattern));
  }
  return true;
}

void read_rhythm(const ByteView& in, size_t pos, MmcRhythm& rhythm, Report& report) {
  std::vector<MmcRecord> entries;
  const ListEnd end = read_records(in, pos, entries);
  if (end == ListEnd::kCut) {
    report.warn(rhythm_cut(in, "the rhythm track"));
    return;
  }
  for (const MmcRecord& e : entries) rhythm.order.push_back(e.code);
  // A list stopped by F3 itself counts as complete; any other mark means the header can't be
  // located.
  if (end == ListEnd::kMarkMet && !mark_at(in, pos, 0xF3)) {
    report.warn("the rhythm track has no end at " + converter::hex(pos) +
                "; the rhythm part is left out");
    return;
  }
  expect_mark(in, pos, 0xF3, "the rhythm track", report);
  if (!in.has(pos, kRhythmHeaderSize)) {
    report.warn(rhythm_cut(in, "the rhythm header"));
    return;
  }
  if (!mark_at(in, pos + 0x3AA, 0xF4)) {
    report.warn("the rhythm header at " + converter::hex(pos) +
                " is not followed by its mark; the rhythm part is left out");
    return;
  }
  for (size_t i = 0; i < kRhythmInstruments; ++i) {
    rhythm.notes[i] = static_cast<uint8_t>(in.u8(pos + i));
    rhythm.gates[i] = static_cast<uint8_t>(in.u8(pos + 0x42 + i));
  }
  rhythm.channel = static_cast<uint8_t>(in.u8(pos + 0x41) & 0x0F);
  for (size_t p = 0; p < kRhythmPatterns; ++p) {
    rhythm.lengths[p] = static_cast<uint8_t>(in.u8(pos + 0x362 + p));
  }
  for (size_t s = 0; s < 8; ++s)
    rhythm.velocities[s] = static_cast<uint8_t>(in.u8(pos + 0x3A2 + s));
  // Set before the patterns are read, so a cut among them still leaves a usable rhythm part.
  rhythm.present = true;
  pos += kRhythmHeaderSize;
  if (read_patterns(in, pos, rhythm, report) && rhythm.patterns.size() == kRhythmPatterns) {
    expect_mark(in, pos, 0xF5, "the rhythm patterns", report);
  }
}

}  // namespace

bool read_mmc(std::string_view bytes, MmcFile& file, Report& report) {
  const ByteView in(bytes);
  if (!in.has(0, kMmcTrackData)) {
    return report.fail("the file is cut in its header (" + std::to_string(bytes.size()) +
                       " bytes of an MMC song's 512)");
  }
  // Cleared after the size check, so a refused file leaves the caller's object as it was.
  file = {};
  file.title = text_field(bytes, 0x02, 30);
  file.timebase = in.u8(0x20);
  file.tempo = in.u8(0x21);
  file.numerator = in.u8(0x22);
  file.denominator = in.u8(0x23);
  for (size_t t = 0; t < kMmcTracks; ++t) {
    file.keys[t] = static_cast<uint8_t>(in.u8(0x30 + t));
    file.channels[t] = static_cast<uint8_t>(in.u8(0x40 + t) & 0x0F);
    file.comments[t] = text_field(bytes, 0x70 + 16 * t, 16);
  }
  size_t pos = kMmcTrackData;
  for (int t = 0; t < kMmcTracks; ++t) {
    std::vector<MmcRecord> records;
    const ListEnd end = read_records(in, pos, records);
    const std::string name = "track " + std::to_string(t + 1);
    // The records read of this track are dropped, and later sections can't be found without its
    // end. It still counts as success: a cut in track 3 returns true with two tracks.
    if (end == ListEnd::kCut) {
      std::vector<int> cut;
      for (int k = t + 1; k <= kMmcTracks; ++k) cut.push_back(k);
      report.warn(converter::cut_short_warning("track", "tracks", cut, kMmcTracks, bytes.size()) +
                  ", and so is the rhythm part");
      file.cut = true;
      return true;
    }
    // The mark isn't consumed here. If F0 turns up in track 6, tracks 7 and 8 meet it at once and
    // come out empty, then it is passed over after track 8 and track 9 starts in the right place.
    if (end == ListEnd::kMarkMet) {
      report.warn(name + " has no end; it ends at the section mark at " + converter::hex(pos));
    }
    file.tracks.push_back(std::move(records));
    if (t == 7) expect_mark(in, pos, 0xF0, "track 8", report);
    if (t == 15) expect_mark(in, pos, 0xF1, "track 16", report);
  }
  read_rhythm(in, pos, file.rhythm, report);
  return true;
}

}  // namespace mm2
