// What quon-view reads: only plain files, none larger than it shows, a large SMF mapped and a large
// text left in its file, and every long reading stopped when the user asks.
#include "tools/quon-view/viewed_file.h"
#include "tools/quon-view/file_reading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/mman.h>

#include <csignal>

#include "libs/slg/tests/test_support.h"
#include "tools/quon-view/mapping_guard.h"
#include "tools/quon-view/slg_text.h"
#include "tools/quon-view/test_songs.h"
#include "tools/quon-view/viewer.h"

namespace quon {

namespace {

// An SMF of one track of `notes` quarter notes on one key, quick to make however large (nine
// bytes a note).
std::string long_smf(size_t notes) {
  std::string track;
  track.reserve(notes * 9 + 4);
  for (size_t i = 0; i < notes; ++i) track.append("\x00\x90\x3C\x64\x83\x60\x80\x3C\x00", 9);
  track.append("\x00\xFF\x2F\x00", 4);
  uint32_t n = static_cast<uint32_t>(track.size());
  std::string length{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 8), static_cast<char>(n)};
  return std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk", 18) + length + track;
}

// The trouble of a file read in a child process, which is given two seconds: a reading that
// waits or takes without end fails rather than hanging the tests.
std::string trouble_within_seconds(const std::string& path) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    alarm(2);
    ViewedFile file = read_viewed_file(path);
    ssize_t written = write(pipe_ends[1], file.trouble.data(), file.trouble.size());
    _exit(written == static_cast<ssize_t>(file.trouble.size()) ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string trouble;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) trouble.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the reading did not end";
  return trouble;
}

