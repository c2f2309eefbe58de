#include "host/dos_alias_memo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "host/dos_names.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

// The scratch tree as drive C.
class DosAliasMemoTest : public ::testing::Test {
 protected:
  void SetUp() override { machine = machine_on(t.path()); }
  static DosMachine machine_on(const std::string& dir) {
    DosMachine made;
    std::string error;
    EXPECT_EQ(start_dos_machine(made, ("C=" + dir).c_str(), dir, error), 0) << error;
    return made;
  }
  std::string resolved(const DosMachine& m, const std::string& path) const {
    std::string host_path;
    EXPECT_EQ(resolve_dos_path(m, path, host_path), kDosOk) << path;
    return host_path;
  }
  // host name -> 8.3 name of the scratch directory's listing
  std::map<std::string, std::string> listing(const DosMachine& m,
                                             const std::string& relative = "") const {
    std::vector<DosEntry> entries;
    EXPECT_EQ(list_host_directory(m, relative.empty() ? t.path() : t / relative, entries), 0);
    std::map<std::string, std::string> view;
    for (const DosEntry& entry : entries) view[entry.host_name] = entry.dos_name;
    return view;
  }

  ScratchDirectory t;
  DosMachine machine;
};

TEST_F(DosAliasMemoTest, DirectoryAliasKeepsItsDirectoryWhenASiblingSortsBeforeIt) {
  t.directory("quon-merge-bbbbbb");
  DosMachine copy = machine;  // as AppState copies are made
  EXPECT_EQ(resolved(machine, "C:\\QUON-M~1\\"), t / "quon-merge-bbbbbb");

  t.directory("quon-merge-aaaaaa");  // another program makes it while the system runs
  EXPECT_EQ(resolved(machine, "C:\\QUON-M~1\\"), t / "quon-merge-bbbbbb");
  EXPECT_EQ(resolved(copy, "C:\\QUON-M~1\\"), t / "quon-merge-bbbbbb");
  EXPECT_EQ(resolved(machine, "C:\\QUON-M~2\\"), t / "quon-merge-aaaaaa");
  std::string dos_path;
  ASSERT_EQ(dos_path_of_host(copy, t / "quon-merge-aaaaaa/", dos_path), kDosOk);
  EXPECT_EQ(dos_path, "C:\\QUON-M~2\\");
  EXPECT_EQ(listing(machine),
            (std::map<std::string, std::string>{{"quon-merge-aaaaaa", "QUON-M~2"},
                                                {"quon-merge-bbbbbb", "QUON-M~1"}}));

  // A new process numbers afresh, in sorted order.
  EXPECT_EQ(resolved(machine_on(t.path()), "C:\\QUON-M~1\\"), t / "quon-merge-aaaaaa");
}

TEST_F(DosAliasMemoTest, FileAliasesStayAndAGoneNamesAliasIsNeverGivenAgain) {
  t.file("D/My Song b.mid");
  t.file("D/My Song c.mid");
  EXPECT_EQ(listing(machine, "D"),
            (std::map<std::string, std::string>{{"My Song b.mid", "MYSONG~1.MID"},
                                                {"My Song c.mid", "MYSONG~2.MID"}}));
  t.file("D/My Song a.mid");
  std::filesystem::remove(t / "D/My Song b.mid");
  EXPECT_EQ(resolved(machine, "C:\\D\\MYSONG~2.MID"), t / "D/My Song c.mid");
  EXPECT_EQ(resolved(machine, "C:\\D\\MYSONG~3.MID"), t / "D/My Song a.mid");

  // The gone name's alias names nothing: a file written under it is a new file, and a name
  // that comes later gets a number of its own.
  std::string host_path;
  EXPECT_EQ(resolve_dos_path(machine, "C:\\D\\MYSONG~1.MID", host_path), kDosFileNotFound);
  EXPECT_EQ(host_path, t / "D/MYSONG~1.MID");
  t.file("D/My Song 0.mid");
  std::map<std::string, std::string> expected = {{"My Song 0.mid", "MYSONG~4.MID"},
                                                 {"My Song a.mid", "MYSONG~3.MID"},
                                                 {"My Song c.mid", "MYSONG~2.MID"}};
  EXPECT_EQ(listing(machine, "D"), expected);

  // A name that comes back (a file deleted and written again) is shown as before.
  t.file("D/My Song b.mid");
  expected["My Song b.mid"] = "MYSONG~1.MID";
  EXPECT_EQ(listing(machine, "D"), expected);
}

// What a directory shows after the names `before` were seen and the directory then holds
// `after`: the steps of dos_names_keeping on one record.
std::map<std::string, std::string> shown_after(const std::vector<std::string>& before,
                                               const std::vector<std::string>& after) {
  DirectoryAliases given;
  dos_names_keeping(before, given);
  std::vector<std::string> dos = dos_names_keeping(after, given);
  std::map<std::string, std::string> view;
  for (size_t i = 0; i < after.size(); ++i) view[after[i]] = dos[i];
  return view;
}

TEST(DosNamesKeeping, NamesSeenLaterFitAroundTheNamesGiven) {
  struct Case {
    std::vector<std::string> before, after;
    std::map<std::string, std::string> expected;
  } cases[] = {
      // A base seen before lends its number to a new extension.
      {{"My Song.mid", "My Songs.mid"},
       {"My Song.mid", "My Songs.mid", "My Song.slg"},
       {{"My Song.mid", "MYSONG~1.MID"},
        {"My Song.slg", "MYSONG~1.SLG"},
        {"My Songs.mid", "MYSONG~2.MID"}}},
      // A real 8.3 name that comes later finds its name taken by an alias, and gets one too.
      {{"My Song.mid"},
       {"My Song.mid", "MYSONG~1.MID"},
       {{"My Song.mid", "MYSONG~1.MID"}, {"MYSONG~1.MID", "MYSONG~2.MID"}}},
      // Letter-case twins: the name seen first keeps the 8.3 name ...
      {{"Abc.mid"}, {"ABC.MID", "Abc.mid"}, {{"ABC.MID", "ABC~1.MID"}, {"Abc.mid", "ABC.MID"}}},
      // ... and once it has gone, a file named so has it again.
      {{"abc.mid"}, {"ABC.MID"}, {{"ABC.MID", "ABC.MID"}}},
      // An alias that a gone name had is kept from a real 8.3 name all the same.
      {{"x y.mid"}, {"xy~1.mid"}, {{"xy~1.mid", "XY~1~1.MID"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_after(c.before, c.after), c.expected) << c.after.back();
  }
}

TEST(DosNamesKeeping, AFirstLookNumbersAsTheWholeView) {
  std::vector<std::string> names = {"My Song.mid", "My Song.slg", "my song.mid", "MYSONG~2.MID",
                                    "a b.mid",     "a b.midi",    "a,b.txt",     "AB~1.MID",
                                    "ABC.MID",     "abc.mid",     "..",          "日本語の曲.mid"};
  DirectoryAliases given;
  EXPECT_EQ(dos_names_keeping(names, given), dos_names_of_directory(names));
  EXPECT_EQ(dos_names_keeping(names, given), dos_names_of_directory(names));  // and again
}

}  // namespace

}  // namespace quon
