// Foreign songs and SLG texts in the merge in memory: a converted song's SMF is read in memory, an
// SLG text as slgc writes it is read as the SMF it compiles into, and whatever goes the way of the
// texts instead is converted once. Each run is held to the merge of texts of the same files
// (--keep-text takes that way): the same SMF, the same status, the same messages in the same
// order.

#include <string>

#include "tests/quon_merge_test_support.h"

namespace quon::merge_test {
namespace {

class ConvertedInMemory : public QuonMerge {
 protected:
  void SetUp() override {
    // A converter that talks: it copies the SMF its song names, says a warning, and fails where
    // the song says so (before or after it wrote the SMF).
    const std::string tools = path("tools");
    fs::create_directories(tools);
    write("tools/quon.cfg",
          std::string(kMergeOnly) + "@rcp\r\n[function] on\r\n[shell] " + tools + "/conv $c\r\n");
    write("tools/conv",
          "#!/bin/sh\n"
          "echo \"conv: $1: warning: odd\" >&2\n"
          "[ \"$(sed -n 2p \"$1\")\" = before ] && { echo \"conv: $1: cannot\" >&2; exit 1; }\n"
          "cp \"$(sed -n 1p \"$1\")\" \"${1%.*}.MID\"\n"
          "[ \"$(sed -n 2p \"$1\")\" = after ] && { echo \"conv: $1: failed late\" >&2; exit 1; }\n"
          "exit 0\n");
    fs::permissions(tools + "/conv", fs::perms::owner_all);
    fs::create_symlink(home + "/slgc", tools + "/slgc");
    home = tools;
    write("a.mid", song(480, 60, 1920));
    write("b.mid", song(96, 72, 384));
    // Bytes after the last track: slgc's reader warns of them.
    write("warns.mid", song(480, 50, 960) + "junk");
    write("good.rcp", path("a.mid") + "\n");
    write("late.rcp", path("warns.mid") + "\nafter\n");
    write("none.rcp", path("b.mid") + "\nbefore\n");
    // An SLG text as slgc writes it, and one written by hand.
    ASSERT_EQ(run_command("'" + home + "/slgc' -o own.slg b.mid").status, 0);
    write("hand.slg",
          "%MIDIFILE\n@MThd\n@FORMAT 1\n@TIMEBASE 96\n@END\n@MTrk 1\n1|1|000 @BEAT 3/4\n"
          "2|1|000 @EOT\n@END\n\n@MTrk 2\n1|1|000 01:NOTE C4 90 1|000\n2|1|000 @EOT\n@END\n");
  }
};

// Without the run's own time: what it wrote, and how long it took.
std::string without_time(const std::string& err) {
  const size_t wrote = err.find("quon-merge: wrote");
  return wrote == std::string::npos ? err : err.substr(0, err.find(", ", err.rfind(" song")));
}

TEST_F(ConvertedInMemory, RunsAsTheMergeOfTextsRunsThem) {
  struct Case {
    const char* files;
    bool in_memory;  // the merge in memory does the run
  } cases[] = {
      {"good.rcp", true},
      {"good.rcp warns.mid late.rcp", true},
      {"late.rcp good.rcp --end exact --markers", true},
      {"good.rcp good.rcp --format 0", true},
      {"own.slg a.mid", true},
      {"own.slg", true},
      {"good.rcp own.slg --stack", true},
      {"hand.slg good.rcp", false},            // the text does not come back as written
      {"good.rcp none.rcp warns.mid", false},  // no SMF of none.rcp: refused, as by the texts
      {"warns.mid none.rcp good.rcp --keep-going", false},
      {"none.rcp --keep-going", false},
  };
  for (const Case& c : cases) {
    const std::string files = c.files;
    Result memory = run(files + " -v -o memory.mid");
    Result texts = run(files + " -v --keep-text -o texts.mid");
    EXPECT_EQ(memory.status, texts.status) << files << "\n" << memory.err << "\n" << texts.err;
    EXPECT_EQ(read_file(path("memory.mid")), read_file(path("texts.mid"))) << files;
    EXPECT_EQ(memory.err.find("files in memory") != std::string::npos, c.in_memory) << files << "\n"
                                                                                    << memory.err;
    // The same messages of the tools and of the run, in the same order; the steps shown differ.
    auto said = [](const std::string& err) {
      std::string lines;
      std::istringstream in(without_time(err));
      for (std::string line; std::getline(in, line);) {
        const bool step =
            line.starts_with("quon-merge: converting") ||
            line.starts_with("quon-merge: compiling") || line.starts_with("quon-merge: checking") ||
            line.starts_with("quon-merge: dissolving") || line.starts_with("quon-merge: linking") ||
            line.starts_with("quon-merge: merging") || line.starts_with("quon-merge:   ") ||
            line.starts_with("quon-merge: wrote");
        if (!step) lines += line + "\n";
      }
      return lines;
    };
    EXPECT_EQ(said(memory.err), said(texts.err)) << files;
    fs::remove(path("memory.mid"));
    fs::remove(path("texts.mid"));
    fs::remove(path("texts.slg"));
  }
}

}  // namespace
}  // namespace quon::merge_test
