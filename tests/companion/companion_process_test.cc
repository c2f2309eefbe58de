// The companion and the link with real processes: fake handlers on the vector table, the
// companion "quon" starting the probe in place of the system, the hand-over cycle, the marked
// files, the endings and the peer check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/fake_handler.h"
#include "tests/support/scratch_directory.h"

// Starts the built companion as a child process, lets it start the probe as its system, and judges
// the session by exit status, standard error and the text files the probe leaves behind. A test
// fills a map of settings, launch turns it into the child's environment, wait_for collects the
// status, and value_in picks values out of the probe's files. The fixture's scratch tree serves as
// drive C, home and configuration directories at once. Runs within one test share that tree, so
// leftovers that could pass for fresh output are removed before the next run.
extern char** environ;

namespace quon {

namespace {

using Environment = std::map<std::string, std::string>;

// A file that cannot be opened reads as empty, so comparing with "" is how the tests say that a
// file was never written.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A final newline adds no empty line: "a\nb\n" gives two lines and an empty text gives none, which
// lets the tests count starts by counting lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value after "key=" in a file of such lines.
std::string value_in(const std::string& text, const std::string& key) {
  // The first matching line wins. The key must stand at the start of the line and be followed by
  // "=", so asking for switch1 does not find switch10.
  for (const std::string& line : lines_of(text)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  // A missing key stays distinct from a key whose value is empty.
  return "<none>";
}

// Starts `program` in `directory` with this process's environment less every QUON_ and PROBE_
// setting, plus `settings`; its standard error goes to `error_path`.
pid_t launch(const std::string& program, const std::vector<std::string>& arguments,
             const Environment& settings, const std::string& directory,
             const std::string& error_path) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    // Settings of these two families in the runner's own shell would otherwise change what the
    // child does; a test that leaves one out of its map can count on it being unset.
    if (text.rfind("QUON_", 0) == 0 || text.rfind("PROBE_", 0) == 0) continue;
    environment.emplace_back(text);
  }
  for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
  // These arrays point into the strings of `environment` and `all`, so both vectors must be
  // complete before their pointers are taken; a later push_back could move the strings. Everything
  // is built before the fork, which leaves the child only system calls to make.
  std::vector<char*> envp, argv;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    // Truncating means the file holds the messages of the latest launch only, so a test must read
    // it before starting another process with the same path.
    int error = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (error >= 0) dup2(error, STDERR_FILENO);
    // 120 and 121 tell a failed chdir or execve apart from the statuses the tests expect. _exit
    // leaves without running the exit handlers or flushing the stdio buffers copied from the test
    // process.
    if (chdir(directory.c_str()) != 0) _exit(120);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(121);
  }
  return child;
}

