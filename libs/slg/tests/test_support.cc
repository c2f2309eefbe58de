/*
 * Gives the tests their files, programs and comparisons. A run of a program goes through a scratch
 * directory: the input is written to a file there, the child gets its three standard streams as
 * files, and the output is read back before the directory goes. read_with_midicsv and run_slgc are
 * both built on that run. The rest makes SMFs and damaged texts as input, and reports where two
 * lists of records part.
 */
#include "libs/slg/tests/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "libs/slg/text_encoding.h"

extern char** environ;

namespace slg_testing {
namespace {

// Deletes depth first, because rmdir takes only an empty directory. Errors are ignored, so
// whatever cannot be removed stays behind without a message.
void remove_tree(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir != nullptr) {
    while (const dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string child = path + "/" + name;
      struct stat info;
      // lstat does not follow links: a symbolic link to a directory is unlinked as a link, and the
      // tree it points to is left alone.
      if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        remove_tree(child);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/slgc-test-XXXXXX";
  // mkdtemp writes the name it chose over the six X's in place, so `pattern` must be writable and
  // is copied to path_ only afterwards. Without a directory no test can go on, hence the abort.
  if (mkdtemp(pattern.data()) == nullptr) abort();
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  remove_tree(path_);
}

std::vector<std::string> ScratchDirectory::names() const {
  return names_in(path_);
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  // A directory that cannot be opened gives the same empty list as an empty one.
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting lets tests compare the list with a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool file_exists(const std::string& path) {
  struct stat info;
  // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
  // existing.
  return lstat(path.c_str(), &info) == 0;
}

std::string find_program(const std::string& name) {
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Walks the entries between colons: with "/usr/bin:/bin" the first is 0 to 8, and the next
  // starts at 9. The first match wins, as in a shell.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

ProgramResult run_program(const std::vector<std::string>& argv, const std::string& directory,
                          const std::string& input) {
  // Holds the streams of this run alone and is removed on every return, so the results must be
  // read into strings before that.
  ScratchDirectory io;
  write_file(io.file("in"), input);
  std::string program = argv[0].find('/') == std::string::npos ? find_program(argv[0]) : argv[0];
  ProgramResult result;
  // Status stays -1 here and when the spawn fails, the same value as for a program ended by a
  // signal.
  if (program.empty()) return result;
  // posix_spawn rather than fork: forking a test binary under AddressSanitizer copies its huge
  // shadow mappings and makes every run slow.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, io.file("in").c_str(), O_RDONLY, 0);
  // Files rather than pipes: the child can write any amount while the parent only waits, where a
  // full pipe would block both.
  posix_spawn_file_actions_addopen(&actions, 1, io.file("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, io.file("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order they were added. The opens above thus resolve their paths from
  // the caller's directory, before the child moves to `directory`.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<char*> args;
  // The pointers lead into the strings of `argv`, which live until the call returns; the list must
  // end with a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return result;
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_file(io.file("out"));
  result.err = read_file(io.file("err"));
  return result;
}

bool read_with_midicsv(const std::string& smf_path, MidicsvView* view, std::string* error) {
  ProgramResult r = run_program({"midicsv", smf_path});
  if (r.status != 0) {
    *error = "midicsv failed on " + smf_path + ": " + r.err;
    return false;
  }
  view->header.clear();
  view->tracks.clear();
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    size_t comma = line.find(", ");
    if (comma == std::string::npos) continue;
    // "1, 480, Note_on_c, 0, 60, 100" goes to track 1 as "480, Note_on_c, 0, 60, 100". Track 0
    // holds records of the whole file: "0, 0, Header, 1, 2, 480" gives the header "1, 2, 480", and
    // the others are dropped.
    int track = atoi(line.substr(0, comma).c_str());
    std::string rest = line.substr(comma + 2);
    if (track == 0) {
      size_t header = rest.find("Header, ");
      if (header != std::string::npos) view->header = rest.substr(header + 8);
      continue;
    }
    view->tracks[track].push_back(rest);
  }
  return true;
}

std::string first_difference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual) {
  // Stops at the first unequal record or at the end of the shorter list. If 3 records came back of
  // 5 expected and those 3 are equal, i is 3 and the message says record 4 of 5.
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  if (i == expected.size() && i == actual.size()) return "";
  auto window = [i](const std::vector<std::string>& records) {
    std::string shown;
    // Up to three records on either side of i; the test avoids going below zero in an unsigned
    // number.
    size_t from = i < 3 ? 0 : i - 3;
    for (size_t k = from; k < records.size() && k < i + 4; ++k) {
      shown += (k == i ? "  > " : "    ") + records[k] + "\n";
    }
    return shown;
  };
  return "record " + std::to_string(i + 1) + " of " + std::to_string(expected.size()) +
         " differs (" + std::to_string(actual.size()) + " came back)\nexpected:\n" +
         window(expected) + "came back:\n" + window(actual);
}

std::string with_lines_out_of_order(const std::string& text, bool from_end) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // Each line keeps its newline, so joining the lines again gives the text unchanged, and no
    // line is empty.
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  // The number a line starts with after its spaces, or -1 for a line that must not be swapped: one
  // without a leading digit or a colon, or a NOTE line. atol stops at the first character after
  // the digits.
  auto measure_of = [](const std::string& line) -> long {
    size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] < '0' || line[first] > '9') return -1;
    if (line.find(':') == std::string::npos || line.find("NOTE") != std::string::npos) return -1;
    return atol(line.c_str() + first);
  };
  size_t later_block = text.find("@MTrk 2");
  if (later_block == std::string::npos) return "";
  size_t at = 0;
  std::vector<size_t> pairs;
  // `at` is the offset of line i in the text, to compare with later_block; it advances in the loop
  // header so that `continue` cannot skip it. The bound leaves a line after each pair, so both
  // swapped lines end in a newline and lines[i + 2] exists.
  for (size_t i = 0; i + 2 < lines.size(); at += lines[i].size(), ++i) {
    if (at < later_block) continue;
    long a = measure_of(lines[i]);
    long b = measure_of(lines[i + 1]);
    // A line starting with "+" continues the one above it; after a swap it would belong to the
    // other event. Equal measures are passed over because swapping them need not break the time
    // order.
    if (a > 0 && b > 0 && a != b && lines[i + 2][0] != '+') pairs.push_back(i);
  }
  if (pairs.empty()) return "";
  size_t i = from_end ? pairs.back() : pairs.front();
  std::swap(lines[i], lines[i + 1]);
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

std::string slgc_path() {
  return SLGC_BINARY;
}

ProgramResult run_slgc(const std::vector<std::string>& args, const ScratchDirectory& dir,
                       const std::string& input) {
  std::vector<std::string> argv = {slgc_path()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, dir.path(), input);
}

namespace {

// Big-endian, as SMF chunk lengths are: 6 becomes 00 00 00 06.
std::string u32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

}  // namespace

// Track bodies go in unchanged, so the caller writes the delta times and the end of track. The
// track count fills only the low byte of its field, which limits it to 255. A timebase of 480 is
// written as 01 E0.
std::string smf_file(int format, int timebase, const std::vector<std::string>& tracks) {
  std::string out = std::string("MThd") + u32(6) +
                    std::string{0,
                                static_cast<char>(format),
                                0,
                                static_cast<char>(tracks.size()),
                                static_cast<char>(timebase >> 8),
                                static_cast<char>(timebase)};
  for (const std::string& t : tracks) out += "MTrk" + u32(static_cast<uint32_t>(t.size())) + t;
  return out;
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// utf8_character_length returns 0 for ASCII as well, so bytes below 0x80 are stepped over here
// first. For "a" followed by a cut-off E3 81 the result is 1.
size_t first_non_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length = slg::utf8_character_length(text.substr(i));
    if (length == 0) return i;
    i += length;
  }
  return std::string::npos;
}

}  // namespace slg_testing
