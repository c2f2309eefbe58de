// mm2smf run as a program on songs the tests build, in a directory of their own; midicsv, which
// shares nothing with it, reads what it wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "libs/converter/tests/converter_runs.h"
#include "libs/mm2/tests/conversion_check.h"
#include "libs/mm2/tests/song_builders.h"
#include "libs/slg/tests/smf_listing.h"
#include "libs/slg/tests/test_support.h"

namespace mm2_testing {
namespace {

using converter_testing::notes_in;
using slg_testing::ProgramResult;
using slg_testing::ScratchDirectory;
using Names = std::vector<std::string>;

// Called like a function with the arguments, the directory and, where a test gives them, the bytes
// for standard input; the result keeps the exit status and the two output streams apart.
const converter_testing::ConverterProgram mm2smf{MM2SMF_BINARY};

// The second note is two semitones higher and starts 48 ticks later, so key 60 has to come out as
// "0 60" and "48 62", the tick and key that notes_in gives for each note.
std::string mmc_song(int key) {
  MmcPlan song;
  song.tracks[0] = {mmc_note(key, 48, 40, 100), mmc_note(key + 2, 48, 40, 100)};
  return mmc_file(song);
}

// The end mark is put in by hand, as a section is a plain string of records; an MMC track is a
// list that mmc_file closes itself.
std::string mm2_song(int key) {
  Mm2Plan song;
  song.sections[0] = mm2_note(key, 48, 40, 100) + mm2_end();
  return mm2_file(song);
}

// Key on, a wait, key off: 0x90 and 0x80 are MIDI's note-on and note-off for the first channel.
std::string eseq_song(int key) {
  EseqPlan song;
  song.stream = eseq_message(0x90, key, 64) + eseq_delay(384) + eseq_message(0x80, key, 64);
  return eseq_file(song);
}

// Each song has a key of its own, so a mixed-up SMF would show in its notes. The extension follows
// the letter case of the song's: MARCH.MMC gives MARCH.MID, tune.mm2 gives tune.mid.
TEST(Cli, EachSongsSmfStandsBesideItWhateverFormatItsNameSays) {
  ScratchDirectory dir;
  slg_testing::write_file(dir.file("MARCH.MMC"), mmc_song(60));
  slg_testing::write_file(dir.file("tune.mm2"), mm2_song(64));
  slg_testing::write_file(dir.file("Piano.SEQ"), eseq_song(67));
  slg_testing::write_file(dir.file("grand.fil"), eseq_song(69));  // a Disklavier file's name
  ProgramResult r = mm2smf({"MARCH.MMC", "tune.mm2", "Piano.SEQ", "grand.fil"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.names(), (Names{"MARCH.MID", "MARCH.MMC", "Piano.MID", "Piano.SEQ", "grand.fil",
                                "grand.mid", "tune.mid", "tune.mm2"}));
  EXPECT_EQ(notes_in(dir.file("MARCH.MID")), (Names{"0 60", "48 62"}));
  EXPECT_EQ(notes_in(dir.file("tune.mid")), (Names{"0 64"}));
  EXPECT_EQ(notes_in(dir.file("Piano.MID")), (Names{"0 67"}));
  // With "-" the song comes from standard input and its SMF goes to standard output. It is the
  // song of MARCH.MMC again, so the bytes must match that SMF.
  ProgramResult piped = mm2smf({"-"}, dir, mmc_song(60));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, slg_testing::read_file(dir.file("MARCH.MID")));
}

TEST(Cli, AFileOfAnotherFormatIsRefusedAndLeavesNothingBehind) {
  ScratchDirectory dir;
  const std::string whole = mmc_song(60);
  // The lengths are given because these headers hold NUL bytes, at which a string made from the
  // bare literal would end.
  const std::vector<converter_testing::RefusedFile> cases = {
      {"OTHER.SEQ", std::string("pQES\0\0\0\1", 8),
       "is no song of the MM2 group: mm2smf reads Micro Musician (MMC), Micro Musician 2 (MM2) "
       "and Yamaha ESEQ songs; it is a PlayStation sequence"},
      {"MIDI.MMC", std::string("MThd\0\0\0\6\0\1\0\1\0\x30", 14),
       "is no song of the MM2 group: mm2smf reads Micro Musician (MMC), Micro Musician 2 (MM2) "
       "and Yamaha ESEQ songs; it is a Standard MIDI File already"},
      {"CUT.MMC", whole.substr(0, 0x100),
       "the file is cut in its header (256 bytes of an MMC "
       "song's 512)"},
  };
  Names before = converter_testing::write_refused(dir, cases);
  // An SMF from an earlier run stands where CUT.MMC's would go; the refused conversion must
  // neither empty nor remove it.
  slg_testing::write_file(dir.file("CUT.MID"), "old");
  before.push_back("CUT.MID");
  std::sort(before.begin(), before.end());
  ProgramResult r = mm2smf({"OTHER.SEQ", "MIDI.MMC", "CUT.MMC", "MISSING.MM2"}, dir);
  EXPECT_EQ(r.status, 1);
  // The missing song is not among the cases, as no file is written for it, so its message is added
  // by hand. It comes last because messages follow the order of the arguments, and a refused song
  // does not stop those after it.
  EXPECT_EQ(r.err, converter_testing::refusals_said("mm2smf", cases) +
                       "mm2smf: MISSING.MM2: No such file or directory\n");
  EXPECT_EQ(dir.names(), before);
  EXPECT_EQ(slg_testing::read_file(dir.file("CUT.MID")), "old");
}

TEST(Cli, TheReportSaysInALineASongWhatItsConversionChanged) {
  ScratchDirectory dir;
  MmcPlan song;
  song.tracks[0] = {mmc_note(60, 48, 40, 100), mmc_note(62, 48, 40, 200)};
  song.tracks[1] = {mmc_note(48, 48, 40, 100)};
  const std::string file = mmc_file(song);
  slg_testing::write_file(dir.file("LOUD.MMC"), file);
  const size_t track2 = 0x200 + 3 * 4;  // after track 1's two records and its end
  // The cut is at byte 512 + 12 + 2 = 526, two bytes into a record of track 2. Track 1 is whole
  // and is still converted, so its velocity of 200 is reported for this song too.
  slg_testing::write_file(dir.file("CUT.MMC"), file.substr(0, track2 + 2));
  slg_testing::write_file(dir.file("PLAIN.MMC"), mmc_song(60));
  slg_testing::write_file(dir.file("OTHER.SEQ"), std::string("pQES\0\0\0\1", 8));
  ProgramResult r =
      mm2smf({"-v", "LOUD.MMC", "CUT.MMC", "PLAIN.MMC", "NONE.MMC", "OTHER.SEQ"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "mm2smf: LOUD.MMC: track 1: a velocity above 127 is played as 127\n"
            "mm2smf: CUT.MMC: the file ends at byte " +
                std::to_string(track2 + 2) +
                ", inside track 2 of 16: tracks 2 to 16 are left out, and so is the rhythm part; "
                "track 1: a velocity above 127 is played as 127\n"
                "mm2smf: PLAIN.MMC: nothing changed or left out\n"
                "mm2smf: NONE.MMC: not converted: No such file or directory\n"
                "mm2smf: OTHER.SEQ: not converted: it is no song of the MM2 group: mm2smf reads "
                "Micro Musician (MMC), Micro Musician 2 (MM2) and Yamaha ESEQ songs; it is a "
                "PlayStation sequence\n");
  // Without -v each warning is a line of its own.
  ProgramResult plain = mm2smf({"LOUD.MMC"}, dir);
  // The wording differs as well as the layout: here "warning:" stands before the text, while the
  // -v line has the text straight after the name.
  EXPECT_EQ(plain.err,
            "mm2smf: LOUD.MMC: warning: track 1: a velocity above 127 is played as 127\n");
}

TEST(Cli, LoopsFadeAndTheTempoReadingAreOptions) {
  ScratchDirectory dir;
  MmcPlan song;
  // The song plays a bar of 192 ticks in a repeat whose end is given 0, and key 64 stands after
  // it, so that key tells whether the loop was ever left.
  song.tracks[0] = {
      mmc_repeat_start(), mmc_note(60, 192, 192, 100), mmc_command(0xFA, 0, 60), mmc_repeat_end(0),
      mmc_bar(),          mmc_note(64, 48, 48, 100)};
  slg_testing::write_file(dir.file("GAME.MMC"), mmc_file(song));
  // With "-o -" the SMF goes to standard output, so the runs with different options leave no
  // GAME.MID to overwrite.
  ProgramResult twice = mm2smf({"GAME.MMC", "-o", "-"}, dir);
  EXPECT_EQ(twice.status, 0) << twice.err;
  slg_testing::write_file(dir.file("twice.mid"), twice.out);
  // Without options the loop plays twice, at 0 and 192, and the song then goes on to key 64 at 2 x
  // 192 = 384.
  EXPECT_EQ(notes_in(dir.file("twice.mid")), (Names{"0 60", "192 60", "384 64"}));
  // Both spellings of an option's value are used, after a space and after "=". With a fade the
  // song ends in the loop: three passes start at 0, 192 and 384, and key 64 is not reached.
  ProgramResult three = mm2smf({"--loops", "3", "--fade=2", "GAME.MMC", "-o", "-"}, dir);
  EXPECT_EQ(three.status, 0) << three.err;
  slg_testing::write_file(dir.file("three.mid"), three.out);
  EXPECT_EQ(notes_in(dir.file("three.mid")), (Names{"0 60", "192 60", "384 60"}));
  slg_testing::SmfListing listing;
  std::string error;
  ASSERT_TRUE(slg_testing::list_smf(three.out, &listing, &error)) << error;
  // Three passes of 192 ticks end at 576. Track 0 is the conductor, so the song's first track is
  // at index 1.
  EXPECT_EQ(listing.tracks[1].back(), "576: end |");
  // The event before the end sets controller 11, expression, back to 127 on the first channel, so
  // the fade's low level does not outlast the song.
  EXPECT_EQ(listing.tracks[1][listing.tracks[1].size() - 2], "576: B0 0B 7F");
  // Read as a factor, the command's 60 gives 120 x 60 / 64 = 112.5 beats a minute, so the tempo in
  // the SMF has to differ.
  ProgramResult factor = mm2smf({"--fa-tempo", "factor", "GAME.MMC", "-o", "-"}, dir);
  EXPECT_EQ(factor.status, 0) << factor.err;
  EXPECT_NE(factor.out, twice.out);  // 60/64 of 120 against 60 a minute
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"--loops", "0", "GAME.MMC"}, "mm2smf: --loops takes a number from 1 to 99"},
      {{"--fade=x", "GAME.MMC"}, "mm2smf: --fade takes a number of bars from 1 to 99"},
      {{"--fa-tempo", "fast", "GAME.MMC"}, "mm2smf: --fa-tempo takes bpm or factor"},
      {{}, "mm2smf: no file given"},
  };
  // A wrong command line exits with 2, apart from the 1 of a song that failed, and says its reason
  // on the first line, before the usage.
  for (const Case& c : cases) {
    ProgramResult r = mm2smf(c.args, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    EXPECT_NE(r.err.find("usage: mm2smf"), std::string::npos);
  }
  ProgramResult help = mm2smf({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  // rfind from position 0 can match only at the very start, so this asks whether the text begins
  // so.
  EXPECT_EQ(help.out.rfind("usage: mm2smf [options] FILE...\n", 0), 0u);
  EXPECT_NE(help.out.find("--fa-tempo READING"), std::string::npos);
  ProgramResult version = mm2smf({"--version"}, dir);
  EXPECT_EQ(version.out.rfind("mm2smf ", 0), 0u);
}

}  // namespace
}  // namespace mm2_testing
