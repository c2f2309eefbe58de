/*
 * Takes outputs from open to commit on the real file system. A target is resolved before open, so
 * it is a snapshot, and what happens to the path afterwards is met at commit. The directory
 * listing is checked as well as the contents, since a leftover temporary would show there as an
 * extra name. Removal on signals is checked twice: by a direct call, and by a forked child that
 * dies of the signal while the parent looks at what is left.
 */
#include "libs/output/output_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "tests/support/scratch_directory.h"

namespace tool_output {
namespace {

// The kind of target is settled here, at the time of the call. A failed EXPECT does not stop the
// test, so the target is returned even then.
OutputTarget target_of(const std::string& path) {
  OutputTarget target;
  EXPECT_EQ(find_output_target("test", path, target), "");
  return target;
}

TEST(OutputFile, AppearsOnlyWhenCommitted) {
  quon::ScratchDirectory dir;
  {
    OutputFile out("test");
    ASSERT_EQ(out.open(target_of(dir / "a.txt")), "");
    fputs("half", out.file());
    EXPECT_EQ(dir.names().size(), 1u);  // only the temporary file
    // A search backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(dir.names()[0].rfind(".test-", 0), 0u);
  }  // dropped without commit
  EXPECT_TRUE(dir.names().empty());
  OutputFile out("test");
  ASSERT_EQ(out.open(target_of(dir / "a.txt")), "");
  fputs("whole", out.file());
  ASSERT_EQ(out.commit(), "");
  EXPECT_EQ(dir.contents("a.txt"), "whole");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.txt"});
}

TEST(OutputFile, WriteOutputReplacesAFileUnderAnotherLetterCase) {
  quon::ScratchDirectory dir;
  dir.file("SONG.MID", "old");
  // The lookup has already turned "song.mid" into the name on disk, so the rename lands on
  // SONG.MID and makes no second file.
  ASSERT_EQ(write_output("test", target_of(dir / "song.mid"), "new"), "");
  EXPECT_EQ(dir.contents("SONG.MID"), "new");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"SONG.MID"});
}

TEST(OutputFile, ADirectoryThatCannotBeWrittenIsReported) {
  OutputFile out("test");
  // Finding the target succeeds, as a path that is not there counts as a new file; the missing
  // directory shows only when open makes its temporary.
  EXPECT_EQ(out.open(target_of("/nonexistent-dir/a.txt")),
            "cannot create a file in /nonexistent-dir/: No such file or directory");
}

TEST(OutputFile, OnlyNewNeverReplacesAFileWhetherThereAtTheStartOrMadeMeanwhile) {
  quon::ScratchDirectory dir;
  // Free at the start and at the end: placed.
  OutputFile fresh("test");
  ASSERT_EQ(fresh.open(target_of(dir / "a.txt")), "");
  fputs("mine", fresh.file());
  EXPECT_EQ(fresh.commit(OutputFile::Placing::kOnlyNew), "");
  EXPECT_EQ(dir.contents("a.txt"), "mine");

  // There at the start: refused without a byte written.
  OutputFile there("test");
  // The target is now of kind kFile, which commit refuses before it flushes the stream.
  ASSERT_EQ(there.open(target_of(dir / "a.txt")), "");
  fputs("second", there.file());
  EXPECT_EQ(there.commit(OutputFile::Placing::kOnlyNew),
            dir / "a.txt" + ": exists; it is not replaced");
  EXPECT_EQ(dir.contents("a.txt"), "mine");

  // Free at the start, made by another writer while this one worked: that one's stays.
  OutputFile late("test");
  ASSERT_EQ(late.open(target_of(dir / "b.txt")), "");
  fputs("late", late.file());
  // Made after the target was recorded as new, so the early check in commit_file passes and the
  // refusal comes from the placing step itself.
  dir.file("b.txt", "theirs");
  EXPECT_EQ(late.commit(OutputFile::Placing::kOnlyNew),
            dir / "b.txt" + ": exists; it is not replaced");
  EXPECT_EQ(dir.contents("b.txt"), "theirs");
  // The commit that failed removed its temporary too, while the object is still alive.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.txt", "b.txt"}));  // no temporary left
}

TEST(OutputFile, ItsMessagesShowTheNamesControlBytesEscaped) {
  quon::ScratchDirectory dir;
  // The raw byte is in the name on disk; only the message shows it escaped.
  dir.file("a\x1b[2J.txt", "theirs");
  OutputFile there("test");
  ASSERT_EQ(there.open(target_of(dir / "a\x1b[2J.txt")), "");
  EXPECT_EQ(there.commit(OutputFile::Placing::kOnlyNew),
            dir / "a\\x1b[2J.txt" + ": exists; it is not replaced");
  OutputFile nowhere("test");
  EXPECT_EQ(nowhere.open(target_of("/nonexistent\n/a.txt")),
            "cannot create a file in /nonexistent\\n/: No such file or directory");
}

