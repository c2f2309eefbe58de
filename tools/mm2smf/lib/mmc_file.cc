/*
 * Reads an MMC song in one pass, a single position moving through the record lists of the tracks
 * and on into the rhythm part. Only a cut header makes the reading fail; damage after it gives a
 * warning, and what was read whole before it is kept. The section marks between the parts show
 * where a list without an end must stop.
 */
#include "mmc_file.h"

#include "text_field.h"

namespace mm2 {
namespace {

// The mark lies at 0x3AA and takes 4 bytes, which makes 0x3AE.
constexpr size_t kRhythmHeaderSize = 0x3AE;  // the tables and the mark after them

// The file's bytes as unsigned values. at() and record() check no bounds, so has() must be asked
// first; the bytes are not copied and must outlive this view.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  uint8_t at(size_t offset) const { return static_cast<uint8_t>(bytes_[offset]); }
  // Subtracts instead of adding, so that no large offset can wrap: of 10 bytes, has(8, 4) compares
  // 4 with the 2 left and is false.
  bool has(size_t offset, size_t n) const { return offset <= size() && n <= size() - offset; }
  // The section mark FF FF FF `kind` at `offset`.
  bool mark_at(size_t offset, uint8_t kind) const {
    return has(offset, 4) && at(offset) == 0xFF && at(offset + 1) == 0xFF &&
           at(offset + 2) == 0xFF && at(offset + 3) == kind;
  }
  bool any_mark_at(size_t offset) const {
    return has(offset, 4) && at(offset) == 0xFF && at(offset + 1) == 0xFF &&
           at(offset + 2) == 0xFF && at(offset + 3) >= 0xF0;
  }
  MmcRecord record(size_t offset) const {
    return {at(offset), at(offset + 1), at(offset + 2), at(offset + 3)};
  }

 private:
  std::string_view bytes_;
};

// Tells where the position was left: behind the FE record, on the mark, or where fewer than 4
// bytes remain.
enum class ListEnd { kEnded, kMarkMet, kCut };

// 4-byte records from `pos` up to and with the one that begins with FE; a section mark met first
// ends them too, and is left where it is.
ListEnd read_records(const Bytes& in, size_t& pos, std::vector<MmcRecord>& records) {
  for (;;) {
    if (!in.has(pos, 4)) return ListEnd::kCut;
    // Tested before the record is taken, as the mark's four bytes would otherwise pass for a
    // record.
    if (in.any_mark_at(pos)) return ListEnd::kMarkMet;
    MmcRecord r = in.record(pos);
    pos += 4;
    if (r.code == kMmcTrackEnd) return ListEnd::kEnded;
    records.push_back(r);
  }
}

// The mark that should follow, passed over when it is there.
void expect_mark(const Bytes& in, size_t& pos, uint8_t kind, const std::string& where,
                 Report& report) {
  if (in.mark_at(pos, kind)) {
    pos += 4;
  } else if (in.has(pos, 4)) {
    // Said only when 4 bytes are there and are not the mark; the position stays, so reading goes
    // on from those same bytes.
    report.warn("the section mark after " + where + " is missing");
  }
}

// A pattern is a run of byte pairs closed by FE FE. It joins the list only when closed, so a cut
// or a mark drops the one begun and keeps those before it. False means cut; a part that stops
// early at a mark still returns true.
bool read_patterns(const Bytes& in, size_t& pos, MmcRhythm& rhythm, Report& report) {
  for (int p = 0; p < kRhythmPatterns; ++p) {
    RhythmPattern pattern;
    for (;;) {
      if (!in.has(pos, 2)) {
        report.warn("the file is cut in rhythm pattern " + std::to_string(p + 1) +
                    "; the patterns from there on are left out");
        return false;
      }
      if (in.any_mark_at(pos)) {
        report.warn("the rhythm part holds " + std::to_string(p) + " patterns of its 64");
        return true;
      }
      const uint8_t timing = in.at(pos), value = in.at(pos + 1);
      pos += 2;
      if (timing == 0xFE && value == 0xFE) break;
      // A value of 0 makes the pair the pattern's length instead of a hit; if there are several,
      // the last counts.
      if (value == 0) {
        pattern.length = timing;
      } else {
        // The value packs two numbers: 0x65 gives 5 from its low five bits and 3 from its top
        // three.
        pattern.hits.push_back(
            {timing, static_cast<uint8_t>(value & 0x1F), static_cast<uint8_t>(value >> 5)});
      }
    }
    rhythm.patterns.push_back(std::move(pattern));
  }
  return true;
}

// The order list is filled before the checks, so it may hold entries though the part is left out;
// `present` is what tells that the tables were read.
void read_rhythm(const Bytes& in, size_t pos, MmcRhythm& rhythm, Report& report) {
  std::vector<MmcRecord> entries;
  ListEnd end = read_records(in, pos, entries);
  for (const MmcRecord& e : entries) rhythm.order.push_back(e.code);
  if (end == ListEnd::kCut) {
    report.warn("the file is cut in the rhythm track; the rhythm part is left out");
    return;
  }
  // A list without its end is still accepted when the mark that stopped it is the F3 due here.
  if (end == ListEnd::kMarkMet && !in.mark_at(pos, 0xF3)) {
    report.warn("the rhythm track has no end; the rhythm part is left out");
    return;
  }
  expect_mark(in, pos, 0xF3, "the rhythm track", report);
  if (!in.has(pos, kRhythmHeaderSize)) {
    report.warn("the file is cut in the rhythm header; the rhythm part is left out");
    return;
  }
  if (!in.mark_at(pos + 0x3AA, 0xF4)) {
    report.warn("the rhythm header is not followed by its mark; the rhythm part is left out");
    return;
  }
  for (int i = 0; i < kRhythmInstruments; ++i) {
    rhythm.notes[i] = in.at(pos + static_cast<size_t>(i));
    rhythm.gates[i] = in.at(pos + 0x42 + static_cast<size_t>(i));
  }
  rhythm.channel = in.at(pos + 0x41) & 0x0F;
  for (int p = 0; p < kRhythmPatterns; ++p)
    rhythm.lengths[p] = in.at(pos + 0x362 + static_cast<size_t>(p));
  for (int s = 0; s < 8; ++s) rhythm.velocities[s] = in.at(pos + 0x3A2 + static_cast<size_t>(s));
  // Set before the patterns are read, so a cut among them leaves the part present with the
  // patterns that were whole.
  rhythm.present = true;
  pos += kRhythmHeaderSize;
  if (read_patterns(in, pos, rhythm, report)) {
    // With fewer patterns the reading stopped at some mark and has already warned, so F5 is looked
    // for only after a full set.
    if (rhythm.patterns.size() == kRhythmPatterns)
      expect_mark(in, pos, 0xF5, "the rhythm patterns", report);
  }
}

}  // namespace

