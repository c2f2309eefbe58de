// quon-merge run as a user runs it in the places a host gives it: a temporary directory that is
// set oddly, installed under directory names a shell or Shift-JIS would trip over, a home with
// an accent.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "quon_merge_test_support.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

using namespace merge_test;
namespace fs = std::filesystem;

class QuonMergePlaces : public QuonMerge {
 protected:
  void SetUp() override {
    write("a.mid", song(480, 60, 1920));
    write("b.mid", song(480, 62, 1920));
  }

  // quon-merge, the slgc beside it and the shipped quon.cfg copied into `directory` (made
  // below the scratch directory), as an installation there.
  std::string install_in(const std::string& directory) {
    const std::string place = scratch.directory(directory);
    for (const char* name : {"quon-merge", "slgc", "quon.cfg"}) {
      fs::copy_file(home + "/" + name, place + "/" + name);
    }
    return place;
  }
};

TEST_F(QuonMergePlaces, ATemporaryDirectorySetOddlyIsNamedOrPassedOver) {
  write("not-a-directory", "");
  struct Case {
    std::string tmpdir;
    int status;
    std::string message;  // on standard error
  } cases[] = {
      {"", 0, ""},  // empty is unset: /tmp
      {path("missing"), 1, "TMPDIR=" + path("missing") + ": No such file or directory"},
      {path("not-a-directory"), 1, "TMPDIR=" + path("not-a-directory") + ": not a directory"},
  };
  for (const Case& c : cases) {
    fs::remove(path("SMFmerge.MID"));
    auto before = snapshot();
    Result result = run("a.mid b.mid", "TMPDIR='" + c.tmpdir + "' ");
    EXPECT_EQ(result.status, c.status) << c.tmpdir << ": " << result.err;
    if (c.status == 0) {
      EXPECT_TRUE(fs::exists(path("SMFmerge.MID"))) << c.tmpdir;
      continue;
    }
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(snapshot(), before) << c.tmpdir;
  }
}

}  // namespace
}  // namespace quon
