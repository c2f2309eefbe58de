// sng2smf run as a program on songs the tests build, in a directory of their own; midicsv, which
// shares nothing with it, reads what it wrote.
#include <gtest/gtest.h>

#include "libs/converter/report.h"
#include "libs/converter/tests/converter_runs.h"
#include "libs/slg/tests/test_support.h"
#include "libs/sng/tests/song_builder.h"

namespace sng_testing {
namespace {

using converter_testing::notes_with_channels_in;
using slg_testing::ProgramResult;
using slg_testing::ScratchDirectory;
using Names = std::vector<std::string>;

// The program under test, called like a function: its arguments, the directory it runs in and,
// where a test needs it, the bytes for its standard input.
const converter_testing::ConverterProgram sng2smf{SNG2SMF_BINARY};

// One part with two notes a whole tone apart, the second 48 ticks after the first. With key 60 the
// SMF should hold key 60 at 192 and key 62 at 240, since the count-in bar takes the first 192
// ticks. Each test passes its own key, so a result can be told from another song's.
SongPlan small_song(int version, int key) {
  SongPlan song;
  song.version = version;
  song.parts = {PartPlan{"Solo", 4, {note(key, 40, 48), note(key + 2, 40, 48)}, {program(11)}}};
  return song;
}

TEST(Cli, EachSongsSmfStandsBesideItUnderItsBaseName) {
  ScratchDirectory dir;
  slg_testing::write_file(dir.file("ONE.SNG"), sng_file(small_song(1, 60)));
  slg_testing::write_file(dir.file("two.sng"), sng_file(small_song(2, 62)));
  slg_testing::write_file(dir.file("Three.Sng"), sng_file(small_song(3, 64)));
  slg_testing::write_file(dir.file("FOUR.SNG"), sng_file(small_song(4, 66)));
  // three.sng is asked for while the directory holds Three.Sng, so a name must be found in another
  // letter case. The result takes its base name from the stored file, not from the argument, and
  // its extension is in capitals only where the song's is.
  ProgramResult r = sng2smf({"ONE.SNG", "two.sng", "three.sng", "FOUR.SNG"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.names(), (Names{"FOUR.MID", "FOUR.SNG", "ONE.MID", "ONE.SNG", "Three.Sng",
                                "Three.mid", "two.mid", "two.sng"}));
  // After the count-in bar, on the part's channel.
  EXPECT_EQ(notes_with_channels_in(dir.file("ONE.MID")), (Names{"192 0 60", "240 0 62"}));
  EXPECT_EQ(notes_with_channels_in(dir.file("Three.mid")), (Names{"192 0 64", "240 0 66"}));
  // Without the count-in bar the same two notes move from 192 and 240 to 0 and 48. The output name
  // "-" sends the SMF to standard output, so it is saved to a file first for midicsv to read.
  ProgramResult plain = sng2smf({"--no-lead-in", "--no-setup", "FOUR.SNG", "-o", "-"}, dir);
  EXPECT_EQ(plain.status, 0) << plain.err;
  slg_testing::write_file(dir.file("plain.mid"), plain.out);
  EXPECT_EQ(notes_with_channels_in(dir.file("plain.mid")), (Names{"0 0 66", "48 0 68"}));
  // With "-" as the song, the bytes come from standard input and the SMF goes to standard output
  // without -o. It must equal FOUR.MID byte for byte, so nothing in the SMF may depend on the
  // song's file name.
  ProgramResult piped = sng2smf({"-"}, dir, sng_file(small_song(4, 66)));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, slg_testing::read_file(dir.file("FOUR.MID")));
}

// Runs the same four songs twice, without and with --report: one good, one cut short, one of
// another format and one damaged. A song that fails must not stop those after it.
TEST(Cli, EverySongsReportIsOneLine) {
  ScratchDirectory dir;
  SongPlan odd = small_song(4, 60);
  // 0xFE stands where a key belongs but is none, so the converter should count this record, pass
  // over it and keep the part's other two notes.
  odd.parts[0].notes.push_back({0xFE, 10, 12, 0, 100, 0});
  odd.parts.push_back(PartPlan{"Cut", 4, {note(70, 10, 12)}, {}});
  const std::string whole = sng_file(odd);
  // The offsets count parts from 0 and the messages from 1, so this cut falls 160 bytes into what
  // the warning calls part 2. Part 1 stays whole and can still be converted.
  const size_t cut = part_offsets(odd)[1] + 160;
  slg_testing::write_file(dir.file("CUT.SNG"), whole.substr(0, cut));
  slg_testing::write_file(dir.file("GOOD.SNG"), sng_file(small_song(2, 60)));
  // Another program's .SNG, and a damaged block.
  slg_testing::write_file(dir.file("RECOMP.SNG"),
                          "RCM-PC98V2.0(C)COME ON MUSIC\r\n" + std::string(2000, '\0'));
  std::string broken = sng_file(small_song(3, 60));
  // This byte belongs to the length of part 1's note area, which then reads 5 and cannot be a
  // whole number of records.
  broken[part_offsets(small_song(3, 60))[0] + 112] = 5;
  slg_testing::write_file(dir.file("BROKEN.SNG"), broken);
  // An SMF already standing under the result's name shows whether a failed conversion touches it.
  slg_testing::write_file(dir.file("BROKEN.MID"), "old");
  const Names songs = {"GOOD.SNG", "CUT.SNG", "RECOMP.SNG", "BROKEN.SNG"};
  ProgramResult plain = sng2smf(songs, dir);
  // Two of the four songs are converted, yet one failure is enough for status 1. The good song
  // adds no line to the errors here.
  EXPECT_EQ(plain.status, 1);
  const std::string broken_at = converter::hex(part_offsets(small_song(3, 60))[0]);
  EXPECT_EQ(plain.err,
            "sng2smf: CUT.SNG: warning: the file ends at byte " + std::to_string(cut) +
                ", inside part 2 of 16: parts 2 to 16 are left out\n"
                "sng2smf: CUT.SNG: warning: part 1: 1 note record of no key passed over\n"
                "sng2smf: RECOMP.SNG: not a Ballade song (SNG of versions 1.00 to 4.00); it is a "
                "Recomposer song, which rcp2smf converts\n"
                "sng2smf: BROKEN.SNG: part 1 (at " +
                broken_at +
                "): its note area's length 5 is no whole number of records; the file is damaged\n");
  // The option stands after the file names here, so options must be taken in any place. Now the
  // good song gets a line too, and the two warnings of CUT.SNG are joined into one by a semicolon.
  Names with_report = songs;
  with_report.push_back("--report");
  ProgramResult report = sng2smf(with_report, dir);
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(
      report.err,
      "sng2smf: GOOD.SNG: nothing changed or left out\n"
      "sng2smf: CUT.SNG: the file ends at byte " +
          std::to_string(cut) +
          ", inside part 2 of 16: parts 2 to 16 are left out; part 1: 1 note record of no key "
          "passed over\n"
          "sng2smf: RECOMP.SNG: not converted: not a Ballade song (SNG of versions 1.00 to "
          "4.00); it is a Recomposer song, which rcp2smf converts\n"
          "sng2smf: BROKEN.SNG: not converted: part 1 (at " +
          broken_at +
          "): its note area's length 5 is no whole number of records; the file is damaged\n");
  // Only part 1's two real notes are there: neither the record without a key nor key 70 of the cut
  // part may appear.
  EXPECT_EQ(notes_with_channels_in(dir.file("CUT.MID")), (Names{"192 0 60", "240 0 62"}));
  EXPECT_EQ(slg_testing::read_file(dir.file("BROKEN.MID")), "old");
  EXPECT_FALSE(slg_testing::file_exists(dir.file("RECOMP.MID")));
}

TEST(Cli, TheCommandLine) {
  ScratchDirectory dir;
  ProgramResult help = sng2smf({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 finds the text only at the very start, so this checks how the output
  // begins and leaves the rest free.
  EXPECT_EQ(help.out.rfind("usage: sng2smf [options] FILE...\n", 0), 0u);
  EXPECT_NE(help.out.find("  --no-lead-in "), std::string::npos);
  ProgramResult version = sng2smf({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("sng2smf ", 0), 0u);
  // A.SNG does not exist either, but the unknown option must be reported first, with status 2 for
  // a wrong command line against 1 for a song that fails. Only the first line is compared, so more
  // may follow it.
  ProgramResult wrong = sng2smf({"--lead-in", "A.SNG"}, dir);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n')), "sng2smf: unknown option --lead-in");
  ProgramResult missing = sng2smf({"GONE.SNG"}, dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "sng2smf: GONE.SNG: No such file or directory\n");
}

}  // namespace
}  // namespace sng_testing
