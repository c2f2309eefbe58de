// Where slgc writes: through symlinks, into FIFOs, devices and standard output, over hard links,
// under a file-size limit and onto a full file system. Every case runs on real paths in the
// test's own directory; device nodes are made there (as root), never the machine's own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "libs/slg/tests/random_smf.h"
#include "libs/slg/tests/test_support.h"

namespace slg_testing {
namespace {

struct stat status_of(const std::string& path) {
  struct stat info = {};
  lstat(path.c_str(), &info);
  return info;
}

// The text slgc writes for the file, to compare what arrives elsewhere with.
std::string text_of(const std::string& smf) {
  ScratchDirectory dir;
  write_file(dir.file("a.mid"), smf);
  return run_slgc({"a.mid", "-o", "-"}, dir).out;
}

TEST(Output, ASymlinkIsFollowedAndWhatItNamesIsReplaced) {
  ScratchDirectory dir;
  std::string smf = random_smf(11);
  std::string text = text_of(smf);
  write_file(dir.file("a.mid"), smf);
  mkdir(dir.file("sub").c_str(), 0755);
  write_file(dir.file("sub/real.slg"), "old");
  ASSERT_EQ(symlink("sub/real.slg", dir.file("direct.slg").c_str()), 0);
  ASSERT_EQ(symlink("direct.slg", dir.file("chain.slg").c_str()), 0);
  ASSERT_EQ(symlink("sub/new.slg", dir.file("dangling.slg").c_str()), 0);
  for (const char* link : {"direct.slg", "chain.slg", "dangling.slg"}) {
    ino_t before = status_of(dir.file("sub/real.slg")).st_ino;
    ProgramResult r = run_slgc({"a.mid", "-o", link}, dir);
    EXPECT_EQ(r.status, 0) << link << ": " << r.err;
    EXPECT_TRUE(S_ISLNK(status_of(dir.file(link)).st_mode)) << link;
    if (std::string(link) != "dangling.slg") {
      EXPECT_NE(status_of(dir.file("sub/real.slg")).st_ino, before) << link;  // renamed over
    }
  }
  EXPECT_EQ(read_file(dir.file("sub/real.slg")), text);
  EXPECT_EQ(read_file(dir.file("sub/new.slg")), text);
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"a.mid", "chain.slg", "dangling.slg", "direct.slg", "sub"}));
  // No temporary file is left beside the target either.
  EXPECT_EQ(names_in(dir.file("sub")), (std::vector<std::string>{"new.slg", "real.slg"}));

  // An SMF named by a link is still replaced only with -f.
  ASSERT_EQ(symlink("sub/song.mid", dir.file("song.mid").c_str()), 0);
  write_file(dir.file("sub/song.mid"), "precious");
  write_file(dir.file("t.slg"), text);
  ProgramResult refused = run_slgc({"t.slg", "-o", "song.mid"}, dir);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("song.mid: exists; use -f"), std::string::npos) << refused.err;
  EXPECT_EQ(read_file(dir.file("sub/song.mid")), "precious");
}

TEST(Output, AFifoIsWrittenIntoForItsReader) {
  ScratchDirectory dir;
  std::string smf = random_smf(12);
  write_file(dir.file("a.mid"), smf);
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    int fd = open(dir.file("pipe").c_str(), O_RDONLY);
    char buffer[4096];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, n);
    if (fd >= 0) close(fd);
  });
  ProgramResult r = run_slgc({"a.mid", "-o", "pipe"}, dir);
  // Should slgc not have opened the FIFO, a writer of our own lets the reader go.
  int unblock = open(dir.file("pipe").c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) close(unblock);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(received, text_of(smf));
  EXPECT_TRUE(S_ISFIFO(status_of(dir.file("pipe")).st_mode));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.mid", "pipe"}));
}

