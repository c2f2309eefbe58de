// What the tests of quon-merge share: Standard MIDI Files made by hand, the merged file as midicsv
// reads it, and quon-merge run in a directory of its own. Test code only.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace quon::merge_test {

namespace fs = std::filesystem;

// ---- A Standard MIDI File made by hand: events at absolute ticks, in the order given.
struct Event {
  uint32_t tick;
  std::vector<uint8_t> bytes;
};
using Track = std::vector<Event>;

inline void put_number(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void put_delta(std::string& out, uint32_t value) {
  std::string reversed(1, static_cast<char>(value & 0x7F));
  while ((value >>= 7) != 0) reversed += static_cast<char>(0x80 | (value & 0x7F));
  out.append(reversed.rbegin(), reversed.rend());
}
// Each track ends with its end-of-track event at `end` (or at its last event).
inline std::string smf(int format, int division, const std::vector<Track>& tracks, uint32_t end) {
  std::string out = "MThd";
  put_number(out, 6, 4);
  put_number(out, format, 2);
  put_number(out, static_cast<uint32_t>(tracks.size()), 2);
  put_number(out, division, 2);
  for (const Track& track : tracks) {
    std::string body;
    uint32_t now = 0;
    for (const Event& event : track) {
      put_delta(body, event.tick - now);
      now = event.tick;
      body.append(event.bytes.begin(), event.bytes.end());
    }
    put_delta(body, end > now ? end - now : 0);
    body += std::string("\xFF\x2F\x00", 3);
    out += "MTrk";
    put_number(out, static_cast<uint32_t>(body.size()), 4);
    out += body;
  }
  return out;
}
inline Event note_on(uint32_t tick, int channel, int key, int velocity = 100) {
  return {tick,
          {static_cast<uint8_t>(0x90 | (channel - 1)), static_cast<uint8_t>(key),
           static_cast<uint8_t>(velocity)}};
}
inline Event note_off(uint32_t tick, int channel, int key) {
  return {tick, {static_cast<uint8_t>(0x80 | (channel - 1)), static_cast<uint8_t>(key), 64}};
}
inline Event control(uint32_t tick, int channel, int number, int value) {
  return {tick,
          {static_cast<uint8_t>(0xB0 | (channel - 1)), static_cast<uint8_t>(number),
           static_cast<uint8_t>(value)}};
}
inline Event meter(uint32_t tick, int numerator, int denominator_power) {
  return {tick,
          {0xFF, 0x58, 4, static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominator_power),
           24, 8}};
}
inline Event tempo(uint32_t tick, uint32_t microseconds) {
  return {tick,
          {0xFF, 0x51, 3, static_cast<uint8_t>(microseconds >> 16),
           static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)}};
}

inline Event program(uint32_t tick, int channel, int number) {
  return {tick, {static_cast<uint8_t>(0xC0 | (channel - 1)), static_cast<uint8_t>(number)}};
}
// A pitch bend from -8192 to 8191.
inline Event bend(uint32_t tick, int channel, int value) {
  const int raw = value + 8192;
  return {tick,
          {static_cast<uint8_t>(0xE0 | (channel - 1)), static_cast<uint8_t>(raw & 0x7F),
           static_cast<uint8_t>(raw >> 7)}};
}
// A meta event of a text type (3 a track name, 6 a marker) with bytes shorter than 128.
inline Event text_event(uint32_t tick, int type, const std::string& text) {
  std::string raw = {'\xFF', static_cast<char>(type), static_cast<char>(text.size())};
  raw += text;
  return {tick, std::vector<uint8_t>(raw.begin(), raw.end())};
}

// ---- The merged file as midicsv reads it.
struct CsvEvent {
  int track;
  long time;
  std::string type;
  std::string values;
  bool operator==(const CsvEvent&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const CsvEvent& e) {
  return out << e.track << "," << e.time << "," << e.type << "," << e.values;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<CsvEvent> csv_of(const std::string& smf_path, int& division) {
  std::string csv_path = smf_path + ".csv";
  std::string command = "midicsv '" + smf_path + "' '" + csv_path + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<CsvEvent> events;
  std::istringstream lines(read_file(csv_path));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string track, time, type, values;
    std::getline(fields, track, ',');
    std::getline(fields, time, ',');
    std::getline(fields, type, ',');
    std::getline(fields, values);
    type = type.substr(type.find_first_not_of(' '));
    if (type == "Header") division = std::stoi(values.substr(values.rfind(',') + 1));
    if (type == "Header" || type == "Start_track" || type == "End_track" || type == "End_of_file") {
      continue;
    }
    events.push_back({std::stoi(track), std::stol(time), type, values});
  }
  fs::remove(csv_path);
  return events;
}

// The channel events of a merged file, as (time, type and values) per channel in file order.
inline std::map<int, std::vector<std::string>> by_channel(const std::vector<CsvEvent>& events) {
  std::map<int, std::vector<std::string>> channels;
  for (const CsvEvent& e : events) {
    if (e.type.size() < 2 || e.type.substr(e.type.size() - 2) != "_c") continue;
    int channel = std::stoi(e.values) + 1;
    std::string rest = e.values.substr(e.values.find(',') + 1);
    channels[channel].push_back(std::to_string(e.time) + " " + e.type + "," + rest);
  }
  return channels;
}

inline std::vector<std::string> of_type(const std::vector<CsvEvent>& events,
                                        const std::string& type) {
  std::vector<std::string> found;
  for (const CsvEvent& e : events) {
    if (e.type == type) found.push_back(std::to_string(e.time) + ":" + e.values);
  }
  return found;
}

// ---- Running quon-merge in a directory of its own.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class QuonMerge : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  std::string home = QUON_MERGE_HOME;