TEST(ViewedFile, OnlyAPlainFileOfASizeThatCanBeShownIsRead) {
  slg_testing::ScratchDirectory dir;
  mkfifo(dir.file("fifo").c_str(), 0600);
  int sparse = open(dir.file("sparse").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(sparse, 0);
  ASSERT_EQ(ftruncate(sparse, off_t{3} << 30), 0);  // 3 GB that take no room
  close(sparse);
  struct Case {
    std::string path;
    std::string trouble;
  } cases[] = {
      {"/dev/zero", "/dev/zero: is not a plain file"},
      {"/dev/null", "/dev/null: is not a plain file"},
      {dir.file("fifo"), dir.file("fifo") + ": is not a plain file"},
      {dir.path(), dir.path() + ": is a directory"},
      {dir.file("sparse"),
       dir.file("sparse") + ": is too large to show (3.2 GB; quon-view shows files up to 1 GB)"},
      {dir.file("none"), dir.file("none") + ": No such file or directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(trouble_within_seconds(c.path), c.trouble) << c.path;
}

TEST(ViewedFile, ALargeSmfIsMappedAndASmallOneRead) {
  slg_testing::ScratchDirectory dir;
  const std::string large = long_smf(150000);
  ASSERT_GT(large.size(), kSmallestMapped);
  slg_testing::write_file(dir.file("large.mid"), large);
  slg_testing::write_file(dir.file("small.mid"), two_track_song());
  ViewedFile mapped = read_viewed_file(dir.file("large.mid"));
  EXPECT_TRUE(mapped.trouble.empty()) << mapped.trouble;
  EXPECT_TRUE(mapped.smf);
  EXPECT_TRUE(mapped.bytes.mapped());
  EXPECT_EQ(mapped.bytes.view(), large);
  EXPECT_EQ(mapped.song.lanes.at(0).notes.size(), 150000u);
  ViewedFile read = read_viewed_file(dir.file("small.mid"));
  EXPECT_FALSE(read.bytes.mapped());
  EXPECT_EQ(read.song.bar_count(), 4);
}

TEST(ViewedFile, AMappedSmfCutShortByAnotherProgramIsToldNotACrash) {
  slg_testing::ScratchDirectory dir;
  const std::string path = dir.file("large.mid");
  const std::string large = long_smf(150000);
  const std::string changed = path + ": changed while it was read";
  auto cut_short = [&] { ASSERT_EQ(truncate(path.c_str(), 4096), 0); };

  // Cut while its map is read.
  slg_testing::write_file(path, large);
  OpenedFile opened;
  ASSERT_TRUE(OpenedFile::open(path, opened).ok());
  ViewedFile reading;
  reading.path = path;
  ASSERT_TRUE(FileBytes::of(opened, reading.bytes).ok());
  ASSERT_TRUE(reading.bytes.mapped());
  cut_short();
  map_viewed_file(reading);
  EXPECT_TRUE(reading.bytes.changed());
  EXPECT_EQ(reading.trouble, changed);

  // Cut while its picture is shown: its SLG text, made from the file, is not shown.
  slg_testing::write_file(path, large);
  ViewedFile shown = read_viewed_file(path);
  ASSERT_TRUE(shown.trouble.empty()) << shown.trouble;
  ASSERT_TRUE(shown.bytes.mapped());
  cut_short();
  Viewer viewer;
  open_viewer(std::move(shown), viewer);
  ASSERT_EQ(viewer.mode, ViewMode::kPicture);
  EXPECT_TRUE(act_on_view_key(viewer, "t"));
  EXPECT_EQ(viewer.mode, ViewMode::kText);
  EXPECT_EQ(shown_line(viewer.pages, 0), changed);
  EXPECT_EQ(viewer.pages.line_count(), 1u);
  EXPECT_TRUE(act_on_view_key(viewer, "t"));  // no picture to go back to
  EXPECT_EQ(viewer.mode, ViewMode::kText);
  EXPECT_FALSE(act_on_view_key(viewer, "q"));
  close_viewer(viewer);
}

TEST(MappingGuard, ACrashOutsideTheGuardedMappingsStillEndsTheProgram) {
  slg_testing::ScratchDirectory dir;
  const std::string path = dir.file("other");
  slg_testing::write_file(path, std::string(1 << 16, 'x'));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static const char guarded[64] = {};
    int guard = guard_mapping(guarded, sizeof guarded);
    int fd = open(path.c_str(), O_RDONLY);
    void* other = mmap(nullptr, 1 << 16, PROT_READ, MAP_PRIVATE, fd, 0);
    if (guard < 0 || other == MAP_FAILED || truncate(path.c_str(), 0) != 0) _exit(2);
    volatile char byte = static_cast<const char*>(other)[1 << 15];
    _exit(byte == 'x' ? 3 : 0);  // not reached: the crash ends the child
  }
  int status = 0;
  waitpid(child, &status, 0);
  // By SIGBUS, or by a sanitizer's report of it (which aborts or exits with a status of its
  // own): not by going on to an exit of the child's own.
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "the child could not map";
  EXPECT_TRUE(WIFSIGNALED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
      << status;
}

TEST(ViewedFile, TheUserStopsTheReadingOfALargeFile) {
  slg_testing::ScratchDirectory dir;
  slg_testing::write_file(dir.file("large.mid"), long_smf(1000000));  // 9 MB
  std::string text;
  while (text.size() <= kKeptInMemory) text += "a line of a large text\n";
  slg_testing::write_file(dir.file("large.txt"), text);
  for (const char* name : {"large.mid", "large.txt"}) {
    int asked = 0;
    ViewedFile file = read_viewed_file(dir.file(name), [&] { return ++asked == 2; });
    EXPECT_TRUE(file.left) << name;
    EXPECT_EQ(asked, 2) << name;  // asked again after a few megabytes, and no more
    EXPECT_TRUE(file.trouble.empty()) << name << ": " << file.trouble;
    // Without a stop, the same file is read whole.
    EXPECT_FALSE(read_viewed_file(dir.file(name), [] { return false; }).left) << name;
  }
}

TEST(ViewedFile, ALargeTextStaysInItsFile) {
  slg_testing::ScratchDirectory dir;
  std::string text;
  for (int line = 0; text.size() <= kKeptInMemory; ++line) {
    text += "line " + std::to_string(line) + (line % 3 == 0 ? "\tcut\r\n" : "\n");
  }
  text += "last\r\n\x1A";
  slg_testing::write_file(dir.file("large.txt"), text);
  ViewedFile file = read_viewed_file(dir.file("large.txt"));
  ASSERT_TRUE(file.trouble.empty()) << file.trouble;
  ASSERT_TRUE(file.text_read);
  EXPECT_TRUE(file.text.bytes.in_file());
  TextPages whole = cut_into_lines(text);
  ASSERT_EQ(file.text.line_count(), whole.line_count());
  EXPECT_EQ(file.text.widest, whole.widest);
  for (size_t line : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65},
                      whole.line_count() / 2, whole.line_count() - 1}) {
    EXPECT_EQ(shown_line(file.text, line), shown_line(whole, line)) << line;
  }
  EXPECT_EQ(shown_line(file.text, whole.line_count() - 1), "last");
}

TEST(SlgText, TheTextOfALargeSongGoesOnInAFileAndIsTheSlgTextWholeAndStops) {
  const std::string smf = long_smf(20000);
  const std::string slg = slg_of(smf);
  constexpr size_t kKept = 64 << 10;  // in place of kKeptInMemory, for a song quick to convert
  ASSERT_GT(slg.size(), kKept);
  TextPages pages;
  Reading reading = Reading::kDone;
  ASSERT_TRUE(make_slg_text(smf, {}, pages, reading, kKept).ok());
  EXPECT_EQ(reading, Reading::kDone);
  EXPECT_TRUE(pages.bytes.in_file());
  EXPECT_EQ(pages.bytes.size(), slg.size());
  TextPages whole = cut_into_lines(slg);
  ASSERT_EQ(pages.line_count(), whole.line_count());
  for (size_t line : {size_t{0}, size_t{100}, whole.line_count() / 3, whole.line_count() - 1}) {
    EXPECT_EQ(shown_line(pages, line), shown_line(whole, line)) << line;
  }
  // A small song's text stays in memory.
  ASSERT_TRUE(make_slg_text(two_track_song(), {}, pages, reading, kKept).ok());
  EXPECT_FALSE(pages.bytes.in_file());
  EXPECT_EQ(shown_line(pages, 0), "%MIDIFILE");
  // Stopped: no pages. (It looks at the keys after every few megabytes written.)
  const std::string large = long_smf(200000);
  ASSERT_TRUE(make_slg_text(
                  large, [] { return true; }, pages, reading, kKept)
                  .ok());
  EXPECT_EQ(reading, Reading::kStopped);
}

}  // namespace

}  // namespace quon