TEST(Output, DevicesAreWrittenIntoAndNeverReplaced) {
  ScratchDirectory dir;
  write_file(dir.file("a.mid"), random_smf(13));
  // Nodes of the null and the full device, made in the test's own directory.
  if (mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod(dir.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "cannot make device nodes here (needs root)";
  }
  ProgramResult to_null = run_slgc({"a.mid", "-o", "null"}, dir);
  EXPECT_EQ(to_null.status, 0) << to_null.err;
  ProgramResult to_full = run_slgc({"a.mid", "-o", "full"}, dir);
  EXPECT_EQ(to_full.status, 1);
  EXPECT_NE(to_full.err.find("slgc: cannot write full: No space left on device"), std::string::npos)
      << to_full.err;
  for (const char* node : {"null", "full"}) {
    EXPECT_TRUE(S_ISCHR(status_of(dir.file(node)).st_mode)) << node;
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.mid", "full", "null"}));
}

TEST(Output, APathToStandardOutputWritesThere) {
  ScratchDirectory dir;
  std::string smf = random_smf(14);
  write_file(dir.file("a.mid"), smf);
  // A link of our own to the descriptor, as /dev/stdout is one.
  ASSERT_EQ(symlink("/proc/self/fd/1", dir.file("stdout").c_str()), 0);
  for (const char* path : {"stdout", "/proc/self/fd/1"}) {
    ProgramResult r = run_slgc({"a.mid", "-o", path}, dir);
    EXPECT_EQ(r.status, 0) << path << ": " << r.err;
    EXPECT_EQ(r.out, text_of(smf)) << path;
  }
  EXPECT_TRUE(S_ISLNK(status_of(dir.file("stdout")).st_mode));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.mid", "stdout"}));
}

TEST(Output, WhatIsNoFileDeviceOrFifoIsRefused) {
  ScratchDirectory dir;
  write_file(dir.file("a.mid"), random_smf(15));
  mkdir(dir.file("folder").c_str(), 0755);
  ASSERT_EQ(symlink("loop-b", dir.file("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir.file("loop-b").c_str()), 0);
  // The socket is bound by its name in the directory, whatever the length of the directory's path.
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, "socket", 7);
  int here = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  int bound = bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ASSERT_EQ(fchdir(here), 0);
  close(here);
  ASSERT_EQ(bound, 0) << strerror(errno);
  struct Case {
    const char* output;
    const char* message;
  } cases[] = {{"folder", "slgc: folder: is a directory"},
               {"loop-a", "slgc: loop-a: Too many levels of symbolic links"},
               {"socket", "slgc: socket: is not a file, a device or a FIFO"}};
  for (const Case& c : cases) {
    ProgramResult r = run_slgc({"a.mid", "-o", c.output}, dir);
    EXPECT_EQ(r.status, 1) << c.output;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  close(sock);
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"a.mid", "folder", "loop-a", "loop-b", "socket"}));
}

TEST(Output, AHardLinkedFileIsRewrittenInPlaceAndKeepsItsLinks) {
  ScratchDirectory dir;
  std::string smf = random_smf(16);
  write_file(dir.file("a.mid"), smf);
  write_file(dir.file("a.slg"), std::string(100000, 'x'));  // longer than the new text
  ASSERT_EQ(link(dir.file("a.slg").c_str(), dir.file("other-name").c_str()), 0);
  chmod(dir.file("a.slg").c_str(), 0604);
  ino_t inode = status_of(dir.file("a.slg")).st_ino;
  ProgramResult r = run_slgc({"a.mid"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = text_of(smf);
  EXPECT_EQ(read_file(dir.file("a.slg")), text);
  EXPECT_EQ(read_file(dir.file("other-name")), text);
  struct stat info = status_of(dir.file("a.slg"));
  EXPECT_EQ(info.st_ino, inode);
  EXPECT_EQ(info.st_nlink, 2u);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.mid", "a.slg", "other-name"}));
}

TEST(Output, AReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  ScratchDirectory dir;
  write_file(dir.file("a.mid"), random_smf(17));
  write_file(dir.file("a.slg"), "old");
  ASSERT_EQ(chown(dir.file("a.slg").c_str(), 4242, 4343), 0);
  chmod(dir.file("a.slg").c_str(), 0640);
  ASSERT_EQ(run_slgc({"a.mid"}, dir).status, 0);
  struct stat info = status_of(dir.file("a.slg"));
  EXPECT_EQ(info.st_uid, 4242u);
  EXPECT_EQ(info.st_gid, 4343u);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_NE(read_file(dir.file("a.slg")), "old");
}

TEST(Output, ATerminalIsWrittenInto) {
  ScratchDirectory dir;
  write_file(dir.file("a.mid"), random_smf(18));
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  std::string terminal = ptsname(master);
  std::atomic<bool> done = false;
  std::string shown;
  std::thread reader([&] {
    for (;;) {
      pollfd p = {master, POLLIN, 0};
      int ready = poll(&p, 1, 50);
      if (ready == 0 && done) break;
      if (ready <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<size_t>(n));
    }
  });
  ProgramResult r = run_slgc({"a.mid", "-o", terminal}, dir);
  done = true;
  reader.join();
  close(master);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown.rfind("%MIDIFILE", 0), 0u) << shown.substr(0, 40);
  EXPECT_NE(shown.find("@END"), std::string::npos);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.mid"});
}

// Runs slgc in `dir` from a forked child that calls `prepare` first: it returns 0 to go on, or the
// status to exit with. The child exits with `failed` when it cannot set up its standard error or
// start slgc. Standard error goes to a file any user may make, as the child may change its user.
ProgramResult slgc_forked(const std::vector<std::string>& args, const ScratchDirectory& dir,
                          int failed, const std::function<int()>& prepare) {
  ScratchDirectory io;
  chmod(io.path().c_str(), 0777);
  std::string err_path = io.file("err");
  std::string program = slgc_path();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  ProgramResult result;
  pid_t pid = fork();
  if (pid == 0) {
    if (int status = prepare(); status != 0) _exit(status);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(err, 2) < 0 || chdir(dir.path().c_str()) != 0) _exit(failed);
    execv(program.c_str(), pointers.data());
    _exit(failed);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = read_file(err_path);
  return result;
}

// Runs slgc in `dir` as another user and group (the test must be root); status 126 when that
// user cannot reach the program (a checkout in a private directory).
ProgramResult slgc_as(uid_t user, const std::vector<std::string>& args,
                      const ScratchDirectory& dir) {
  std::string program = slgc_path();  // not built in the child, which only makes system calls
  return slgc_forked(args, dir, 126, [user, &program] {
    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) return 125;
    return access(program.c_str(), X_OK) != 0 ? 126 : 0;
  });
}

TEST(Output, AFileOfAnotherOwnerKeepsItsOwnerOrIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "running slgc as another user needs root";
  ScratchDirectory dir;
  chmod(dir.path().c_str(), 0777);  // the other user may make files here, and rename them
  std::string smf = random_smf(19);
  write_file(dir.file("a.mid"), smf);
  chmod(dir.file("a.mid").c_str(), 0644);
  // One the user may write: rewritten in place, as a rename would give it to that user. One it
  // may not write: left alone, though the directory would let a rename replace it.
  write_file(dir.file("shared.slg"), "old");
  write_file(dir.file("theirs.slg"), "old");
  for (const char* name : {"shared.slg", "theirs.slg"}) {
    ASSERT_EQ(chown(dir.file(name).c_str(), 4343, 4343), 0);
  }
  chmod(dir.file("shared.slg").c_str(), 0666);
  chmod(dir.file("theirs.slg").c_str(), 0644);
  ino_t inode = status_of(dir.file("shared.slg")).st_ino;
  ProgramResult shared = slgc_as(4242, {"a.mid", "-o", "shared.slg"}, dir);
  if (shared.status == 126) GTEST_SKIP() << "another user cannot run slgc from this build";
  ASSERT_EQ(shared.status, 0) << shared.err;
  EXPECT_EQ(read_file(dir.file("shared.slg")), text_of(smf));
  EXPECT_EQ(status_of(dir.file("shared.slg")).st_uid, 4343u);
  EXPECT_EQ(status_of(dir.file("shared.slg")).st_gid, 4343u);
  EXPECT_EQ(status_of(dir.file("shared.slg")).st_ino, inode);
  ProgramResult theirs = slgc_as(4242, {"a.mid", "-o", "theirs.slg"}, dir);
  EXPECT_EQ(theirs.status, 1);
  EXPECT_NE(theirs.err.find("slgc: cannot write theirs.slg: Permission denied (it was left "
                            "unchanged)"),
            std::string::npos)
      << theirs.err;
  EXPECT_EQ(read_file(dir.file("theirs.slg")), "old");
  EXPECT_EQ(status_of(dir.file("theirs.slg")).st_uid, 4343u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.mid", "shared.slg", "theirs.slg"}));
}

// Runs slgc in `dir` under a file-size limit of `bytes`, set in the child before it starts.
ProgramResult slgc_with_file_size_limit(const std::vector<std::string>& args,
                                        const ScratchDirectory& dir, rlim_t bytes) {
  return slgc_forked(args, dir, 127, [bytes] {
    struct rlimit limit = {bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) != 0 ? 127 : 0;
  });
}

TEST(Output, AFileSizeLimitIsReportedAndLeavesTheOldFile) {
  ScratchDirectory dir;
  write_file(dir.file("big.mid"), large_smf(2, 20000, 5));
  write_file(dir.file("big.slg"), "old");
  write_file(dir.file("linked.slg"), "old too");
  ASSERT_EQ(link(dir.file("linked.slg").c_str(), dir.file("other-name").c_str()), 0);
  for (const char* output : {"big.slg", "linked.slg"}) {
    ProgramResult r = slgc_with_file_size_limit({"big.mid", "-o", output}, dir, 64 * 1024);
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_NE(r.err.find(std::string("slgc: cannot write ") + output + ": File too large"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(read_file(dir.file("big.slg")), "old");
  EXPECT_EQ(read_file(dir.file("linked.slg")), "old too");
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"big.mid", "big.slg", "linked.slg", "other-name"}));
}

// A small tmpfs mounted in a directory for the life of this, where the test may mount one.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& path) : path_(path) {
    mkdir(path.c_str(), 0755);
    mounted_ = mount("slgc-test", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(Output, AFullFileSystemIsReportedWithTheOutputsNameAndLeavesTheOldFile) {
  ScratchDirectory dir;
  SmallFileSystem small(dir.file("small"));
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  write_file(dir.file("big.mid"), large_smf(2, 20000, 5));
  write_file(dir.file("small/big.slg"), "old");
  ProgramResult r = run_slgc({"big.mid", "-o", "small/big.slg"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("slgc: cannot write small/big.slg: No space left on device"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(dir.file("small/big.slg")), "old");
  EXPECT_EQ(names_in(dir.file("small")), std::vector<std::string>{"big.slg"});

  // A hard-linked file is rewritten in place: the text fits in the temporary file, but not a
  // second time in the old file, which is found out before it is touched.
  write_file(dir.file("mid.mid"), large_smf(1, 2000, 5));
  write_file(dir.file("small/linked.slg"), "1");
  ASSERT_EQ(link(dir.file("small/linked.slg").c_str(), dir.file("small/other").c_str()), 0);
  ProgramResult linked = run_slgc({"mid.mid", "-o", "small/linked.slg"}, dir);
  EXPECT_EQ(linked.status, 1);
  EXPECT_NE(linked.err.find("slgc: cannot write small/linked.slg: No space left on device (it "
                            "was left unchanged)"),
            std::string::npos)
      << linked.err;
  EXPECT_EQ(read_file(dir.file("small/linked.slg")), "1");
  EXPECT_EQ(names_in(dir.file("small")),
            (std::vector<std::string>{"big.slg", "linked.slg", "other"}));
}

}  // namespace
}  // namespace slg_testing