  std::string path(const std::string& name) const { return scratch / name; }
  void write(const std::string& name, const std::string& contents) { scratch.file(name, contents); }

  Result run(const std::string& arguments, const std::string& prefix = "") {
    return run_command(prefix + "env QUON_HOME='" + home + "' '" QUON_MERGE_BINARY "' " +
                       arguments);
  }

  // A shell command run in the directory, its output and messages gathered.
  Result run_command(const std::string& command_line) {
    Result result;
    std::string command = "cd '" + scratch.path() + "' && " + command_line + " >'" +
                          scratch.path() + "/.out' 2>'" + scratch.path() + "/.err'";
    int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(scratch / ".out");
    result.err = read_file(scratch / ".err");
    fs::remove(scratch / ".out");
    fs::remove(scratch / ".err");
    return result;
  }

  // quon-merge started in the directory without waiting for it, with `quon_home` as QUON_HOME
  // and `tmpdir` (unless empty) as TMPDIR; its messages are dropped. Its process id.
  pid_t start_quon_merge(const std::string& quon_home, const std::vector<std::string>& arguments,
                         const std::string& tmpdir = "") {
    std::vector<std::string> words = {"quon-merge"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
      if (chdir(scratch.path().c_str()) != 0) _exit(127);
      setenv("QUON_HOME", quon_home.c_str(), 1);
      if (!tmpdir.empty()) setenv("TMPDIR", tmpdir.c_str(), 1);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, STDERR_FILENO);
      execv(QUON_MERGE_BINARY, argv.data());
      _exit(127);
    }
    return child;
  }

  // Waits (at most 20 s) for a file that the test's tools make; whether it came.
  bool appears(const std::string& name) const {
    for (int i = 0; i < 2000 && !fs::exists(path(name)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(path(name));
  }

  // Every file of the directory with its contents, to see that nothing else changed.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
      files[entry.path().filename().string()] = read_file(entry.path().string());
    }
    return files;
  }
};

// A quon.cfg of the merge alone, whose compiler is the slgc in its own directory ($QUON_HOME).
inline constexpr const char* kMergeOnly =
    "@quon\r\n[function] on\r\n[temp] %QUON_WORK%/\r\n@mid\r\n[function] on\r\n"
    "[shell] %QUON_HOME%/slgc $c\r\n";

// A format 1 file at `division`: a conductor track with meter and tempo, and one track of notes
// on channel 1 (keys from `first_key`), three events at tick 0 in a fixed order.
inline std::string song(int division, int first_key, uint32_t end) {
  Track conductor = {meter(0, 4, 2), tempo(0, 500000)};
  Track notes = {control(0, 1, 7, 100),
                 control(0, 1, 10, 64),
                 note_on(0, 1, first_key),
                 note_off(static_cast<uint32_t>(division), 1, first_key),
                 note_on(static_cast<uint32_t>(division), 1, first_key + 2),
                 note_off(static_cast<uint32_t>(division * 2), 1, first_key + 2)};
  return smf(1, division, {conductor, notes}, end);
}

// A format 1 file of 2,000 short notes (and a tempo): its texts take some room.
inline std::string busy_song() {
  Track notes;
  for (uint32_t i = 0; i < 2000; ++i) {
    notes.push_back(note_on(i * 10, 1, 60));
    notes.push_back(note_off(i * 10 + 5, 1, 60));
  }
  return smf(1, 480, {{tempo(0, 500000)}, notes}, 20000);
}

// The tests of one merge of two songs, a.mid and b.mid, in the directory.
class QuonMergeOfTwoSongs : public QuonMerge {
 protected:
  void SetUp() override {
    write("a.mid", song(480, 60, 1920));
    write("b.mid", song(480, 62, 1920));
  }
};

}  // namespace quon::merge_test
