/*
 * Checks how the companion finds its own program, picks the system to start and spells its home
 * directory for that system. Real files in scratch directories stand in for a build tree and a
 * mounted drive D. QUON_SYSTEM is shared by the whole process, so the fixture clears it after each
 * test, even one that a failed assertion ended.
 */
#include "tools/companion/companion_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/sjis.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

class CompanionHomeTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("QUON_SYSTEM"); }
  ScratchDirectory scratch_;
};

TEST_F(CompanionHomeTest, OwnPathHasItsLinksResolved) {
  std::string own = own_program_path();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own[0], '/');
  // A path without links is its own canonical form.
  EXPECT_EQ(std::filesystem::canonical(own).string(), own);
}

TEST_F(CompanionHomeTest, SystemIsTheShippedOneUnlessSet) {
  unsetenv("QUON_SYSTEM");
  scratch_.file("build/bin/quon-system");
  EXPECT_EQ(system_program(scratch_ / "build/bin/quon"), scratch_ / "build/bin/quon-system");
  EXPECT_EQ(system_program("/opt/quon/bin/quon"), "/opt/quon/libexec/quon/quon-system");
  setenv("QUON_SYSTEM", "/tmp/probe", 1);
  EXPECT_EQ(system_program("/opt/quon/bin/quon"), "/tmp/probe");
}

TEST_F(CompanionHomeTest, HomeTextTakesAFileNameDirectly) {
  scratch_.directory("My Home/cfg");
  DosMachine machine;
  std::string error;
  ASSERT_EQ(start_dos_machine(machine, ("D=" + scratch_.path()).c_str(), "/", error), 0) << error;
  std::string text = home_text_for_system(machine, scratch_ / "My Home/cfg");
  // "My Home" holds a space, so it appears under its 8.3 alias, while cfg is only put in capitals.
  EXPECT_EQ(text, "D:\\MYHOME~1\\CFG\\");
  EXPECT_EQ(home_text_for_system(machine, scratch_.path()), "D:\\");
  // Outside every mount: the host path, ready for a name as well.
  EXPECT_EQ(home_text_for_system(machine, "/usr/share"), "/usr/share/");
  // A second scratch directory lies outside D:, which forces the host path branch.
  ScratchDirectory unmounted;
  std::string japanese = unmounted.directory("曲");
  EXPECT_EQ(home_text_for_system(machine, japanese), sjis(japanese + "/"));
  // A home Shift-JIS cannot spell, outside every mount too: quon.cfg is found by the text.
  for (const char* home : {"josé/quon", "bin¥/quon", "😀/quon"}) {
    std::string config = unmounted.file(std::string(home) + "/quon.cfg");
    text = home_text_for_system(machine, unmounted / home) + "quon.cfg";
    std::string host_path;
    // The text may hold 8.3 aliases, so only the file it leads back to is compared.
    EXPECT_EQ(resolve_dos_path(machine, text, host_path), 0) << home;
    EXPECT_EQ(host_path, config);
  }
}

}  // namespace

}  // namespace quon
