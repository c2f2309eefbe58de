#include "libs/sng/song_reader.h"

#include <gtest/gtest.h>

#include "libs/converter/report.h"
#include "libs/sng/tests/song_builder.h"

namespace sng {
namespace {

using namespace sng_testing;
using Lines = std::vector<std::string>;

SongPlan two_parts(int version) {
  SongPlan plan;
  plan.version = version;
  plan.title = "Song \x83\x5C";  // Shift-JIS bytes stay as they are
  plan.transpose = -3;
  plan.base_tempo = 60;
  plan.parts.resize(version == 4 ? 16 : 10);
  plan.parts[0] = {"Piano", 4, {note(60, 40, 48)}, {program(1)}};
  plan.parts[9] = {"Drums", 5, {note(36, 10, 48), note(38, 10, 48)}, {}};
  return plan;
}

TEST(SongReader, TheSignatureTellsTheVersionAndItsLayout) {
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    const SongPlan plan = two_parts(version);
    const std::string file = sng_file(plan);
    Song song;
    converter::Report report;
    ASSERT_TRUE(read_song(file, song, report)) << report.error;
    EXPECT_EQ(report.warnings, Lines{});
    EXPECT_EQ(song.version, version);
    EXPECT_EQ(song.part_count, version == 4 ? 16 : 10);
    EXPECT_EQ(song.title, "Song \x83\x5C");
    EXPECT_EQ(song.base_tempo, 60);
    EXPECT_EQ(song.transpose, version == 1 ? 0 : -3);
    ASSERT_EQ(song.parts.size(), static_cast<size_t>(song.part_count));
    const std::vector<size_t> offsets = part_offsets(plan);
    const Part& piano = song.parts[0];
    EXPECT_EQ(piano.offset, offsets[0]);
    EXPECT_EQ(piano.name, "Piano");
    EXPECT_EQ(piano.notes.size(), 16u);  // the note and the end record, nothing of the slack
    EXPECT_EQ(piano.controls.size(), 8u);
    EXPECT_EQ(song.parts[9].name, "Drums");
    // Ballade keeps no module byte that a source knows: its part 10 is the MT-32's rhythm.
    EXPECT_EQ(song.parts[9].module, version == 1 ? Module::kLaRhythm : Module::kGsRhythm);
    EXPECT_EQ(piano.module, version == 1 ? Module::kLa : Module::kGs);
    EXPECT_EQ(song.parts[9].offset, offsets[9]);
  }
}

TEST(SongReader, TheConductorStartsWhereEveryPartFits) {
  // Each later version laid out with each of the three starts the sources have seen.
  for (int version = 2; version <= 4; ++version) {
    for (int offset : {94, 2, 0}) {
      SCOPED_TRACE("version " + std::to_string(version) + ", +" + std::to_string(offset));
      SongPlan plan = two_parts(version);
      plan.conductor_offset = offset;
      plan.bars = {{288, 6, 4}, {192, 4, 4}, {96, 2, 4}};
      plan.tempo = {{288, 70}, {96, 80}};
      const std::string file = sng_file(plan);
      Song song;
      converter::Report report;
      ASSERT_TRUE(read_song(file, song, report)) << report.error;
      EXPECT_EQ(report.warnings, Lines{});
      ASSERT_EQ(song.bars.size(), 3u);
      EXPECT_EQ(song.bars[0].length, 288);
      EXPECT_EQ(song.bars[0].numerator, 6);
      EXPECT_EQ(song.bars[2].numerator, 2);
      ASSERT_EQ(song.tempo.size(), 2u);
      EXPECT_EQ(song.tempo[1].step, 96);
      EXPECT_EQ(song.tempo[1].value, 80);
      EXPECT_EQ(song.parts[0].offset, part_offsets(plan)[0]);
    }
  }
}

TEST(SongReader, OtherFilesAreRefusedWithWhatTheyAreNot) {
  std::string v2 = sng_file(two_parts(2));
  std::string future = v2;
  future.replace(18, 4, "5.00");
  struct Case {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"", "not a Ballade song (SNG of versions 1.00 to 4.00)"},
      {"SONG\x1A\0\0\0", "not a Ballade song (SNG of versions 1.00 to 4.00)"},
      {"RCM-PC98V2.0(C)COME ON MUSIC\r\n",
       "not a Ballade song (SNG of versions 1.00 to 4.00); it is a Recomposer song, which rcp2smf "
       "converts"},
      {"MThd\0\0\0\6",
       "not a Ballade song (SNG of versions 1.00 to 4.00); it is a Standard MIDI "
       "File already"},
      {future,
       "a Ballade song of version 5.00, which sng2smf does not read (it reads 1.00 to 4.00)"},
      {"BALLADE SONG V", "not a Ballade song: its first line is damaged"},
      {v2.substr(0, 100), "the file is cut short in its header"},
      {v2.substr(0, 150), "the file is cut short in its header"},  // in the metadata block
  };
  for (const Case& c : cases) {
    Song song;
    converter::Report report;
    EXPECT_FALSE(read_song(c.bytes, song, report));
    EXPECT_EQ(report.error, c.error);
  }
}

