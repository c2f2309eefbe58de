// The converters' program, run as the tests' own converter (probe_converter_main.cc) in a
// directory of its own: where each SMF goes, what is said on standard error, the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "libs/converter/tests/converter_runs.h"
#include "libs/slg/tests/smf_listing.h"
#include "libs/slg/tests/test_support.h"

namespace converter {
namespace {

using slg_testing::ProgramResult;
using slg_testing::ScratchDirectory;
using Names = std::vector<std::string>;

// Each call starts a new process, so runs share nothing but the files in their directory.
const converter_testing::ConverterProgram probe{PROBE2SMF_BINARY};

// The events of an SMF's part track as the library lists them ("tick: status data...").
Names part_of(const std::string& smf) {
  slg_testing::SmfListing listing;
  std::string error;
  if (!slg_testing::list_smf(smf, &listing, &error)) {
    ADD_FAILURE() << error;
    return {};
  }
  // The probe adds one part after the conductor, so its track is always the second of two. On a
  // failure the empty list returned could equal another empty one, but the test has already been
  // marked as failed.
  if (listing.tracks.size() != 2) {
    ADD_FAILURE() << listing.tracks.size() << " tracks";
    return {};
  }
  return listing.tracks[1];
}

TEST(ConverterProgram, EachSongsSmfStandsBesideItInTheCaseOfItsExtension) {
  ScratchDirectory dir;
  slg_testing::write_file(dir.file("A.PRB"), "PROBE\nnote 60\n");
  slg_testing::write_file(dir.file("b.prb"), "PROBE\nnote 62\n");
  // An older output whose name differs in case from what C.Prb would give. The listing below shows
  // that it is reused, with no second file beside it.
  slg_testing::write_file(dir.file("c.MID"), "old");
  slg_testing::write_file(dir.file("C.Prb"), "PROBE\nnote 64\n");
  // A new file under the common umask 022 would get 0644, so finding 0640 afterwards shows that
  // the mode was carried over.
  chmod(dir.file("c.MID").c_str(), 0640);
  // A name is found in any letter case, as a DOS name is meant.
  ProgramResult r = probe({"a.prb", "b.prb", "C.Prb", "--shift", "1"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The whole directory is compared, so a temporary file left behind would fail this too. .PRB
  // gives .MID and .prb gives .mid.
  EXPECT_EQ(dir.names(), (Names{"A.MID", "A.PRB", "C.Prb", "b.mid", "b.prb", "c.MID"}));
  // Key 60 moved up by 1 must equal key 61 unmoved. The second song comes in by standard input,
  // and its SMF goes out by standard output.
  EXPECT_EQ(part_of(slg_testing::read_file(dir.file("A.MID"))),
            part_of(probe({"-"}, dir, "PROBE\nnote 61\n").out));
  struct stat info;
  ASSERT_EQ(stat(dir.file("c.MID").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // replaced in place of the old one, its mode kept
  EXPECT_NE(slg_testing::read_file(dir.file("c.MID")), "old");
}

TEST(ConverterProgram, OneOutputNamedOrStandardOutput) {
  ScratchDirectory dir;
  slg_testing::write_file(dir.file("a.prb"), "PROBE\nnote 60\n");
  ProgramResult named = probe({"-o", "out.smf", "a.prb"}, dir);
  EXPECT_EQ(named.status, 0) << named.err;
  // The option may also follow the file name.
  ProgramResult to_stdout = probe({"a.prb", "-o", "-"}, dir);
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, slg_testing::read_file(dir.file("out.smf")));
  // With an output named, nothing is written beside the song: there is no a.mid.
  EXPECT_EQ(dir.names(), (Names{"a.prb", "out.smf"}));
  // The output is spelled in another case than the input and must still be recognised as the same
  // file.
  ProgramResult itself = probe({"a.prb", "-o", "A.PRB"}, dir);
  EXPECT_EQ(itself.status, 1);
  EXPECT_EQ(itself.err, "probe2smf: a.prb: would replace the input itself\n");
  mkdir(dir.file("folder.prb").c_str(), 0755);
  ProgramResult folder = probe({"folder.prb", "-o", "x.mid"}, dir);
  EXPECT_EQ(folder.err, "probe2smf: folder.prb: is a directory\n");
  // At 2006 bytes this is past the probe's bound. It starts as a probe song should, so its size is
  // the only reason to refuse it.
  slg_testing::write_file(dir.file("big.prb"), "PROBE\n" + std::string(2000, '\n'));
  ProgramResult big = probe({"big.prb"}, dir);
  EXPECT_EQ(big.err, "probe2smf: big.prb: is too large for a song of these formats\n");
  // Neither refusal may leave an output behind, whether its name was given or derived from the
  // song's.
  EXPECT_FALSE(slg_testing::file_exists(dir.file("x.mid")));
  EXPECT_FALSE(slg_testing::file_exists(dir.file("big.mid")));
}

TEST(ConverterProgram, WarningsLineByLineOrOneReportLineASong) {
  ScratchDirectory dir;
  slg_testing::write_file(dir.file("GOOD.PRB"), "PROBE\nnote 60\n");
  slg_testing::write_file(dir.file("ODD.PRB"),
                          "PROBE\nwarn part 3 is cut\nnote 60\nwarn 2 records passed over\n");
  // Warns before it fails: the plain run prints both lines, while the report with -v gives only
  // the reason for the failure.
  slg_testing::write_file(dir.file("BAD.PRB"),
                          "PROBE\nwarn first\nfail part 2 (at 0x9E): broken\n");
  slg_testing::write_file(dir.file("BAD.MID"), "old");
  // GONE.PRB is never written. The failures come after songs that convert, and status 1 must still
  // be the outcome of the whole run.
  const std::vector<std::string> songs = {"GOOD.PRB", "ODD.PRB", "BAD.PRB", "GONE.PRB"};
  ProgramResult plain = probe(songs, dir);
  EXPECT_EQ(plain.status, 1);
  // GOOD.PRB has no line here, as a plain run is silent about a song without warnings; with -v it
  // gets one too.
  EXPECT_EQ(plain.err,
            "probe2smf: ODD.PRB: warning: part 3 is cut\n"
            "probe2smf: ODD.PRB: warning: 2 records passed over\n"
            "probe2smf: BAD.PRB: warning: first\n"
            "probe2smf: BAD.PRB: part 2 (at 0x9E): broken\n"
            "probe2smf: GONE.PRB: No such file or directory\n");
  std::vector<std::string> reported = songs;
  reported.push_back("-v");
  ProgramResult report = probe(reported, dir);
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err,
            "probe2smf: GOOD.PRB: nothing changed or left out\n"
            "probe2smf: ODD.PRB: part 3 is cut; 2 records passed over\n"
            "probe2smf: BAD.PRB: not converted: part 2 (at 0x9E): broken\n"
            "probe2smf: GONE.PRB: not converted: No such file or directory\n");
  // Two runs have refused BAD.PRB by now, and the SMF from before is untouched.
  EXPECT_EQ(slg_testing::read_file(dir.file("BAD.MID")), "old");
  // A fault the reader did not foresee ends its song, not the run.
  slg_testing::write_file(dir.file("ODDER.PRB"), "PROBE\nnote 60\nthrow stoi\n");
  // The earlier runs left this file. Unless it is removed, finding it below would not show that
  // GOOD.PRB was converted again.
  ASSERT_EQ(std::remove(dir.file("GOOD.MID").c_str()), 0);
  // The faulty song goes first, so GOOD.MID can only appear if the run carries on after it.
  ProgramResult fault = probe({"ODDER.PRB", "GOOD.PRB"}, dir);
  EXPECT_EQ(fault.status, 1);
  EXPECT_EQ(fault.err, "probe2smf: ODDER.PRB: its conversion failed (stoi)\n");
  EXPECT_TRUE(slg_testing::file_exists(dir.file("GOOD.MID")));
  EXPECT_FALSE(slg_testing::file_exists(dir.file("ODDER.MID")));
  ProgramResult fault_reported = probe({"-v", "ODDER.PRB"}, dir);
  EXPECT_EQ(fault_reported.err,
            "probe2smf: ODDER.PRB: not converted: its conversion failed (stoi)\n");
  // A name that holds a line break is still one line of the report.
  slg_testing::write_file(dir.file("two\nlines.prb"), "PROBE\nwarn odd\nnote 60\n");
  ProgramResult odd = probe({"-v", "two\nlines.prb"}, dir);
  // The break is printed as a backslash and an n.
  EXPECT_EQ(odd.err, "probe2smf: two\\nlines.prb: odd\n");
}

TEST(ConverterProgram, TheCommandLine) {
  ScratchDirectory dir;
  ProgramResult help = probe({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  // rfind from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(help.out.rfind("usage: probe2smf [options] FILE...\n", 0), 0u);
  EXPECT_NE(help.out.find("  --shift N           move every key N semitones up\n"),
            std::string::npos);
  ProgramResult version = probe({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "probe2smf 1.0\n");
  // Faults of the command line end with status 2, apart from the 1 of a song that fails. None of
  // the named files exists, yet the message is about the arguments. The value 13 is one past the
  // range, given here in the "=" form where the first test used a separate argument.
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{}, "probe2smf: no file given"},
      {{"--fast", "a.prb"}, "probe2smf: unknown option --fast"},
      {{"--shift=13", "a.prb"}, "probe2smf: --shift takes a number from 0 to 12"},
      {{"-o", "x.mid", "a.prb", "b.prb"},
       "probe2smf: -o names the output of one file, and 2 are given"},
  };
  for (const Case& c : cases) {
    ProgramResult r = probe(c.args, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    EXPECT_NE(r.err.find("usage: probe2smf"), std::string::npos);
  }
  // Every write to /dev/full fails as on a full disk, and the shell is there for the redirection.
  // Help that could not be written must not count as success.
  ProgramResult full = slg_testing::run_program(
      {"sh", "-c", std::string(PROBE2SMF_BINARY) + " --help >/dev/full"}, dir.path());
  EXPECT_EQ(full.status, 1);
  // Only the prefix is compared, as the rest is the system's wording.
  EXPECT_EQ(full.err.rfind("probe2smf: standard output: ", 0), 0u) << full.err;
}

}  // namespace
}  // namespace converter
