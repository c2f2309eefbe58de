/*
 * Checks directory listings against real host directories: scratch trees with files, links, pipes
 * and sockets, and the running system's own "/" and "/proc". Most tests call the listing without a
 * machine, so aliases are numbered afresh and can be compared with fixed names. The last test
 * starts a machine with two drives to check ".." and the DOS error numbers. Since the kernel's
 * order is not predictable, results are looked up by host name or sorted before they are compared.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "host/dos_machine.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/unprivileged_run.h"

namespace quon {

namespace {

// Host names are unique within a directory, so no entry is lost, whereas the order of the listing
// is.
std::map<std::string, DosEntry> by_host_name(const std::vector<DosEntry>& entries) {
  std::map<std::string, DosEntry> map;
  for (const DosEntry& entry : entries) map[entry.host_name] = entry;
  return map;
}

// bind creates the socket's node in the file system, and the node stays there after the descriptor
// is closed.
void make_socket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the field holds; the zeroed structure supplies the
  // terminator.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);
}

TEST(DosListing, GivesAttributesSizesAndLocalTimes) {
  ScratchDirectory t;
  t.file("plain.mid", std::string(1234, 'x'));
  t.file(".hidden.mid");
  t.directory("Sub Dir");
  t.directory(".config");
  ASSERT_EQ(mkfifo((t / "pipe").c_str(), 0644), 0);
  make_socket(t / "sock");
  std::filesystem::create_symlink(t / "nowhere", t / "dangling");
  std::filesystem::create_symlink(t / "plain.mid", t / "link.mid");

  std::vector<DosEntry> entries;
  ASSERT_EQ(list_host_directory(t.path(), entries), 0);
  std::map<std::string, DosEntry> entry = by_host_name(entries);
  struct Case {
    const char* host;
    const char* dos;
    int attributes;
    uint64_t size;
  } cases[] = {
      {"plain.mid", "PLAIN.MID", 0, 1234},
      {".hidden.mid", "HIDDEN~1.MID", kHidden, 0},
      {"Sub Dir", "SUBDIR~1", kDirectory, 0},
      {".config", "CONFIG~1", kHidden | kDirectory, 0},
      {"pipe", "PIPE", kSystem, 0},
      {"sock", "SOCK", kSystem, 0},
      {"dangling", "DANGLING", kSystem | kReadOnly, 0},  // nothing there to write
      {"link.mid", "LINK.MID", 0, 1234},                 // a link shows what it points to
  };
  // With the lookups below, this shows that nothing extra, such as "." or "..", was listed.
  EXPECT_EQ(entries.size(), std::size(cases));
  for (const Case& c : cases) {
    // Must come before the lookups, because operator[] would insert an empty entry for a missing
    // name.
    ASSERT_TRUE(entry.count(c.host)) << c.host;
    EXPECT_EQ(entry[c.host].dos_name, c.dos) << c.host;
    EXPECT_EQ(entry[c.host].attributes, c.attributes) << c.host;
    EXPECT_EQ(entry[c.host].size, c.size) << c.host;
  }

  // 2 January 2005, 9.05 a.m., local time.
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 105 and 0 mean January 2005. The checks below
  // undo this: 105 % 100 is 5 and 0 + 1 is 1.
  when.tm_year = 105, when.tm_mon = 0, when.tm_mday = 2, when.tm_hour = 9, when.tm_min = 5;
  // Leaves it to mktime to find out whether summer time applies on that date.
  when.tm_isdst = -1;
  timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (t / "plain.mid").c_str(), times, 0), 0);
  ASSERT_EQ(list_host_directory(t.path(), entries), 0);
  const std::tm modified = by_host_name(entries)["plain.mid"].modified;
  EXPECT_EQ(modified.tm_year % 100, 5);
  EXPECT_EQ(modified.tm_mon + 1, 1);
  EXPECT_EQ(modified.tm_mday, 2);
  EXPECT_EQ(modified.tm_hour, 9);
  EXPECT_EQ(modified.tm_min, 5);
}

TEST(DosListing, WhatTheUserCannotWriteIsReadOnly) {
  // The superuser passes write checks whatever the mode bits say, so the read-only attribute shows
  // up only for an ordinary user.
  UnprivilegedRun run = run_unprivileged([] {
    ScratchDirectory t;
    chmod(t.file("locked.mid").c_str(), 0444);
    t.file("open.mid");
    chmod(t.directory("Locked Dir").c_str(), 0555);
    std::vector<DosEntry> entries;
    if (list_host_directory(t.path(), entries) != 0) return false;
    std::map<std::string, DosEntry> entry = by_host_name(entries);
    // Compares whole attribute values, so a stray hidden or system bit fails as well.
    return entry["locked.mid"].attributes == kReadOnly && entry["open.mid"].attributes == 0 &&
           entry["Locked Dir"].attributes == (kReadOnly | kDirectory);
  });
  if (run == UnprivilegedRun::kNotPossible) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(run, UnprivilegedRun::kPassed);
}

TEST(DosListing, TheKernelsPseudoFileSystemsAreSystem) {
  std::vector<DosEntry> entries;
  ASSERT_EQ(list_host_directory("/", entries), 0);
  std::map<std::string, DosEntry> root = by_host_name(entries);
  for (const char* name : {"proc", "sys", "dev"}) {
    // A root directory may lack some of these, as in a container; proc alone is required below.
    if (!root.count(name)) continue;
    EXPECT_EQ(root[name].attributes & (kSystem | kDirectory), kSystem | kDirectory) << name;
  }
  ASSERT_TRUE(root.count("proc"));
  ASSERT_TRUE(root.count("tmp") || root.count("usr"));
  // The counter-check: an ordinary directory in the same listing must not carry the system bit.
  EXPECT_EQ(root[root.count("usr") ? "usr" : "tmp"].attributes & kSystem, 0);

  ASSERT_EQ(list_host_directory("/proc", entries), 0);
  std::map<std::string, DosEntry> proc = by_host_name(entries);
  ASSERT_TRUE(proc.count("self"));
  // self is a link to a directory and version a regular file. Both are system because the
  // directory being listed is itself on a pseudo file system.
  EXPECT_NE(proc["self"].attributes & kSystem, 0);
  ASSERT_TRUE(proc.count("version"));
  EXPECT_NE(proc["version"].attributes & kSystem, 0);
}

TEST(DosListing, NamesThatAreNotUtf8AreShownByAlias) {
  ScratchDirectory t;
  t.file("bad\xff\xfename.mid");
  t.file("\xe6\x9b.txt");  // a cut UTF-8 sequence
  t.file("😀.mid");
  std::vector<DosEntry> entries;
  ASSERT_EQ(list_host_directory(t.path(), entries), 0);
  std::map<std::string, DosEntry> entry = by_host_name(entries);
  // The two invalid bytes leave no trace in the alias: "bad" and "name" join to BADNAME, cut to
  // six characters before "~1".
  EXPECT_EQ(entry["bad\xff\xfename.mid"].dos_name, "BADNAM~1.MID");
  // Nothing usable is left of this stem or of the next one, so "_" stands in for both. Their
  // numbers differ although the extensions do too, unlike MYSONG~1.MID and MYSONG~1.SLG in the
  // next test.
  EXPECT_EQ(entry["\xe6\x9b.txt"].dos_name, "_~1.TXT");
  EXPECT_EQ(entry["😀.mid"].dos_name, "_~2.MID");
}

TEST(DosListing, AliasesDoNotDependOnTheOrderFilesWereMade) {
  std::vector<std::string> names = {"My Song.mid",  "My Song.slg", "my song.mid", "My Songs.mid",
                                    "MYSONG~2.MID", "a b c.txt",   "abc.txt",     "ABC.TXT"};
  ScratchDirectory forward;
  ScratchDirectory backward;
  for (size_t i = 0; i < names.size(); ++i) {
    forward.file(names[i]);
    // Takes the same list from its end: with eight names, i = 0 makes ABC.TXT and i = 7 makes "My
    // Song.mid".
    backward.file(names[names.size() - 1 - i]);
  }
  auto view = [](const ScratchDirectory& t) {
    std::vector<DosEntry> entries;
    // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to return a
    // map.
    EXPECT_EQ(list_host_directory(t.path(), entries), 0);
    std::map<std::string, std::string> map;
    for (const DosEntry& entry : entries) map[entry.host_name] = entry.dos_name;
    return map;
  };
  std::map<std::string, std::string> made_forward = view(forward);
  EXPECT_EQ(made_forward, view(backward));
  // The numbers agree with the byte order of the host names: "My Song.mid", "My Songs.mid", then
  // "my song.mid", as capitals sort before small letters. They get 1, 3 and 4 because 2 is taken,
  // while .SLG starts again at 1.
  EXPECT_EQ(made_forward["My Song.mid"], "MYSONG~1.MID");
  EXPECT_EQ(made_forward["My Song.slg"], "MYSONG~1.SLG");
  EXPECT_EQ(made_forward["My Songs.mid"], "MYSONG~3.MID");  // ~2.MID is a real name
  EXPECT_EQ(made_forward["my song.mid"], "MYSONG~4.MID");
}

TEST(DosListing, DosDirectoriesShowDotDotExceptAtADrivesRoot) {
  ScratchDirectory t;
  t.file("Sub/a.mid");
  t.file("top.mid");
  DosMachine machine;
  std::string error;
  // D is mounted inside C, so one host directory is both C:\SUB, which shows "..", and the root of
  // D, which does not.
  std::string setting = "C=" + t.path() + ";D=" + t.path() + "/Sub";
  ASSERT_EQ(start_dos_machine(machine, setting.c_str(), t.path(), error), 0);

  struct Case {
    std::string path;
    std::vector<std::string> dos_names;  // in listing order after ".."
    bool dot_dot;
  } cases[] = {
      {"C:\\", {"SUB", "TOP.MID"}, false},
      {"C:\\sub\\", {"A.MID"}, true},
      {"C:SUB", {"A.MID"}, true},
      {"D:\\", {"A.MID"}, false},
      {t / "Sub", {"A.MID"}, false},  // a host path that is a drive's root
      {t.path(), {"SUB", "TOP.MID"}, false},
  };
  for (const Case& c : cases) {
    std::vector<DosEntry> entries;
    ASSERT_EQ(list_dos_directory(machine, c.path, entries), 0) << c.path;
    std::vector<std::string> names;
    for (const DosEntry& entry : entries) names.push_back(entry.dos_name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0] == "..", c.dot_dot) << c.path;
    if (c.dot_dot) {
      EXPECT_EQ(entries[0].attributes, kDirectory);
      // ".." has its place checked above and is taken out before sorting, so that the rest
      // compares with the expected names.
      names.erase(names.begin());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.dos_names) << c.path;
  }

  std::vector<DosEntry> entries;
  EXPECT_EQ(list_dos_directory(machine, "C:\\NOPE\\", entries), 3);
  // An existing file named as a directory gives the same 3 as a missing path.
  EXPECT_EQ(list_dos_directory(machine, "C:\\TOP.MID", entries), 3);
  // The host-level call reports the errno value itself, not a DOS error number.
  EXPECT_EQ(list_host_directory(t / "nope", entries), ENOENT);
}

}  // namespace

}  // namespace quon