TEST(SongReader, ADamagedBlockIsNamedByItsPartAndOffset) {
  const SongPlan plan = two_parts(3);
  const std::vector<size_t> offsets = part_offsets(plan);
  std::string odd = sng_file(plan);
  odd[offsets[1] + 112] = 3;  // part 2's note area: 3 bytes
  std::string long_areas = sng_file(plan);
  long_areas[offsets[0] + 115] = 0x40;  // part 1's controllers: 16 KiB more
  const SongPlan ballade_plan = two_parts(1);
  std::string ballade = sng_file(ballade_plan);
  ballade[part_offsets(ballade_plan)[0] + 118] = 0x10;  // part 1's controllers: 4 KiB more
  struct Case {
    std::string bytes;
    std::string error;
  } cases[] = {
      {odd, "part 2 (at " + converter::hex(offsets[1]) +
                "): its note area's length 3 is no whole number of records; the file is damaged"},
      // A block is its size-table entry and 81 bytes (158 of fields, the areas, 90 of slack).
      {long_areas, "part 1 (at " + converter::hex(offsets[0]) +
                       "): its areas (16 bytes of notes, 16392 of controllers, 4 of bar index) do "
                       "not fit its block of 276 bytes; the file is damaged"},
      // Ballade's two areas fit its entry (the areas and 16 bytes that its seeks pass over).
      {ballade, "part 1 (at " + converter::hex(part_offsets(ballade_plan)[0]) +
                    "): its areas (16 bytes of notes, 4104 of controllers) do not fit the 40 "
                    "bytes its size-table entry gives; the file is damaged"},
  };
  for (const Case& c : cases) {
    Song song;
    converter::Report report;
    EXPECT_FALSE(read_song(c.bytes, song, report));
    EXPECT_EQ(report.error, c.error);
  }
}

TEST(SongReader, ASongCutShortKeepsItsWholePartsAndNamesTheOthers) {
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    SongPlan plan = two_parts(version);
    plan.parts[2] = {"Third", 4, {note(64, 40, 48)}, {}};
    const std::vector<size_t> offsets = part_offsets(plan);
    const std::string whole = sng_file(plan);
    const size_t areas = version == 1 ? 145 : 158;
    // Parts 1 and 2 are whole wherever the file ends from the slack after part 2's records (in
    // v1 it runs on to part 3's +65) to part 3's notes.
    const size_t begins = version == 1 ? 65 : 0;  // where part 3's own bytes begin
    const std::string count = version == 4 ? "16" : "10";
    const std::string after_2 = ", after the records of part 2 of " + count;
    const std::string inside_3 = ", inside part 3 of " + count;
    const struct {
      size_t cut;
      std::string where;
    } cases[] = {
        {offsets[2] + begins - 3, after_2},   // in part 2's slack
        {offsets[2] + begins, after_2},       // where part 3 begins
        {offsets[2] + begins + 5, inside_3},  // in part 3's head
        {offsets[2] + areas + 4, inside_3},   // in part 3's notes
    };
    for (const auto& c : cases) {
      Song song;
      converter::Report report;
      ASSERT_TRUE(read_song(whole.substr(0, c.cut), song, report)) << report.error;
      ASSERT_EQ(song.parts.size(), 2u) << c.cut;
      EXPECT_EQ(report.warnings, (Lines{"the file ends at byte " + std::to_string(c.cut) + c.where +
                                        ": parts 3 to " + count + " are left out"}));
    }
    // Cut inside part 1: nothing to play.
    Song none;
    converter::Report refused;
    EXPECT_FALSE(read_song(whole.substr(0, offsets[0] + areas + 4), none, refused));
    EXPECT_EQ(refused.error, "the file is cut short before its first part ends");
    // The last part may lack its slack (in v1, what its seeks pass over).
    Song last;
    converter::Report fine;
    ASSERT_TRUE(read_song(whole.substr(0, whole.size() - 10), last, fine));
    EXPECT_EQ(fine.warnings, Lines{});
  }
}

TEST(SongReader, TheGridsMetersAreCheckedAgainstTheirLengths) {
  SongPlan plan = two_parts(4);
  plan.bars = {{144, 3, 4}, {144, 3, 3}, {72, 0, 0}, {7, 1, 4}, {192, 4, 4}};
  plan.parts[9].module = 3;
  plan.parts[1] = {"", 9, {note(60, 10, 48)}, {}};
  const std::string file = sng_file(plan);
  Song song;
  converter::Report report;
  ASSERT_TRUE(read_song(file, song, report));
  ASSERT_EQ(song.bars.size(), 5u);
  auto meter = [](const Bar& b) {
    return std::to_string(b.length) + " " + std::to_string(b.numerator) + "/" +
           std::to_string(b.denominator);
  };
  EXPECT_EQ(meter(song.bars[1]), "144 3/4");
  EXPECT_EQ(meter(song.bars[2]), "72 3/8");
  EXPECT_EQ(meter(song.bars[3]), "72 3/8");
  EXPECT_EQ(
      report.warnings,
      (Lines{"bars 2 and 3 of the conductor: meter bytes that no time signature holds; the "
             "meter is taken from the bar's length",
             "bar 4 of the conductor: a length no meter gives; the bar before is repeated",
             "part 2: module byte 9 is not understood; the part is played as a melodic one",
             "part 10: module byte 3 is not understood; the part is played as the rhythm part"}));
  EXPECT_FALSE(song.parts[1].rhythm);
  EXPECT_TRUE(song.parts[9].rhythm);
}

}  // namespace
}  // namespace sng
