/*
 * Checks that a shipped file is taken from the program's own directory when it is there and
 * otherwise from the path the build configured, and that a program path is cut to its directory.
 */
#include "host/installed_places.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

TEST(InstalledPlaces, BesideTheProgramInTheBuildTreeElseWhereTheInstallPutsThem) {
  ScratchDirectory build;
  build.file("bin/quon-system");
  build.file("bin/quon.cfg");
  EXPECT_EQ(shipped_system_program(build / "bin"), build / "bin/quon-system");
  EXPECT_EQ(shipped_configuration(build / "bin"), build / "bin/quon.cfg");

  // An installed bin/ holds neither: they lie in the prefix's libexec/ and share/, found from
  // the program's own directory wherever the prefix was moved.
  ScratchDirectory prefix;
  // Nothing but bin/ is created, so the lookups fall through to the installed path, which is
  // returned without checking that it exists.
  prefix.directory("bin");
  const std::string system = shipped_system_program(prefix / "bin");
  const std::string configuration = shipped_configuration(prefix / "bin");
  // The part between the prefix and the ending comes from the build's configuration, so only the
  // two ends are compared.
  EXPECT_TRUE(system.starts_with(prefix.path() + "/")) << system;
  EXPECT_TRUE(system.ends_with("/quon/quon-system")) << system;
  EXPECT_TRUE(configuration.starts_with(prefix.path() + "/")) << configuration;
  EXPECT_TRUE(configuration.ends_with("/quon/quon.cfg")) << configuration;
  EXPECT_EQ(system.find("/../"), std::string::npos) << system;
  EXPECT_EQ(configuration.find("bin/"), std::string::npos) << configuration;
}

TEST(InstalledPlaces, ProgramDirectory) {
  struct Case {
    const char* program;
    const char* directory;
  } cases[] = {
      {"/usr/bin/quon", "/usr/bin"},
      {"/quon", "/"},
      {"quon", "."},
      {"bin/quon", "bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(program_directory(c.program), c.directory) << c.program;
}

}  // namespace

}  // namespace quon
