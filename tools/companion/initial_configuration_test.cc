/*
 * Checks copy_configuration on real files in a scratch directory: a copy that succeeds, a target
 * that is already there, and two failures on the way. Each test looks at the outcome and then at
 * the directory listing, since a leftover temporary file or directory would show only there.
 */
#include "tools/companion/initial_configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

std::string contents(const std::string& path) {
  // Binary, so that the "\r\n" line ends are compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Nothing but the files the test made and the copy: no temporary file is left.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(InitialConfiguration, CopiesTheDefaultMakingItsDirectoriesPrivate) {
  ScratchDirectory t;
  const std::string source = t.file("share/quon.cfg", "@quon\r\n[function] on\r\n");
  const std::string target = t / "home/.config/quon/quon.cfg";
  ASSERT_TRUE(copy_configuration(source, target).ok());
  EXPECT_EQ(contents(target), contents(source));
  struct stat st;
  // An intermediate directory is looked at, not the last one: each level made on the way has to be
  // 0700.
  ASSERT_EQ(stat((t / "home/.config").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(names_in(t / "home/.config/quon"), std::vector<std::string>{"quon.cfg"});
}

TEST(InitialConfiguration, NeverReplacesWhatIsThere) {
  ScratchDirectory t;
  const std::string source = t.file("share/quon.cfg", "default\r\n");
  const std::string target = t.file("cfg/quon/quon.cfg", "the user's own\r\n");
  // A link to nothing still takes the name. A check that followed links would find the target
  // free; lstat sees the link itself, and "nowhere" must not come into being through it.
  std::filesystem::create_symlink(t / "nowhere", t / "cfg/quon/linked.cfg");
  for (const std::string& existing : {target, t / "cfg/quon/linked.cfg"}) {
    Outcome copied = copy_configuration(source, existing);
    EXPECT_EQ(copied.message(), existing + " exists; it was left as it is");
  }
  EXPECT_EQ(contents(target), "the user's own\r\n");
  EXPECT_FALSE(std::filesystem::exists(t / "nowhere"));
  EXPECT_EQ(names_in(t / "cfg/quon"), (std::vector<std::string>{"linked.cfg", "quon.cfg"}));
}

TEST(InitialConfiguration, AMissingDefaultOrAPlaceThatCannotHoldItIsSaidAndLeavesNothing) {
  ScratchDirectory t;
  const std::string source = t.file("share/quon.cfg", "default\r\n");
  t.file("cfg/plain-file");
  // In the second case mkdir on "plain-file" gives EEXIST and is passed over, so the message names
  // the level below, "plain-file/quon", where a directory is really needed.
  struct Case {
    std::string source, target, message_start;
  } cases[] = {
      {t / "share/none.cfg", t / "cfg/quon/quon.cfg", "cannot read " + t / "share/none.cfg: "},
      {source, t / "cfg/plain-file/quon/quon.cfg", "cannot make " + t / "cfg/plain-file/quon"},
  };
  for (const Case& c : cases) {
    Outcome copied = copy_configuration(c.source, c.target);
    EXPECT_TRUE(copied.message().starts_with(c.message_start)) << copied.message();
    EXPECT_FALSE(std::filesystem::exists(c.target));
  }
  // "cfg/quon" is missing too: the source is read before any directory is made.
  EXPECT_EQ(names_in(t / "cfg"), std::vector<std::string>{"plain-file"});
}

}  // namespace

}  // namespace quon
