// The slgc program as the system and a person call it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "libs/slg/tests/random_smf.h"
#include "libs/slg/tests/test_support.h"

// Runs slgc in scratch directories and judges it from outside, by exit status, standard output,
// error text and the files it leaves. A test writes its inputs, calls run_slgc and reads the
// ProgramResult; the test that kills slgc uses spawn_slgc_in instead, since it needs the pid while
// the conversion still runs. The expected status is 0 for success, 1 for a file that cannot be
// converted or written, and 2 for wrong arguments. Comparing the whole list of names in the
// directory also catches stray temporary files. Tests share no files, but within a test later runs
// often build on what earlier ones left.
extern char** environ;

namespace slg_testing {
namespace {

// Starts slgc on a file of `dir` without waiting for it.
pid_t spawn_slgc_in(const ScratchDirectory& dir, const char* file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The change of directory happens in the child alone, before the program starts, so `file` is
  // looked up in `dir` while the test keeps its own working directory.
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  std::string program = slgc_path();
  // The casts are needed because posix_spawn takes pointers to non-const char. The null pointer
  // ends the list.
  char* argv[] = {const_cast<char*>("slgc"), const_cast<char*>(file), nullptr};
  pid_t pid = -1;
  posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Makes a list that EXPECT_EQ can compare with dir.names(). Order counts in that comparison, so
// expected names are written in byte order, capitals first: "SONG.SLG" comes before "song.mid".
std::vector<std::string> names(std::initializer_list<const char*> list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TEST(Cli, HelpVersionAndUsageErrors) {
  ScratchDirectory dir;
  ProgramResult help = run_slgc({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: slgc"), std::string::npos);
  ProgramResult version = run_slgc({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The same idiom is used for file contents further down.
  EXPECT_EQ(version.out.rfind("slgc ", 0), 0u);
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {{{}, "no file given"},
               {{"-x", "a.mid"}, "unknown option -x"},
               {{"a.mid", "b.mid"}, "one file at a time"},
               {{"a.mid", "-o"}, "-o needs a file name"},
               {{"--encoding", "latin1", "a.mid"}, "unknown encoding latin1 (shift-jis or utf-8)"}};
  // Nothing was written to `dir`, so a.mid does not exist in it. Status 2 with the usage text
  // therefore also shows that wrong arguments are reported ahead of a missing file.
  for (const Case& c : cases) {
    ProgramResult r = run_slgc(c.args, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
}

TEST(Cli, DosNamesFindFilesInAnyCaseAndOutputsKeepTheInputsCase) {
  ScratchDirectory dir;
  write_file(dir.file("song.mid"), random_smf(1));
  ProgramResult r = run_slgc({"SONG.MID"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.names(), names({"song.mid", "song.slg"}));
  EXPECT_EQ(read_file(dir.file("song.slg")).rfind("%MIDIFILE\r\n@MThd\r\n", 0), 0u);

  // With mixed case the new extension follows the old one letter by letter: "Mid" gives "Slg",
  // neither "SLG" nor "slg".
  write_file(dir.file("Tune.Mid"), random_smf(2));
  ASSERT_EQ(run_slgc({"TUNE.MID"}, dir).status, 0);
  EXPECT_TRUE(file_exists(dir.file("Tune.Slg")));
}

TEST(Cli, AnOutputUnderAnotherCaseIsReplacedInPlace) {
  ScratchDirectory dir;
  write_file(dir.file("song.mid"), random_smf(1));
  write_file(dir.file("SONG.SLG"), "old");
  ASSERT_EQ(run_slgc({"SONG.MID"}, dir).status, 0);
  // The input is song.mid, so its own case would give song.slg. Had slgc created that name beside
  // SONG.SLG, three names would be listed here.
  EXPECT_EQ(dir.names(), names({"SONG.SLG", "song.mid"}));
  EXPECT_NE(read_file(dir.file("SONG.SLG")), "old");
}

TEST(Cli, AnSmfIsReplacedOnlyWithForce) {
  ScratchDirectory dir;
  write_file(dir.file("smfmerge.mid"), random_smf(3));
  ASSERT_EQ(run_slgc({"SMFMERGE.MID"}, dir).status, 0);  // makes smfmerge.slg
  // Turns the SMF into a recognisable victim: compiling smfmerge.slg has this very file as its
  // default output.
  write_file(dir.file("smfmerge.mid"), "precious");
  ProgramResult refused = run_slgc({"SMFMERGE.SLG"}, dir);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("smfmerge.mid: exists; use -f to replace it"), std::string::npos)
      << refused.err;
  EXPECT_EQ(read_file(dir.file("smfmerge.mid")), "precious");
  ProgramResult forced = run_slgc({"SMFMERGE.SLG", "-f"}, dir);  // the option after the name
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(read_file(dir.file("smfmerge.mid")).rfind("MThd", 0), 0u);
  EXPECT_EQ(dir.names(), names({"smfmerge.mid", "smfmerge.slg"}));
}

TEST(Cli, NamedOutputsAndStandardStreams) {
  ScratchDirectory dir;
  std::string smf = random_smf(4);
  write_file(dir.file("a.mid"), smf);
  ASSERT_EQ(run_slgc({"a.mid", "-o", "text.txt"}, dir).status, 0);
  std::string text = read_file(dir.file("text.txt"));
  // With "-" as input there is no extension to go by, yet the SMF comes out as text here and the
  // text comes out as an SMF below. Without -o the result goes to standard output.
  ProgramResult to_text = run_slgc({"-"}, dir, smf);
  EXPECT_EQ(to_text.status, 0);
  EXPECT_EQ(to_text.out, text);
  ProgramResult to_smf = run_slgc({"-", "-o", "-"}, dir, text);
  EXPECT_EQ(to_smf.status, 0);
  ASSERT_EQ(run_slgc({"text.txt", "-o", "b.mid"}, dir).status, 0);
  // Compared with the SMF compiled from the named file, not with the first `smf`, so the test does
  // not demand that a round trip give back the same bytes.
  EXPECT_EQ(to_smf.out, read_file(dir.file("b.mid")));
  // A.MID differs from a.mid as a string, but matches it once case is ignored, so slgc has to
  // notice that output and input are one file.
  ProgramResult self = run_slgc({"a.mid", "-o", "A.MID"}, dir);
  EXPECT_EQ(self.status, 1);
  EXPECT_NE(self.err.find("would replace the input itself"), std::string::npos);
  ProgramResult missing = run_slgc({"NONE.MID"}, dir);
  EXPECT_EQ(missing.status, 1);
  // The whole error text is compared, so the name must appear as it was typed and nothing else may
  // be printed.
  EXPECT_EQ(missing.err, "slgc: NONE.MID: No such file or directory\n");
}

TEST(Cli, BadInputGetsAClearMessageAndLeavesNoOutput) {
  std::string smf = random_smf(5);
  // The file header takes bytes 0 to 13, "MTrk" 14 to 17 and the track length 18 to 21, so track
  // data starts at byte 22. All six data bytes have the top bit set, meaning "more follows"; the
  // fourth, at byte 25, is where the number grows too long. The explicit 14 is needed because the
  // literal holds zero bytes, at which a plain C string would end.
  std::string endless = smf.substr(0, 14) + std::string("MTrk\0\0\0\6\x81\x82\x83\x84\x85\x86", 14);
  std::string long_track = smf;
  // Byte 18 is the highest byte of the big-endian length, so the track claims at least 0x7F000000
  // bytes.
  long_track[18] = static_cast<char>(0x7F);  // track 1 now claims far more bytes than follow
  std::string short_track = smf;
  short_track[21] = static_cast<char>(short_track[21] - 1);  // its end of track loses a byte
  std::string header = "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n";
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  } cases[] = {
      {"cut.mid", smf.substr(0, smf.size() / 2), "cut.mid: track "},
      {"endless.mid", endless, "endless.mid: track 1, byte 25: variable-length number longer"},
      {"long.mid", long_track, "long.mid: track 1, byte 18: track length of"},
      {"short.mid", short_track, "short.mid: track 1, byte "},
      {"running.mid", smf.substr(0, 14) + std::string("MTrk\0\0\0\4\0\x40\x40\0", 12),
       "running.mid: track 1, byte 23: running status with no status byte before it"},
      {"smpte.mid", std::string("MThd\0\0\0\6\0\1\0\1\xE7\x28", 14), "smpte.mid: byte 12: SMPTE"},
      {"garbage.slg", header + "   1|1|000 01:NOTE C4 100 1|000\r\nwhat is this\r\n@END\r\n",
       "garbage.slg: line 8: \"what is this\" is not an event line"},
      {"far.slg", header + "99999999|1|000 @EOT\r\n@END\r\n",
       "far.slg: line 7: position lies beyond tick 2147483647"},
      {"wide.slg", header + std::string(100000, '1') + "\r\n@END\r\n",
       "wide.slg: line 7: longer than 4096 bytes"},
      {"open.slg", header + "   1|1|000 @EOT\r\n",
       "open.slg: line 7: the text ends inside the track"},
      // A .mid that is no SMF, whose text would bear its own name: said for what it is.
      {"empty.mid", "", "empty.mid: is not an SMF (it is empty)"},
      {"riff.mid", std::string("RIFF\x1a\0\0\0RMIDdata\x0e\0\0\0", 20) + smf.substr(0, 14),
       "riff.mid: is not an SMF (it is a RIFF MIDI file (RMID)"},
      {"noise.mid", std::string("\x9c\x01\xff\0\x13\x37", 6),
       "noise.mid: is not an SMF (it does not begin with \"MThd\")"},
      {"text.mid", header + "   1|1|000 @EOT\r\n@END\r\n",
       "text.mid: is not an SMF (it is SLG text); -o names the SMF to compile it into"},
  };
  // A fresh directory for each case lets the name check below expect the input and nothing else.
  for (const Case& c : cases) {
    ScratchDirectory dir;
    write_file(dir.file(c.name), c.data);
    ProgramResult r = run_slgc({c.name}, dir);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(std::string("slgc: ") + c.message), std::string::npos) << r.err;
    EXPECT_EQ(dir.names(), names({c.name})) << c.name;  // no output, no temporary file
  }
}

TEST(Cli, AShiftJisTextReadAsUtf8IsRefusedAtItsLine) {
  ScratchDirectory dir;
  write_file(dir.file("song.slg"),
             "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n"
             "   1|1|000 @NAME \"\x83\x73\x83\x41\x83\x6D\"\r\n   1|1|000 @EOT\r\n@END\r\n");
  ProgramResult r = run_slgc({"--encoding", "utf-8", "song.slg"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("slgc: song.slg: line 7: a byte that is no UTF-8 character in a text"),
            std::string::npos)
      << r.err;
  // Has to come before the next run, which succeeds and adds an output file.
  EXPECT_EQ(dir.names(), names({"song.slg"}));
  // The same bytes compile here, so the refusal above came from the chosen encoding alone. 0x83 is
  // a continuation byte in UTF-8 and cannot begin a character.
  ProgramResult plain = run_slgc({"song.slg"}, dir);  // as Shift-JIS, the default, it compiles
  EXPECT_EQ(plain.status, 0) << plain.err;
}

TEST(Cli, AFailedConversionLeavesTheOldOutputAlone) {
  ScratchDirectory dir;
  std::string smf = random_smf(6);
  // Three bytes are missing from the very end, so the input starts out as a good SMF and still has
  // to fail.
  write_file(dir.file("song.mid"), smf.substr(0, smf.size() - 3));
  write_file(dir.file("song.slg"), "old text");
  EXPECT_EQ(run_slgc({"song.mid"}, dir).status, 1);
  EXPECT_EQ(read_file(dir.file("song.slg")), "old text");
  EXPECT_EQ(dir.names(), names({"song.mid", "song.slg"}));
}

TEST(Cli, ReplacingKeepsThePermissionsOfTheOldFile) {
  ScratchDirectory dir;
  write_file(dir.file("song.mid"), random_smf(7));
  write_file(dir.file("song.slg"), "old");
  // Set with chmod because the mode of a newly made file depends on the umask. 0640 also differs
  // from the 0644 that a common umask of 022 would give, so a kept mode can be told from a default
  // one.
  chmod(dir.file("song.slg").c_str(), 0640);
  ASSERT_EQ(run_slgc({"song.mid"}, dir).status, 0);
  struct stat info;
  ASSERT_EQ(stat(dir.file("song.slg").c_str(), &info), 0);
  // The mask drops the file type bits, which st_mode holds as well.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(Cli, AKilledConversionLeavesAWholeFileOrNone) {
  // Signals that end a program, from a person, a terminal or a limit (quit and CPU time dump a
  // core by default: none is wanted here).
  struct rlimit no_core = {0, 0};
  // Children inherit resource limits, so setting this in the test process covers each slgc started
  // below.
  setrlimit(RLIMIT_CORE, &no_core);
  ScratchDirectory dir;
  write_file(dir.file("big.mid"), large_smf(6, 150000, 9));
  struct Case {
    int signal_number;
    std::vector<int> waits_ms;
  } cases[] = {{SIGTERM, {1, 20, 80}}, {SIGINT, {20}},  {SIGHUP, {20}},
               {SIGQUIT, {5, 40}},     {SIGXCPU, {40}}, {SIGUSR1, {40}}};
  // The waits differ so that signals arrive at different stages of the conversion. How far it gets
  // depends on the machine, so both outcomes are accepted: no output at all, or a complete one.
  for (const Case& c : cases) {
    for (int wait_ms : c.waits_ms) {
      pid_t pid = spawn_slgc_in(dir, "big.mid");
      usleep(wait_ms * 1000);
      // A child that has already ended keeps its pid until waitpid collects it, and a signal sent
      // to it then has no effect.
      kill(pid, c.signal_number);
      int status;
      // Waiting comes before looking at the directory, so slgc can no longer be writing or
      // cleaning up. The status goes unchecked because ending normally and ending by the signal
      // are both allowed.
      waitpid(pid, &status, 0);
      if (file_exists(dir.file("big.slg"))) {
        // It finished first: then the text is whole.
        std::string text = read_file(dir.file("big.slg"));
        // The ending is 8 characters long: "@END" and two CR LF pairs. A text cut off midway would
        // lack it.
        EXPECT_EQ(text.substr(text.size() - 8), "@END\r\n\r\n");
        // Removes the finished output so that the check below, and the next round, start from
        // big.mid alone.
        unlink(dir.file("big.slg").c_str());
      }
      // A temporary file left behind by the killed program would show up here as an extra name.
      EXPECT_EQ(dir.names(), names({"big.mid"})) << strsignal(c.signal_number) << ", " << wait_ms;
    }
  }
}

}  // namespace
}  // namespace slg_testing