TEST(OutputFile, AFinishedFileIsTakenAsTheOutputWithTheRightsOfANewOne) {
  quon::ScratchDirectory dir;
  dir.file("work.mid", "merged");
  // Narrower than what a usual umask leaves, so that the mode check below can tell that commit set
  // the permissions anew.
  ASSERT_EQ(chmod((dir / "work.mid").c_str(), 0600), 0);
  OutputFile out("test");
  ASSERT_EQ(out.open(target_of(dir / "song.mid")), "");
  // The rename puts work.mid over the temporary, so one file is left to place and the old name is
  // gone.
  ASSERT_TRUE(out.adopt(dir / "work.mid"));
  ASSERT_EQ(out.commit(), "");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"song.mid"});
  EXPECT_EQ(dir.contents("song.mid"), "merged");
  // The umask can be read only by setting it, so it is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat placed;
  ASSERT_EQ(stat((dir / "song.mid").c_str(), &placed), 0);
  EXPECT_EQ(placed.st_mode & 0777, 0666 & ~mask);

  // Refused: the file there stays, and neither the taken file nor a temporary is left.
  dir.file("work.mid", "again");
  OutputFile refused("test");
  ASSERT_EQ(refused.open(target_of(dir / "song.mid")), "");
  ASSERT_TRUE(refused.adopt(dir / "work.mid"));
  EXPECT_EQ(refused.commit(OutputFile::Placing::kOnlyNew),
            dir / "song.mid" + ": exists; it is not replaced");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"song.mid"});
  EXPECT_EQ(dir.contents("song.mid"), "merged");

  // Somebody's file, reached through a symbolic or a second hard link: not taken.
  dir.file("theirs.mid", "theirs");
  ASSERT_EQ(symlink((dir / "theirs.mid").c_str(), (dir / "symbolic.mid").c_str()), 0);
  ASSERT_EQ(link((dir / "theirs.mid").c_str(), (dir / "hard.mid").c_str()), 0);
  // The symbolic link fails at the open, which does not follow links; the hard link opens but has
  // a link count of 2, not 1. Each object goes at the end of its round and takes its temporary
  // along, hence the four names below.
  for (const char* name : {"symbolic.mid", "hard.mid"}) {
    OutputFile linked("test");
    ASSERT_EQ(linked.open(target_of(dir / "linked.mid")), "");
    EXPECT_FALSE(linked.adopt(dir / name)) << name;
  }
  EXPECT_EQ(dir.contents("theirs.mid"), "theirs");
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"hard.mid", "song.mid", "symbolic.mid", "theirs.mid"}));

  // Nothing to take: nothing changes, and the output is written as ever.
  OutputFile missing("test");
  ASSERT_EQ(missing.open(target_of(dir / "other.mid")), "");
  // The open of the path fails before anything moves, so file() is still the temporary's stream
  // and can be written.
  EXPECT_FALSE(missing.adopt(dir / "no-such.mid"));
  fputs("written", missing.file());
  ASSERT_EQ(missing.commit(), "");
  EXPECT_EQ(dir.contents("other.mid"), "written");
}

TEST(OutputFile, TheTemporaryBeingWrittenCanBeRemovedFromASignalHandler) {
  quon::ScratchDirectory dir;
  OutputFile out("test");
  ASSERT_EQ(out.open(target_of(dir / "a.txt")), "");
  ASSERT_EQ(dir.names().size(), 1u);
  // The destructor will unlink the same name again; that it is gone by then is ignored.
  remove_unfinished_output();  // what a program's own handler calls
  EXPECT_TRUE(dir.names().empty());
}

TEST(OutputFile, EverySignalThatEndsTheProgramRemovesTheTemporaryFirst) {
  // Some of them, the list's first and last among them.
  for (int s : {SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGSYS, SIGTRAP, SIGRTMIN, SIGRTMAX}) {
    quon::ScratchDirectory dir;
    // The signal must end a process, so a child takes it and the parent survives to look at the
    // directory.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      remove_temporary_on_signals();
      OutputFile out("test");
      // _exit runs no destructors, so the child cannot remove the temporary that way and hide a
      // handler that did not. Code 2 means open failed, 3 that the signal did not end the child.
      if (!out.open(target_of(dir / "a.txt")).empty()) _exit(2);
      raise(s);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The raw status is printed on failure: on Linux an exit code of 3 shows as 3 * 256 = 768.
    ASSERT_TRUE(WIFSIGNALED(status)) << s << ": " << status;
    // The handler restores the default action and raises the signal again, so the parent sees the
    // signal itself and not an ordinary exit.
    EXPECT_EQ(WTERMSIG(status), s);
    EXPECT_TRUE(dir.names().empty()) << s;
  }
}

}  // namespace
}  // namespace tool_output