// Waits for the end of a process; a generous limit only keeps a broken build from hanging.
int wait_for(pid_t child) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    int status = 0;
    // WNOHANG returns at once while the child still runs, which is what lets the loop apply its
    // time limit.
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 || std::chrono::steady_clock::now() > give_up) {
      // An overdue child is killed and then reaped, so it neither runs on into later tests nor
      // stays behind as a zombie. The -1 returned becomes "hung" in exit_text.
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the process did not end";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Waits until a file holds a whole line.
std::string wait_for_line(const std::string& path) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < give_up) {
    std::string text = contents(path);
    // Text without a final newline may still be in the middle of being written, so it is read
    // again. A file left by an earlier run would satisfy this at once; callers that start a second
    // session must remove it first.
    if (!text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << path << " never came";
  return {};
}

// Turns a raw wait status into text that reads well in a failed comparison: a child that exits
// with 7 gives "exit 7", one killed by SIGTERM gives "signal 15". The negative value from wait_for
// is tested first because it is no wait status and the macros must not see it.
std::string exit_text(int status) {
  if (status < 0) return "hung";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "?";
}

std::string socket_directory_of(const std::string& vectors) {
  size_t equals = vectors.find('=');
  size_t slash = vectors.rfind('/');
  if (equals == std::string::npos || slash == std::string::npos || slash < equals) return {};
  return vectors.substr(equals + 1, slash - equals - 1);
}

class CompanionProcess : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so this tree starts fresh every time. The
  // quon.cfg is needed because a companion whose QUON_HOME holds none ends with status 1 before
  // starting its system.
  void SetUp() override {
    probe_dir_ = scratch_.directory("probe");
    songs_ = scratch_.directory("songs");
    home_ = scratch_.directory("home");
    scratch_.file("home/quon.cfg", "@quon\r\n");
  }

  // The settings with which the companion runs the probe as its system.
  Environment session(const std::string& mode) {
    return {{"QUON_DRIVES", "C=" + scratch_.path()},
            {"QUON_HOME", home_},
            // The runner's own quon.cfg, or one of the machine's, is never seen.
            {"XDG_CONFIG_HOME", scratch_ / "user-config"},
            {"XDG_CONFIG_DIRS", scratch_ / "system-config"},
            {"QUON_SYSTEM", PROBE_PROGRAM},
            {"PROBE_DIR", probe_dir_},
            {"PROBE_MODE", mode},
            {"PROBE_DRIVE_PATH", "C:\\SONGS\\"}};
  }
  pid_t start_companion(const Environment& settings,
                        const std::vector<std::string>& arguments = {}) {
    return launch(COMPANION_PROGRAM, arguments, settings, scratch_.path(), scratch_ / "stderr");
  }
  std::string probe(const char* name) { return contents(probe_dir_ + "/" + name); }
  // A copy of the companion installed as prefix/bin/quon in the scratch; the prefix.
  std::string install_companion() {
    // Running a copy makes the installed default, prefix/share/quon/quon.cfg, a file the test can
    // create and remove. Call this once per test, as copy_file throws when the target already
    // exists.
    const std::string prefix = scratch_.directory("prefix");
    scratch_.directory("prefix/bin");
    std::filesystem::copy_file(COMPANION_PROGRAM, prefix + "/bin/quon");
    std::filesystem::permissions(prefix + "/bin/quon", std::filesystem::perms::owner_all);
    return prefix;
  }

  ScratchDirectory scratch_;
  std::string probe_dir_, songs_, home_;
};