bool read_mmc(std::string_view bytes, MmcFile& file, Report& report) {
  const Bytes in(bytes);
  if (!in.has(0, kMmcTrackData)) {
    return report.fail("the file is cut in its header (" + std::to_string(bytes.size()) +
                       " bytes of an MMC song's 512)");
  }
  // Cleared only once the header is known to be whole; on failure the caller's file stays
  // unchanged.
  file = {};
  file.title = text_field(bytes, 0x02, 30);
  file.timebase = in.at(0x20);
  file.tempo = in.at(0x21);
  file.numerator = in.at(0x22);
  file.denominator = in.at(0x23);
  for (int t = 0; t < kMmcTracks; ++t) {
    const size_t i = static_cast<size_t>(t);
    file.keys[i] = in.at(0x30 + i);
    file.channels[i] = in.at(0x40 + i) & 0x0F;
    file.comments[i] = text_field(bytes, 0x70 + 16 * i, 16);
  }
  size_t pos = kMmcTrackData;
  for (int t = 0; t < kMmcTracks; ++t) {
    std::vector<MmcRecord>& records = file.tracks.emplace_back();
    const ListEnd end = read_records(in, pos, records);
    const std::string name = "track " + std::to_string(t + 1);
    if (end == ListEnd::kCut) {
      std::string rest =
          t + 1 < kMmcTracks ? "tracks " + std::to_string(t + 2) + " to 16 and " : "";
      report.warn("the file is cut in " + name + ", which is played as far as it is whole; " +
                  rest + "the rhythm part are missing");
      // A track cut before its first record is dropped, so file.tracks can be shorter than the
      // keys, channels and comments.
      if (records.empty()) file.tracks.pop_back();
      return true;
    }
    if (end == ListEnd::kMarkMet)
      report.warn(name + " has no end; it ends at the section mark after it");
    // Between tracks, marks are passed over only here and after track 16. A mark met in track 3
    // therefore stays in place, and tracks 4 to 8 come out empty, each with its own warning.
    if (t == 7) expect_mark(in, pos, 0xF0, "track 8", report);
    if (t == 15) expect_mark(in, pos, 0xF1, "track 16", report);
  }
  read_rhythm(in, pos, file.rhythm, report);
  return true;
}

}  // namespace mm2
