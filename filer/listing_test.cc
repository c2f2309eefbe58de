/*
 * Runs list_directory on real files and checks what it hands back: result code, entry count,
 * trapped error, the fixed-width lines and the entry codes. The fixture mounts a scratch directory
 * as drive D; a test fills it with host files, directories, links or pipes and calls list(), which
 * supplies fresh buffers and gathers the outputs in a Listed. Expected lines depend on the order
 * of the 8.3 names and on local time, so entries whose dates are compared get their times set
 * after their contents are written.
 */
#include "filer/listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "base/sjis.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/unprivileged_run.h"

namespace quon {

namespace {

// The -1 values are neither a result code nor a count, so an output left unset shows up.
// trapped_error starts at 0 instead, because list_directory writes it only for a critical error.
struct Listed {
  int result = -1;
  int count = -1;
  int trapped_error = 0;
  std::string text;
  std::vector<int> codes;

  std::string line(int i, int width = kListingLineLength) const {
    return text.substr((i - 1) * width, width);
  }
};

Listed list(const DosMachine& machine, std::string_view directory, std::string_view mask,
            int form = kFullForm, int files_only = 0, int limit = kListingLimit) {
  Listed listed;
  // Blank and already long enough for 751 full lines, so the call need not grow it and a test can
  // see whether anything was written past the last entry.
  listed.text = std::string(kListTextLength, ' ');
  // One code more than the default limit: list_directory lowers its limit to the size of this
  // buffer, so here the limit of 750 decides.
  listed.codes.assign(kListingLimit + 1, 0);
  // Path and mask travel as one string and are split again by the mask's length: "D:\*.mid" with
  // length 5 gives "D:\" and "*.mid".
  std::string search_path = std::string(directory) + std::string(mask);
  listed.result =
      list_directory(machine, form, search_path, static_cast<int>(mask.size()), files_only, limit,
                     listed.text, listed.codes, listed.count, listed.trapped_error);
  return listed;
}

// Call this after the last change to the entry, since writing to a file renews its modification
// time.
void set_local_time(const std::string& path, int year, int month, int day, int hour, int minute) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0; listing_line adds both back, so 2005 is
  // stored as 105 and listed as "05".
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // Lets mktime find out whether daylight saving time applied on that day; a fixed 0 could move
  // the listed hour by one in some time zones.
  t.tm_isdst = -1;
  timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class ListingTest : public ::testing::Test {
 protected:
  // May be called again within a test to replace the mounts. A failed assertion leaves only this
  // helper, not the test that called it.
  void start(const std::string& setting) {
    std::string error;
    ASSERT_EQ(start_dos_machine(machine_, setting.c_str(), scratch_.path(), error), 0) << error;
  }
  void SetUp() override { start("C=/;D=" + scratch_.path()); }
  ScratchDirectory scratch_;
  DosMachine machine_;
};

TEST_F(ListingTest, FullLinesCarryNameSizeDateAndTime) {
  set_local_time(scratch_.file("SONG.MID", std::string(1234567, 'x')), 2005, 1, 2, 9, 5);
  set_local_time(scratch_.file("empty"), 1999, 12, 31, 23, 59);
  set_local_time(scratch_.directory("Songs"), 2024, 10, 7, 0, 0);
  // Holes make a file of 2,000,000,000 bytes that takes no room.
  std::string big = scratch_.file("big.mid");
  ASSERT_EQ(truncate(big.c_str(), 2'000'000'000), 0);
  // Has to follow truncate, which itself changes the modification time.
  set_local_time(big, 2003, 3, 4, 5, 6);

  Listed listed = list(machine_, "D:\\", "*.*");
  EXPECT_EQ(listed.result, kSearchNoMoreFiles);
  EXPECT_EQ(listed.trapped_error, 0);
  // An assertion rather than an expectation, because the line and code checks below index by this
  // count.
  ASSERT_EQ(listed.count, 4);
  // Directories first, then the files, each group in the order of the 8.3 names.
  const char* lines[] = {
      "SONGS           <dir>  24-10-07 00:00",
      "BIG     .MID  1907.3M  03-03-04 05:06",
      "EMPTY               0  99-12-31 23:59",
      "SONG    .MID  1234567  05-01-02 09:05",
  };
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(listed.line(i), lines[i - 1]) << i;
  EXPECT_EQ(listed.codes[0], kPlainDirectoryCode);
  EXPECT_EQ(listed.codes[1], kPlainFileCode);
  // Nothing is written past the entries.
  EXPECT_EQ(listed.text.substr(4 * kListingLineLength), std::string(747 * 37, ' '));
}

TEST_F(ListingTest, HostNamesAppearInTheEightThreeView) {
  struct Case {
    const char* host_name;
    const char* line_name;  // the 12 columns
    int code;
  } cases[] = {
      {"My Song (final).mid", "MYSONG~1.MID", kPlainFileCode},  // long name: its alias
      {"ABC.MID", "ABC     .MID", kPlainFileCode},              // differing only in case:
      {"Abc.mid", "ABC~1   .MID", kPlainFileCode},              // the first in sorted order wins
      {"abc.mid", "ABC~2   .MID", kPlainFileCode},
      {".secret.mid", "SECRET~1.MID", kHiddenFileCode},
      {"a;rm -rf ~.mid", "ARM-RF~1.MID", kPlainFileCode},    // shell characters are left out
      {"$(reboot)`x`.mid", "$(REBO~1.MID", kPlainFileCode},  // "$", "(" and ")" were DOS's
      {"\xff\xfe\x80.mid", "_~1     .MID", kPlainFileCode},  // not UTF-8: still listed
      {"曲.mid", "\x8b\xc8      .MID", kPlainFileCode},
  };
  for (const Case& c : cases) scratch_.file(c.host_name, "x");
  scratch_.directory(".git");  // hidden directories are not returned by the directory search

  Listed listed = list(machine_, "D:\\", "*.mid");
  // Also shows that .git was left out. The scratch file system must tell ABC.MID, Abc.mid and
  // abc.mid apart, or there would be fewer entries than cases.
  ASSERT_EQ(listed.count, static_cast<int>(std::size(cases)));
  for (const Case& c : cases) {
    // Entries are looked up by name because the cases are not in listing order; 0 can mean "not
    // found" since lines count from 1.
    int found = 0;
    for (int i = 1; i <= listed.count; ++i) {
      if (listed.line(i).substr(0, 12) == c.line_name) found = i;
    }
    ASSERT_NE(found, 0) << c.host_name;
    EXPECT_EQ(listed.codes[found - 1], c.code) << c.host_name;
    // The name that the rest of the system takes out of the line finds the very file again.
    std::string host_path;
    // listed_name drops the padding, so "ABC~1   .MID" becomes "ABC~1.MID", which must lead back
    // to Abc.mid and not to one of its two namesakes.
    ASSERT_EQ(resolve_dos_path(machine_, "D:\\" + listed_name(listed.text, found), host_path), 0);
    EXPECT_EQ(host_path, scratch_ / c.host_name);
  }
}

TEST_F(ListingTest, EntryCodesFollowTheAttributes) {
  std::filesystem::create_symlink(scratch_ / "nowhere", scratch_ / "dangling.mid");
  scratch_.directory("Sub/Deeper");
  ASSERT_EQ(mkfifo((scratch_ / "Sub/pipe.mid").c_str(), 0644), 0);
  Listed root = list(machine_, "D:\\", "*.*");
  // SUB and the dangling link; a root has no ".." line, whereas the listing of SUB below counts it
  // as its first entry.
  ASSERT_EQ(root.count, 2);
  EXPECT_EQ(root.line(1).substr(0, 12), "SUB         ");
  EXPECT_EQ(root.codes[1], kSystemFileCode);  // dangling: system (and read-only) gives 3
  Listed sub = list(machine_, "D:\\SUB\\", "*.*");
  ASSERT_EQ(sub.count, 3);
  // The 14 blanks are ten that fill the name's 12 columns and four that lead "    <dir>", which
  // ends in column 21. The date is copied from the line itself, as the test does not set it.
  EXPECT_EQ(sub.line(1), ".." + std::string(14, ' ') + "<dir>" + sub.line(1).substr(21));
  EXPECT_EQ(sub.codes[0], kPlainDirectoryCode);
  EXPECT_EQ(sub.line(2).substr(0, 21), "DEEPER          <dir>");
  EXPECT_EQ(sub.codes[2], kSystemFileCode);  // a FIFO
}

TEST_F(ListingTest, ReadOnlyFilesAndDirectoriesAreGreen) {
  // Root may write whatever the mode bits say, so read-only entries need an ordinary user; where
  // the run cannot switch to one, the test is skipped.
  UnprivilegedRun run = run_unprivileged([] {
    ScratchDirectory t;
    chmod(t.file("locked.mid").c_str(), 0444);
    chmod(t.file(".both.mid").c_str(), 0444);  // hidden wins over read-only
    chmod(t.directory("Locked").c_str(), 0555);
    DosMachine machine;
    std::string error;
    if (start_dos_machine(machine, ("D=" + t.path()).c_str(), t.path(), error) != 0) return false;
    Listed listed = list(machine, "D:\\", "*.*");
    // The directory's code 14 is the read-only file code 4 plus the 10 that entry_code adds for
    // directories.
    return listed.count == 3 && listed.line(1).substr(0, 12) == "LOCKED      " &&
           listed.codes[0] == 14 && listed.line(2).substr(0, 12) == "BOTH~1  .MID" &&
           listed.codes[1] == kHiddenFileCode && listed.line(3).substr(0, 12) == "LOCKED  .MID" &&
           listed.codes[2] == kReadOnlyFileCode;
  });
  if (run == UnprivilegedRun::kNotPossible) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(run, UnprivilegedRun::kPassed);
}

TEST_F(ListingTest, MasksChooseFilesButNeverDirectories) {
  scratch_.directory("Old");
  // A directory whose own name fits *.mid: it must appear under *.xyz as well, and stay out when
  // only files are asked for.
  scratch_.directory("Sub.mid");
  for (const char* name : {"a.mid", "B.MID", "c.slg", "readme", "d.midi"}) scratch_.file(name);
  struct Case {
    const char* mask;
    int files_only;
    std::vector<std::string> names;
    int result;
  } cases[] = {
      // "d.midi" is D~1.MID in the view, so *.mid takes it as DOS would.
      {"*.mid", 0, {"OLD", "SUB.MID", "A.MID", "B.MID", "D~1.MID"}, kSearchNoMoreFiles},
      {"*.MID", 1, {"A.MID", "B.MID", "D~1.MID"}, kSearchNoMoreFiles},
      {"*.*", 1, {"A.MID", "B.MID", "C.SLG", "D~1.MID", "README"}, kSearchNoMoreFiles},
      {"*", 1, {"README"}, kSearchNoMoreFiles},
      {"?.*", 1, {"A.MID", "B.MID", "C.SLG"}, kSearchNoMoreFiles},
      {"*.xyz", 0, {"OLD", "SUB.MID"}, kSearchFileNotFound},  // the file pass found nothing
      {"..\\*.*", 1, {}, kSearchFileNotFound},  // a mask is no path: no other directory
  };
  // The result speaks of the files alone: *.xyz lists two directories and still ends in
  // kSearchFileNotFound.
  for (const Case& c : cases) {
    Listed listed = list(machine_, "D:\\", c.mask, kFullForm, c.files_only);
    std::vector<std::string> names;
    for (int i = 1; i <= listed.count; ++i) names.push_back(listed_name(listed.text, i));
    EXPECT_EQ(names, c.names) << c.mask;
    EXPECT_EQ(listed.result, c.result) << c.mask;
  }
  // A root without subdirectories and without a matching file.
  Listed none = list(machine_, "D:\\", "*.xyz", kFullForm, 1);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.result, kSearchFileNotFound);
}

TEST_F(ListingTest, TheNameFormGivesBareNamesOfFiles) {
  scratch_.directory("Sub");
  for (int i = 1; i <= 20; ++i) scratch_.file("SONG" + std::to_string(100 + i) + ".MID");
  // Twenty files match but the limit is 15, so the listing ends at SONG115 and the sixteenth
  // 14-character slot, from offset 210, stays blank.
  Listed listed = list(machine_, "D:\\", "*.mid", kNameForm, 1, 15);
  EXPECT_EQ(listed.result, kListingLimitReached);
  ASSERT_EQ(listed.count, 15);
  EXPECT_EQ(listed.line(1, kNameLineLength), "SONG101.MID   ");
  EXPECT_EQ(listed.line(15, kNameLineLength), "SONG115.MID   ");
  EXPECT_EQ(listed.text.substr(15 * kNameLineLength, 14), std::string(14, ' '));
}

TEST_F(ListingTest, TheLimitStopsAtSevenHundredFifty) {
  for (int i = 0; i < 800; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.MID", i);
    scratch_.file(name);
  }
  scratch_.directory("Dir");
  Listed listed = list(machine_, "D:\\", "*.*");
  EXPECT_EQ(listed.result, kListingLimitReached);
  ASSERT_EQ(listed.count, 750);
  EXPECT_EQ(listed.line(1).substr(0, 12), "DIR         ");
  EXPECT_EQ(listed.line(750).substr(0, 12), "F748    .MID");
  EXPECT_EQ(listed.line(751), std::string(37, ' '));  // left for the file list's overflow line

  // Exactly 750 entries: the limit is reached all the same.
  std::filesystem::remove(scratch_ / "Dir");
  // Leaves F000 to F749. Writing the 750th entry already stops the listing, so the result is the
  // same as when more entries exist.
  for (int i = 750; i < 800; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.MID", i);
    std::filesystem::remove(scratch_ / name);
  }
  listed = list(machine_, "D:\\", "*.*");
  EXPECT_EQ(listed.result, kListingLimitReached);
  EXPECT_EQ(listed.count, 750);
}

TEST_F(ListingTest, DirectoriesThatCannotBeListed) {
  scratch_.directory("Gone/Deeper");
  Listed before = list(machine_, "D:\\GONE\\", "*.*");
  // The ".." line and DEEPER, which proves that the path could be listed before it was removed.
  EXPECT_EQ(before.count, 2);
  std::filesystem::remove_all(scratch_ / "Gone");
  // Mounting H makes E a gap below the last drive, which counts as not ready, while J lies beyond
  // H and gives path not found.
  start("C=/;D=" + scratch_.path() + ";F=" + scratch_.path() + "/nowhere;H=" + scratch_.path());
  struct Case {
    const char* directory;
    int result;
    int trapped_error;
  } cases[] = {
      {"D:\\GONE\\", kSearchPathNotFound, 0},  // removed while the filer was away
      {"D:\\GONE\\DEEPER\\", kSearchPathNotFound, 0},
      {"E:\\", kDosDriveNotReady, kDosDriveNotReady},  // a letter without a mount
      {"F:\\", kDosDriveNotReady, kDosDriveNotReady},  // a mount whose directory is missing
      {"J:\\", kSearchPathNotFound, 0},                // past the last drive: no drive at all
  };
  for (const Case& c : cases) {
    // Each call starts with trapped_error at 0, so a 0 afterwards means that the error was not
    // treated as critical.
    Listed listed = list(machine_, c.directory, "*.*");
    EXPECT_EQ(listed.count, 0) << c.directory;
    EXPECT_EQ(listed.result, c.result) << c.directory;
    EXPECT_EQ(listed.trapped_error, c.trapped_error) << c.directory;
  }
}

TEST(ListingNameField, PutsBaseAndExtensionInTheirColumns) {
  EXPECT_EQ(listing_name_field("ABC.MID"), "ABC     .MID");
  EXPECT_EQ(listing_name_field("README"), "README      ");
  EXPECT_EQ(listing_name_field(".."), "..          ");
  EXPECT_EQ(listing_name_field("ABCDEFGH.X"), "ABCDEFGH.X  ");
  // The character takes two bytes, hence two columns, and six blanks fill the base up to the dot
  // in column 9.
  EXPECT_EQ(listing_name_field(sjis("表.MID")), sjis("表") + "      .MID");
}

}  // namespace

}  // namespace quon