// Starts the probe directly, with no companion: fake handlers are published through QUON_VECTORS
// and the "home" mode does nothing but look for its companion among them.
TEST_F(CompanionProcess, LocateOverPublishedHandlers) {
  struct Handler {
    int vector;
    const char* tag;
    const char* home;
  };
  struct Case {
    const char* what;
    std::vector<Handler> handlers;
    const char* config_path;  // or the message the probe ends with
  };
  // The first four characters of a tag name the product and the rest its version. A foreign
  // product is passed over and the search goes on to the lower vector, whereas the right product
  // with the wrong version ends it, even though vector 100 would have fitted.
  const Case cases[] = {
      {"the higher wins",
       {{200, "quon001", "C:\\HIGH\\"}, {100, "quon001", "C:\\LOW\\"}},
       "C:\\HIGH\\quon.cfg"},
      {"another version above a right one stops",
       {{200, "quon002", "C:\\HIGH\\"}, {100, "quon001", "C:\\LOW\\"}},
       "quon.exe : version mismatch."},
      {"three characters are not the product",
       {{200, "quoX001", "C:\\HIGH\\"}, {100, "quon001", "C:\\LOW\\"}},
       "C:\\LOW\\quon.cfg"},
      {"no companion at all", {}, "quon.exe : faild to get interrupt address.  weep...  (^^*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The handlers must stay alive until the probe has ended; they go at the end of each case,
    // before the next one uses the same paths.
    std::vector<std::unique_ptr<FakeHandler>> handlers;
    std::string table;
    for (const Handler& h : c.handlers) {
      FakeHandler::Script script;
      script.head = handler_head(h.tag);
      script.home = h.home;
      std::string path = scratch_ / std::to_string(h.vector);
      handlers.push_back(std::make_unique<FakeHandler>(path, path + ".log", script));
      ASSERT_TRUE(handlers.back()->running());
      // Builds "200=<path>;100=<path>", with no separator before the first entry. For the case
      // without handlers the table stays empty and QUON_VECTORS is left unset.
      table += (table.empty() ? "" : ";") + std::to_string(h.vector) + "=" + path;
    }
    // The probe writes home.txt only after a successful search, so a file from the previous case
    // would hide a failure.
    std::remove((probe_dir_ + "/home.txt").c_str());
    Environment settings = {{"PROBE_DIR", probe_dir_}, {"PROBE_MODE", "home"}};
    if (!table.empty()) settings["QUON_VECTORS"] = table;
    int status =
        wait_for(launch(PROBE_PROGRAM, {}, settings, scratch_.path(), scratch_ / "stderr"));
    std::string expected = c.config_path;
    // An expectation starting with "quon.exe" is a message: the run must fail, print exactly that
    // line and leave no home.txt.
    if (expected.rfind("quon.exe", 0) == 0) {
      EXPECT_EQ(exit_text(status), "exit 1");
      EXPECT_EQ(contents(scratch_ / "stderr"), expected + "\n");
      EXPECT_EQ(probe("home.txt"), "");
    } else {
      EXPECT_EQ(exit_text(status), "exit 0");
      EXPECT_EQ(value_in(probe("home.txt"), "config_path"), expected);
    }
  }
}

// One session takes two starts of the probe. The first finds nothing to restore, fills in a state,
// dumps it to saved.txt and hands over a command; the companion runs the command and starts the
// probe again, which restores the state and dumps it to restored.txt.
TEST_F(CompanionProcess, FullCycleRestoresEverythingThatWasSaved) {
  scratch_.file("songs/abc.mid");
  Environment settings = session("cycle");
  settings["PROBE_TEMPLATE"] = "printf '%s\\n' ran-here > made-by-command.txt";
  // In this mode only the second start ends with this status, the first ending with 0 after its
  // hand-over, so "exit 7" also shows that the last start decides.
  settings["PROBE_EXIT"] = "7";
  int status = wait_for(start_companion(settings, {"word1", "two"}));
  EXPECT_EQ(exit_text(status), "exit 7") << contents(scratch_ / "stderr");

  EXPECT_EQ(lines_of(probe("starts.txt")).size(), 2u);
  std::string saved = probe("saved.txt");
  // Without this, two missing files would compare as equal below.
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(probe("restored.txt"), saved);
  // Shift-JIS texts made the trip: merged_name is 曲集, the temp directory holds 一時.
  EXPECT_EQ(value_in(saved, "merged_name"), "8bc88f57");
  EXPECT_NE(value_in(saved, "temp_dir").find("88ea8e9e"), std::string::npos);
  EXPECT_EQ(value_in(saved, "entry_name"), "41424320202020202e4d4944");  // ABC     .MID
  // The dump writes values in hexadecimal: "33" is the digit 3, the number of drive C.
  EXPECT_EQ(value_in(saved, "current_drive"), "33");

  // The command ran once, in the saved current directory.
  EXPECT_EQ(contents(songs_ + "/made-by-command.txt"), "ran-here\n");

  // 01h gave the home in DOS form; the companion told the system about itself.
  std::string home = probe("home.txt");
  EXPECT_EQ(value_in(home, "config_path"), "C:\\HOME\\quon.cfg");
  EXPECT_EQ(value_in(home, "word0"), "C:\\HOME\\QUON.COM");
  std::string env = probe("env.txt");
  EXPECT_EQ(value_in(env, "QUON_HOME"), home_);
  EXPECT_EQ(value_in(env, "QUON_COMPANION"),
            std::filesystem::canonical(COMPANION_PROGRAM).string());
  EXPECT_EQ(value_in(env, "tail"), "word1 two");
  std::string directory = socket_directory_of(value_in(env, "QUON_VECTORS"));
  // With QUON_VECTOR unset the companion takes vector 96 and names its socket after it.
  EXPECT_EQ(value_in(env, "QUON_VECTORS"), "96=" + directory + "/96");
  // An empty path does not exist either, so the next check would pass without proving anything.
  EXPECT_FALSE(directory.empty());
  EXPECT_FALSE(std::filesystem::exists(directory)) << "the socket directory outlived the session";
}

TEST_F(CompanionProcess, MarkedFilesRunOncePerFileWithTheirHostNames) {
  // Put into a shell command unquoted, the first and last names would run touch and create files
  // starting with PWNED; the second holds both kinds of quote, so simply wrapping a name in either
  // kind would not do.
  const std::vector<std::string> names = {"a;touch PWNED.mid", "it's \"q\" here.mid", "plain.mid",
                                          "$(touch PWNED2).mid"};
  for (const std::string& name : names) scratch_.file("songs/" + name);
  Environment settings = session("cycle");
  settings["PROBE_MARK"] = "1";
  settings["PROBE_TEMPLATE"] = "printf '[%s]\\n' $c >> marked-log.txt";
  int status = wait_for(start_companion(settings));
  EXPECT_EQ(exit_text(status), "exit 0") << contents(scratch_ / "stderr");

  // The probe marks the last listed file first, so building the expected log from marked.txt shows
  // that the commands follow marking order, not listing order.
  std::vector<std::string> marked = lines_of(probe("marked.txt"));
  ASSERT_EQ(marked.size(), names.size());
  std::string expected;
  for (const std::string& name : marked) expected += "[" + name + "]\n";
  EXPECT_EQ(contents(songs_ + "/marked-log.txt"), expected);
  for (auto it = std::filesystem::recursive_directory_iterator(scratch_.path());
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    // Only a name that begins with PWNED counts, since two of the song files carry the word
    // further in.
    EXPECT_EQ(it->path().filename().string().rfind("PWNED", 0), std::string::npos) << it->path();
  }
  EXPECT_EQ(probe("restored.txt"), probe("saved.txt"));
}

TEST_F(CompanionProcess, TheSystemsEndingIsTheCompanions) {
  struct Case {
    const char* mode;
    const char* exit_status;
    const char* expected;
  };
  // A system that dies by a signal is reported as an exit status of 128 plus its number, here 128
  // + 15 = 143, and not as a signal death of the companion.
  const Case cases[] = {
      {"exit", "0", "exit 0"},
      {"exit", "5", "exit 5"},
      {"die", "0", "exit 143"},  // the system killed by SIGTERM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.exit_status);
    // The probe appends to starts.txt, so without this the count of one start would fail from the
    // second case on. env.txt is overwritten and needs no such care.
    std::remove((probe_dir_ + "/starts.txt").c_str());
    Environment settings = session(c.mode);
    settings["PROBE_EXIT"] = c.exit_status;
    EXPECT_EQ(exit_text(wait_for(start_companion(settings))), c.expected);
    EXPECT_EQ(lines_of(probe("starts.txt")).size(), 1u);
    std::string directory = socket_directory_of(value_in(probe("env.txt"), "QUON_VECTORS"));
    EXPECT_FALSE(directory.empty());
    EXPECT_FALSE(std::filesystem::exists(directory));
    // The session's private work directory, which the shipped quon.cfg names for the merge.
    EXPECT_EQ(value_in(probe("env.txt"), "QUON_WORK"), directory + "/work");
    EXPECT_EQ(value_in(probe("env.txt"), "work_is_directory"), "yes");
  }
  // EDITOR and SHELL, which the shipped quon.cfg names, are given defaults where they are unset.
  Environment bare = session("exit");
  bare["EDITOR"] = "";
  bare["SHELL"] = "";
  EXPECT_EQ(exit_text(wait_for(start_companion(bare))), "exit 0");
  EXPECT_NE(value_in(probe("env.txt"), "EDITOR"), "");
  EXPECT_NE(value_in(probe("env.txt"), "SHELL"), "");

  Environment missing = session("exit");
  // A system that cannot be started gives 127, the status shells use for a command not found.
  missing["QUON_SYSTEM"] = scratch_ / "no-such-system";
  EXPECT_EQ(exit_text(wait_for(start_companion(missing))), "exit 127");
  EXPECT_NE(contents(scratch_ / "stderr").find("cannot start"), std::string::npos);
}

TEST_F(CompanionProcess, TheHomeIsWhereTheQuonCfgReadLies) {
  // A companion installed in a prefix of the test's own, with or without its default.
  const std::string prefix = install_companion();
  const std::string installed_default = scratch_ / "prefix/share/quon/quon.cfg";
  // Each case sets up which quon.cfg files exist and names the directory that must become the
  // home. A set QUON_HOME is final: with no file there, the search does not fall back to the
  // user's.
  struct Case {
    const char* what;
    std::vector<std::string> files;  // quon.cfg files there are, relative to the scratch
    bool without_quon_home;
    std::string home;  // empty: none is found
  } cases[] = {
      {"QUON_HOME is the home", {"home/quon.cfg", "user-config/quon/quon.cfg"}, false, home_},
      {"a QUON_HOME without one", {"user-config/quon/quon.cfg"}, false, ""},
      {"without it the user's first",
       {"user-config/quon/quon.cfg", "system-config/quon/quon.cfg"},
       true,
       scratch_ / "user-config/quon"},
      {"then the machine's",
       {"system-config/quon/quon.cfg", "prefix/share/quon/quon.cfg"},
       true,
       scratch_ / "system-config/quon"},
      {"then the installed default",
       {"prefix/share/quon/quon.cfg"},
       true,
       scratch_ / "prefix/share/quon"},
      {"none at all", {}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears all four places, including the home/quon.cfg from SetUp, so that a case has just the
    // files it lists. Removing a file that is not there is no error.
    for (const char* place : {"home/quon.cfg", "user-config/quon/quon.cfg",
                              "system-config/quon/quon.cfg", "prefix/share/quon/quon.cfg"}) {
      std::filesystem::remove(scratch_ / place);
    }
    for (const std::string& file : c.files) scratch_.file(file, "@quon\r\n");
    // An empty env.txt is the proof that the system was not started, so the previous case's copy
    // must go.
    std::remove((probe_dir_ + "/env.txt").c_str());
    Environment settings = session("exit");
    if (c.without_quon_home) settings.erase("QUON_HOME");
    int status =
        wait_for(launch(prefix + "/bin/quon", {}, settings, scratch_.path(), scratch_ / "stderr"));
    if (c.home.empty()) {
      EXPECT_EQ(exit_text(status), "exit 1");
      std::string message = contents(scratch_ / "stderr");
      if (!c.without_quon_home) {
        // The configuration-missing message, with the home it means.
        EXPECT_EQ(message, "quon: " + home_ +
                               "/quon.cfg : not exist in the same directory with 'quon.com'.  "
                               "(QUON_HOME is " +
                               home_ + ")\n");
      }
      // The comparison works both ways: the places searched must be named when QUON_HOME is unset,
      // and must not be when it is set, because they were not searched.
      for (const std::string& place :
           {scratch_ / "user-config/quon/quon.cfg", scratch_ / "system-config/quon/quon.cfg",
            installed_default}) {
        EXPECT_EQ(message.find(place) != std::string::npos, c.without_quon_home) << message;
      }
      EXPECT_EQ(probe("env.txt"), "") << "the system was started";
      continue;
    }
    EXPECT_EQ(exit_text(status), "exit 0") << contents(scratch_ / "stderr");
    std::string env = probe("env.txt");
    EXPECT_EQ(value_in(env, "QUON_HOME"), c.home);
    // The companion reports its directory with symbolic links resolved, so the expected path is
    // resolved as well in case the scratch lies behind one.
    EXPECT_EQ(value_in(env, "QUON_BIN"), std::filesystem::canonical(prefix + "/bin").string());
  }
}

TEST_F(CompanionProcess, InitConfigCopiesTheDefaultOnceAndTheOtherOptionsStartNothing) {
  const std::string prefix = install_companion();
  scratch_.file("prefix/share/quon/quon.cfg", "@quon\r\n; the default\r\n");
  // The copy goes to the user's configuration directory even though these settings also name a
  // QUON_HOME.
  const std::string copy = scratch_ / "user-config/quon/quon.cfg";

  Environment settings = session("exit");
  auto run = [&](const std::vector<std::string>& arguments) {
    return exit_text(wait_for(
        launch(prefix + "/bin/quon", arguments, settings, scratch_.path(), scratch_ / "stderr")));
  };
  EXPECT_EQ(run({"--init-config"}), "exit 0") << contents(scratch_ / "stderr");
  EXPECT_EQ(contents(copy), "@quon\r\n; the default\r\n");
  // Changing the copy first makes an overwrite visible: a second --init-config that replaced the
  // file would bring back "; the default".
  scratch_.file("user-config/quon/quon.cfg", "@quon\r\n; edited\r\n");
  EXPECT_EQ(run({"--init-config"}), "exit 1");
  EXPECT_EQ(contents(scratch_ / "stderr"), "quon: " + copy + " exists; it was left as it is\n");
  EXPECT_EQ(contents(copy), "@quon\r\n; edited\r\n");

  for (const char* option : {"--help", "--version"}) {
    EXPECT_EQ(run({option}), "exit 0") << option;
  }
  // This has to come before the "--" run below, which does start the system.
  EXPECT_EQ(probe("starts.txt"), "") << "an option started the system";
  // After "--" every word is the system's, one that looks like an option too.
  EXPECT_EQ(run({"--", "--help", "two"}), "exit 0");
  EXPECT_EQ(value_in(probe("env.txt"), "tail"), "--help two");
}

TEST_F(CompanionProcess, AnUnknownOptionIsRefusedAndOtherWordsStayTheSystems) {
  Environment settings = session("exit");
  auto run = [&](const std::vector<std::string>& arguments) {
    return exit_text(wait_for(start_companion(settings, arguments)));
  };
  // A misspelling, a near miss and a known option with a value attached: a first word with two
  // dashes must match an option exactly or the run ends with 2.
  for (const char* option : {"--versoin", "--init-cfg", "--help=x"}) {
    EXPECT_EQ(run({option, "two"}), "exit 2") << option;
    EXPECT_EQ(contents(scratch_ / "stderr"),
              std::string("quon: unknown option ") + option +
                  "\nusage: quon [WORD...] | quon -- WORD... | quon --init-config | quon --help | "
                  "quon --version\n");
  }
  EXPECT_EQ(probe("starts.txt"), "") << "an unknown option started the system";
  // Words that are not options of quon's own are the command words: one dash, or after a word.
  EXPECT_EQ(run({"-v", "song.mid", "--versoin"}), "exit 0") << contents(scratch_ / "stderr");
  EXPECT_EQ(value_in(probe("env.txt"), "tail"), "-v song.mid --versoin");
}

// Two handlers are published at once, the fake on 100 and the companion on 200, and the probe must
// find the companion through the joined table.
TEST_F(CompanionProcess, ItsVectorJoinsTheVectorsAlreadyPublished) {
  FakeHandler::Script script;
  script.home = "C:\\FAKE\\";
  std::string fake = scratch_ / "100";
  FakeHandler handler(fake, fake + ".log", script);
  ASSERT_TRUE(handler.running());
  Environment settings = session("cycle");
  settings["QUON_VECTORS"] = "100=" + fake;
  settings["QUON_VECTOR"] = "200";
  settings["PROBE_TEMPLATE"] = "true";
  EXPECT_EQ(exit_text(wait_for(start_companion(settings))), "exit 0");
  EXPECT_EQ(value_in(probe("home.txt"), "config_path"), "C:\\HOME\\quon.cfg");  // 200 is higher
  std::string vectors = value_in(probe("env.txt"), "QUON_VECTORS");
  // The entry that was there stays first and unchanged; the companion adds its own after the
  // semicolon.
  EXPECT_EQ(vectors.substr(0, vectors.find(';')), "100=" + fake);
  EXPECT_EQ(vectors.substr(vectors.size() - 4), "/200");

  // 0 and 256 lie just outside 1 to 255, and "x" is no number.
  for (const char* wrong : {"0", "256", "x"}) {
    settings["QUON_VECTOR"] = wrong;
    EXPECT_EQ(exit_text(wait_for(start_companion(settings))), "exit 2") << wrong;
    EXPECT_NE(contents(scratch_ / "stderr").find("QUON_VECTOR"), std::string::npos);
  }
}

TEST_F(CompanionProcess, SignalsToTheCompanionEndTheSessionCleanly) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal_number);
    // A stale env.txt would end wait_for_line at once and yield the directory of the session
    // before.
    std::remove((probe_dir_ + "/env.txt").c_str());
    std::remove((probe_dir_ + "/starts.txt").c_str());
    pid_t companion = start_companion(session("wait"));
    std::string directory =
        socket_directory_of(value_in(wait_for_line(probe_dir_ + "/env.txt"), "QUON_VECTORS"));
    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(std::filesystem::exists(directory + "/96"));
    // The probe writes its process number to starts.txt before it writes env.txt, so once env.txt
    // is complete this line is there to read.
    pid_t system = std::stoi(lines_of(probe("starts.txt")).at(0));
    kill(companion, signal_number);
    // The companion cleans up and still dies by the signal itself, so its parent sees the real
    // cause and not an ordinary exit status.
    EXPECT_EQ(exit_text(wait_for(companion)), "signal " + std::to_string(signal_number));
    EXPECT_FALSE(std::filesystem::exists(directory));
    // Signal 0 delivers nothing and only asks whether the process exists. A zombie would still
    // count as existing, so the system must have been reaped too.
    EXPECT_NE(kill(system, 0), 0) << "the system outlived its companion";
  }
}

TEST_F(CompanionProcess, AnotherUserCannotReachTheCompanion) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to become another user";
  pid_t companion = start_companion(session("wait"));
  std::string directory =
      socket_directory_of(value_in(wait_for_line(probe_dir_ + "/env.txt"), "QUON_VECTORS"));
  ASSERT_FALSE(directory.empty());
  struct stat st;
  ASSERT_EQ(stat(directory.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type: only the owner may enter the
  // directory.
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  pid_t other = fork();
  if (other == 0) {
    // The group has to change first, because after setuid the process no longer has the right to
    // change it. Status 2 keeps a failed switch of user from passing as a refused read.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    HandlerHead head;
    _exit(read_vector(directory + "/96", head) ? 1 : 0);
  }
  EXPECT_EQ(exit_text(wait_for(other)), "exit 0") << "the user nobody read the handler";
  HandlerHead head;  // its own user still can
  // Shows that the handler was answering all along, so the other user's failure came from who
  // asked and not from a dead companion.
  EXPECT_TRUE(read_vector(directory + "/96", head));
  // In "wait" mode the probe never ends by itself, so the session must be ended and collected
  // here.
  kill(companion, SIGTERM);
  wait_for(companion);
}

}  // namespace

}  // namespace quon
