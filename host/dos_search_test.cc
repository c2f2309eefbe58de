/*
 * Checks the directory search against a real scratch directory mounted as a drive. The first test
 * tries the attribute rule alone; the second runs searches by DOS path, then the error codes, then
 * the search by host path, and compares names in order. One result vector serves all these
 * searches, so each must clear what the one before left.
 */
#include "host/dos_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

std::vector<std::string> names_of(const std::vector<DosEntry>& entries) {
  std::vector<std::string> names;
  for (const DosEntry& entry : entries) names.push_back(entry.dos_name);
  return names;
}

TEST(DosSearch, AdmitsHiddenSystemAndDirectoriesOnlyWhenAsked) {
  struct Case {
    uint8_t mask;
    uint8_t attributes;
    bool admitted;
  } cases[] = {
      {0, 0, true},
      {0, kReadOnly, true},  // read-only entries always come
      {0, kHidden, false},
      {kHidden, kHidden | kReadOnly, true},
      {kDirectory, kDirectory, true},
      {kDirectory, kDirectory | kHidden, false},  // a hidden directory needs both bits
      {kDirectory | kHidden, kDirectory | kHidden, true},
      {kReadOnly | kHidden | kSystem, kDirectory, false},
      {kReadOnly | kHidden | kSystem, kSystem | kHidden, true},
  };
  for (const Case& c : cases) {
    // The casts make a failure print numbers, since a uint8_t would be streamed as a character.
    EXPECT_EQ(search_admits(c.mask, c.attributes), c.admitted)
        << int(c.mask) << " " << int(c.attributes);
  }
}

TEST(DosSearch, GivesTheParentFirstThenTheEightThreeNamesInOrder) {
  ScratchDirectory t;
  // The names are made out of order, in mixed case, with one dot file that the view treats as
  // hidden. '!' (0x21) sorts before the letters.
  for (const char* name : {"zeta.mid", "!bang.mid", "Alpha.mid", "beta.slg", ".hidden.mid"}) {
    t.file(std::string("Sub/") + name);
  }
  t.directory("Sub/Inner");
  DosMachine machine;
  std::string error;
  // With C and D mounted the last drive is D: B is then a drive that is not ready, and E is no
  // drive.
  ASSERT_EQ(start_dos_machine(machine, ("C=/;D=" + t.path()).c_str(), t.path(), error), 0);
  std::vector<DosEntry> found;
  // The directory bit brings ".." and INNER; the dot file stays out because the hidden bit is not
  // set.
  EXPECT_EQ(dos_search(machine, "D:\\SUB\\*.*", kDirectory, found), kDosNoMoreFiles);
  EXPECT_EQ(names_of(found), (std::vector<std::string>{"..", "!BANG.MID", "ALPHA.MID", "BETA.SLG",
                                                       "INNER", "ZETA.MID"}));
  // Now the hidden bit is set and the directory bit is not, so the dot file comes under its 8.3
  // name while ".." is refused by its attribute.
  EXPECT_EQ(dos_search(machine, "D:\\SUB\\*.MID", kHidden, found), kDosNoMoreFiles);
  EXPECT_EQ(names_of(found),
            (std::vector<std::string>{"!BANG.MID", "ALPHA.MID", "HIDDEN~1.MID", "ZETA.MID"}));
  // The root of a drive has no "..".
  EXPECT_EQ(dos_search(machine, "D:\\*.*", kDirectory, found), kDosNoMoreFiles);
  EXPECT_EQ(names_of(found), (std::vector<std::string>{"SUB"}));

  struct Case {
    const char* search_path;
    DosError result;
  } cases[] = {
      {"D:\\SUB\\*.xyz", kDosFileNotFound},
      {"D:\\SUB\\", kDosFileNotFound},  // no mask: names no file
      {"D:\\NONE\\*.*", kDosPathNotFound},
      {"D:\\SUB\\ZETA.MID\\*.*", kDosPathNotFound},
      {"E:\\*.*", kDosPathNotFound},   // past the last drive
      {"B:\\*.*", kDosDriveNotReady},  // a letter up to the last drive without a mount
  };
  for (const Case& c : cases) {
    // The first case starts with SUB still in the vector from the search above, so the check for
    // emptiness also proves the clearing.
    EXPECT_EQ(dos_search(machine, c.search_path, kDirectory, found), c.result) << c.search_path;
    EXPECT_TRUE(found.empty()) << c.search_path;
  }
  // The same directory by the host path the view found it under.
  EXPECT_EQ(dos_search_host_directory(machine, t / "Sub", false, "Z*.*", 0, found),
            kDosNoMoreFiles);
  EXPECT_EQ(names_of(found), (std::vector<std::string>{"ZETA.MID"}));
  // Nothing made this directory, so the path goes to the host listing unresolved and its error
  // must become code 3.
  EXPECT_EQ(dos_search_host_directory(machine, t / "gone", false, "*.*", 0, found),
            kDosPathNotFound);
}

}  // namespace

}  // namespace quon
