// Merged texts: SLG texts written by slgc, cut and joined the way quon's merge does it (simulated
// here from its rules), compiled by slgc into the SMF a person expects.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "libs/slg/tests/random_smf.h"
#include "libs/slg/tests/test_support.h"

namespace slg_testing {
namespace {

// --- The merge, as far as it touches lines -------------------------------------------------

bool is_wide_lead(uint8_t b) {
  return (b >= 0x80 && b <= 0x9F) || b >= 0xE0;
}

// Position of the k-th "|" (from 1), stepping over double-byte characters; npos if none.
size_t separator(const std::string& line, int k) {
  int seen = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (is_wide_lead(static_cast<uint8_t>(line[i]))) {
      ++i;
    } else if (line[i] == '|' && ++seen == k) {
      return i;
    }
  }
  return std::string::npos;
}

double leading_number(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return atof(text.substr(i).c_str());  // sign, digits, fraction; 0 without a number
}

bool is_position_line(const std::string& line) {
  return separator(line, 2) != std::string::npos && leading_number(line) > 0;
}

std::string trimmed(const std::string& line) {
  size_t i = line.find_first_not_of(' ');
  return i == std::string::npos ? "" : line.substr(i);
}

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string three_digits(long value) {
  char b[16];
  snprintf(b, sizeof b, "%03ld", value);
  return std::string(b).substr(0, 3);
}

// Multiplies the three characters after separator k by ratio (whole ratios only here).
void rescale_after(std::string& line, int k, long ratio) {
  size_t at = separator(line, k);
  if (at == std::string::npos) return;
  long x = lround(leading_number(line.substr(at + 1, 3)));
  if (x > 0) line = line.substr(0, at + 1) + three_digits(x * ratio) + line.substr(at + 4);
}

struct DissolvedFile {
  int format = 0;
  int timebase = 0;
  long last_measure = 0;
  std::map<int, std::vector<std::string>> pieces;  // track (or channel) -> lines
};

DissolvedFile dissolve(const std::string& text, int reference_timebase) {
  DissolvedFile f;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    std::string low = lowered(line);
    if (size_t at = low.find("@format"); at != std::string::npos) {
      f.format = static_cast<int>(lround(leading_number(line.substr(at + 7, 3))));
    }
    if (size_t at = low.find("@timebase"); at != std::string::npos) {
      f.timebase = static_cast<int>(lround(leading_number(line.substr(at + 9, 5))));
      break;
    }
  }
  long ratio = reference_timebase / f.timebase;
  int track = 0;
  for (const std::string& raw : lines) {
    std::string line = trimmed(raw);
    std::string low = lowered(line);
    if (track == 0) {
      if (low.rfind("@mtrk", 0) == 0) {
        track = static_cast<int>(lround(leading_number(line.substr(5, 3))));
        if (f.format == 0) f.pieces[1].push_back("1|1|000 @CH 1");
      }
      continue;
    }
    if (low.rfind("@end", 0) == 0) {
      track = 0;
      continue;
    }
    if (is_position_line(line)) {
      if (f.timebase != reference_timebase) {
        rescale_after(line, 2, ratio);
        rescale_after(line, 3, ratio);
      }
      f.last_measure = std::max(f.last_measure, lround(leading_number(line)));
    }
    int piece = track;
    if (f.format == 0) {
      piece = 1;
      size_t colon = line.find(':');
      if (colon != std::string::npos && colon >= 3) {
        long channel = lround(leading_number(line.substr(colon - 2, 2)));
        if (channel >= 1 && channel <= 16) piece = static_cast<int>(channel);
      }
      if (f.pieces.count(piece) == 0)
        f.pieces[piece].push_back("1|1|000 @CH " + std::to_string(piece));
    }
    f.pieces[piece].push_back(line);
  }
  return f;
}

// The arrange form of texts made by slgc, all with a meter in their first track.
std::string merge(const std::vector<std::string>& texts) {
  int reference_format = 1;
  int reference_timebase = 0;
  std::vector<DissolvedFile> files;
  for (const std::string& text : texts) files.push_back(dissolve(text, 1));
  for (const DissolvedFile& f : files) {
    reference_format = std::max(reference_format, f.format);
    reference_timebase = std::max(reference_timebase, f.timebase);
  }
  int highest = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    files[i] = dissolve(texts[i], reference_timebase);
    if (!files[i].pieces.empty()) highest = std::max(highest, files[i].pieces.rbegin()->first);
  }
  std::string out = "%MIDIFILE ARRANGE FORM\r\n@MThd\r\n@FORMAT " +
                    std::to_string(reference_format) + "\r\n@TIMEBASE " +
                    std::to_string(reference_timebase) + "\r\n@END\r\n";
  for (int t = 1; t <= highest; ++t) {
    long offset = 0;
    bool open = false;
    for (size_t i = 0; i < files.size(); ++i) {
      if (i > 0) offset += files[i - 1].last_measure;
      auto piece = files[i].pieces.find(t);
      if (piece == files[i].pieces.end()) continue;
      if (!open) out += "@MTrk " + std::to_string(t) + "\r\n";
      open = true;
      for (std::string line : piece->second) {
        if (is_position_line(line)) {
          long m = lround(leading_number(line.substr(0, separator(line, 1))));
          if (m > 0) line = std::to_string(m + offset) + line.substr(separator(line, 1));
        }
        out += line + "\r\n";
      }
    }
    if (open) out += "@END\r\n\r\n";
  }
  return out;
}

// --- What a person expects -------------------------------------------------------------------

long tick_of(const std::string& record) {
  return atol(record.c_str());
}
std::string event_of(const std::string& record) {
  return record.substr(record.find(", ") + 2);
}
std::string at(long tick, const std::string& event) {
  return std::to_string(tick) + ", " + event;
}

// The first bar line at or after `end` in the meters of a file's first track (ticks scaled by
// `ratio`). A meter starts a measure where it stands; one whose beat is no whole number of ticks
// changes nothing. A file of no length still takes its first measure.
long next_bar_line(const MidicsvView& file, int timebase, long ratio, long end) {
  long start = 0, measure = 4L * timebase * ratio;
  auto records = file.tracks.find(1);
  if (records != file.tracks.end()) {
    for (const std::string& r : records->second) {
      std::string e = event_of(r);
      if (e.rfind("Time_signature, ", 0) != 0) continue;
      int n = 0, power = 0;
      sscanf(e.c_str(), "Time_signature, %d, %d", &n, &power);
      if (n < 1 || power > 20 || (4L * timebase) % (1L << power) != 0) continue;
      start = tick_of(r) * ratio;
      measure = n * ((4L * timebase * ratio) >> power);
    }
  }
  if (end == 0) return measure;
  if (end <= start) return start;
  return start + (end - start + measure - 1) / measure * measure;
}

std::string last_of(const MidicsvView& file, const char* kind, const std::string& otherwise) {
  std::string found = otherwise;
  auto records = file.tracks.find(1);
  if (records == file.tracks.end()) return found;
  for (const std::string& r : records->second) {
    if (event_of(r).rfind(kind, 0) == 0) found = event_of(r);
  }
  return found;
}

// Whether the first track opens with a tempo, or a meter whose beat is a whole number of ticks.
bool has_at_start(const MidicsvView& file, int timebase, const char* kind) {
  auto records = file.tracks.find(1);
  if (records == file.tracks.end()) return false;
  for (const std::string& r : records->second) {
    std::string e = event_of(r);
    if (tick_of(r) != 0 || e.rfind(kind, 0) != 0) continue;
    int n = 1, power = 0;
    sscanf(e.c_str(), "Time_signature, %d, %d", &n, &power);
    if (n >= 1 && power <= 20 && (4L * timebase) % (1L << power) == 0) return true;
  }
  return false;
}

// Output track of a record of a file: its own track, or for a format 0 file the channel of a
// channel event (midicsv counts channels from 0) and track 1 for everything else.
int output_track(int format, int track, const std::string& event) {
  if (format != 0) return track;
  size_t c = event.find("_c, ");
  if (c == std::string::npos) return 1;
  return atoi(event.c_str() + c + 4) + 1;
}

struct Input {
  std::string smf;
  int format;
  int timebase;
};

// Merges the files and checks the compiled result against what each file holds, shifted to
// where its first measure lands.
void expect_merge(const std::vector<Input>& inputs, const std::string& what) {
  ScratchDirectory dir;
  std::vector<std::string> texts;
  std::vector<MidicsvView> views(inputs.size());
  int reference_timebase = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string name = "f" + std::to_string(i) + ".mid";
    write_file(dir.file(name), inputs[i].smf);
    ProgramResult r = run_slgc({name}, dir);
    ASSERT_EQ(r.status, 0) << what << ": " << r.err;
    texts.push_back(read_file(dir.file("f" + std::to_string(i) + ".slg")));
    std::string error;
    ASSERT_TRUE(read_with_midicsv(dir.file(name), &views[i], &error)) << error;
    reference_timebase = std::max(reference_timebase, inputs[i].timebase);
  }
  write_file(dir.file("SMFMERGE.SLG"), merge(texts));
  ProgramResult r = run_slgc({"smfmerge.slg"}, dir);
  ASSERT_EQ(r.status, 0) << what << ": " << r.err << "\n" << read_file(dir.file("SMFMERGE.SLG"));
  MidicsvView merged;
  std::string error;
  ASSERT_TRUE(read_with_midicsv(dir.file("SMFMERGE.MID"), &merged, &error)) << error;

  // Each block holds its pieces in the order of the files, each piece in the order of its file.
  std::map<int, std::vector<std::string>> expected;
  std::map<int, long> ends;
  std::set<int> pieces;  // blocks of the arrange form: tracks, or channels of format 0 files
  long offset = 0;
  std::string meter = "Time_signature, 4, 2, 24, 8";
  std::string tempo = "Tempo, 500000";
  for (size_t i = 0; i < inputs.size(); ++i) {
    long ratio = reference_timebase / inputs[i].timebase;
    const MidicsvView& v = views[i];
    // A file without a meter or tempo of its own starts in 4/4 and 120 per minute, which shows
    // as an event only where the file before ended in others.
    bool own_meter = has_at_start(v, inputs[i].timebase, "Time_signature");
    bool own_tempo = has_at_start(v, inputs[i].timebase, "Tempo");
    if (!own_meter && meter != "Time_signature, 4, 2, 24, 8") {
      expected[1].push_back(at(offset, "Time_signature, 4, 2, 24, 8"));
    }
    if (!own_tempo && tempo != "Tempo, 500000") expected[1].push_back(at(offset, "Tempo, 500000"));
    meter = last_of(v, "Time_signature", own_meter ? meter : "Time_signature, 4, 2, 24, 8");
    tempo = last_of(v, "Tempo", own_tempo ? tempo : "Tempo, 500000");
    long end = 0;
    for (const auto& [track, records] : v.tracks) {
      for (const std::string& record : records) {
        std::string event = event_of(record);
        long tick = tick_of(record) * ratio + offset;
        int t = output_track(inputs[i].format, track, event);
        if (event == "Start_track") continue;
        pieces.insert(t);
        if (event == "End_track") {
          end = std::max(end, tick_of(record) * ratio);
          ends[t] = std::max(ends[t], tick);  // of a format 0 file in track 1 with its metas
          continue;
        }
        expected[t].push_back(at(tick, event));
      }
    }
    offset += next_bar_line(v, inputs[i].timebase, ratio, end);
  }

  std::map<int, std::vector<std::string>> actual;
  std::map<int, long> actual_ends;
  for (const auto& [track, records] : merged.tracks) {
    for (const std::string& record : records) {
      std::string event = event_of(record);
      if (event == "Start_track") continue;
      if (event == "End_track") {
        actual_ends[track] = tick_of(record);
      } else {
        actual[track].push_back(record);
      }
    }
  }
  // The tracks of the merged file in order, named by the blocks they came from.
  std::vector<int> blocks(pieces.begin(), pieces.end());
  ASSERT_EQ(merged.tracks.size(), blocks.size()) << what;
  for (size_t k = 0; k < blocks.size(); ++k) {
    int out = static_cast<int>(k) + 1;
    std::string difference = first_difference(expected[blocks[k]], actual[out]);
    EXPECT_TRUE(difference.empty()) << what << ": track " << out << ": " << difference;
    long last_event = 0;
    for (const std::string& line : expected[blocks[k]]) {
      last_event = std::max(last_event, tick_of(line));
    }
    EXPECT_EQ(actual_ends[out], std::max(ends[blocks[k]], last_event))
        << what << ": end of track " << out;
  }
}

// --- Files made by hand ----------------------------------------------------------------------

// Two files compiled to SLG text by slgc in `dir` and merged as the merge does; empty when slgc
// refused one.
std::string compile_and_merge(const ScratchDirectory& dir, const Input& first,
                              const Input& second) {
  write_file(dir.file("a.mid"), first.smf);
  write_file(dir.file("b.mid"), second.smf);
  if (run_slgc({"a.mid"}, dir).status != 0) return {};
  if (run_slgc({"b.mid"}, dir).status != 0) return {};
  return merge({read_file(dir.file("a.slg")), read_file(dir.file("b.slg"))});
}

TEST(ArrangeForm, SecondFileFollowsTheFirstAtTheBarLineAfterItsEnd) {
  if (find_program("midicsv").empty()) GTEST_SKIP() << "midicsv is not installed";
  // File 1: 3/4 at 100 per minute; its notes end in measure 3, beat 2 (tick 3360).
  std::string a1 = bytes({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03,
                          0x09, 0x27, 0xC0, 0x00, 0xFF, 0x2F, 0x00});
  std::string a2 = bytes({0x00, 0x90, 0x3C, 0x64, 0x9A, 0x20, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
  // File 2: 6/8 of its own; a note on its first beat and one in its second measure.
  std::string b1 = bytes({0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00});
  std::string b2 = bytes({0x00, 0x91, 0x40, 0x50, 0x81, 0x70, 0x40, 0x00, 0x89, 0x30, 0x43, 0x50,
                          0x10, 0x43, 0x00, 0x00, 0xFF, 0x2F, 0x00});
  Input first{smf_file(1, 480, {a1, a2}), 1, 480};
  Input second{smf_file(1, 480, {b1, b2}), 1, 480};
  expect_merge({first, second}, "hand-made pair");
  // And the ticks spelt out: file 2 starts at measure 4 of file 1, tick 3 * 1440 = 4320.
  ScratchDirectory dir;
  std::string text = compile_and_merge(dir, first, second);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("\r\n4|1|000 @BEAT 6/8\r\n"), std::string::npos) << text;
  write_file(dir.file("m.slg"), text);
  ASSERT_EQ(run_slgc({"m.slg"}, dir).status, 0);
  ProgramResult csv = run_program({"midicsv", "m.mid"}, dir.path());
  EXPECT_NE(csv.out.find("1, 4320, Time_signature, 6, 3, 24, 8\n"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("1, 4320, Tempo, 500000\n"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("2, 4320, Note_on_c, 1, 64, 80\n"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("2, 5760, Note_on_c, 1, 67, 80\n"), std::string::npos) << csv.out;
}

TEST(ArrangeForm, AFormat0FileIsSplitByChannelBehindChannelLines) {
  if (find_program("midicsv").empty()) GTEST_SKIP() << "midicsv is not installed";
  // File 1: format 1 in 3/4, ending at measure 2, beat 2 (1920). File 2: format 0 in 6/8 with a
  // note on channel 1 and one on channel 10 on its first beat.
  std::string a1 = bytes({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00});
  std::string a2 = bytes({0x00, 0x90, 0x3C, 0x64, 0x8F, 0x00, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
  std::string b0 = bytes({0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08, 0x00, 0x90,
                          0x40, 0x50, 0x00, 0x99, 0x24, 0x64, 0x83, 0x60, 0x80, 0x40,
                          0x00, 0x00, 0x89, 0x24, 0x00, 0x00, 0xFF, 0x2F, 0x00});
  Input first{smf_file(1, 480, {a1, a2}), 1, 480};
  Input second{smf_file(0, 480, {b0}), 0, 480};
  expect_merge({first, second}, "format 1 then format 0");
  ScratchDirectory dir;
  std::string text = compile_and_merge(dir, first, second);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("@MTrk 10\r\n3|1|000 @CH 10\r\n3|1|000 10:NOTE C2"), std::string::npos)
      << text;
  write_file(dir.file("m.slg"), text);
  ASSERT_EQ(run_slgc({"m.slg"}, dir).status, 0);
  ProgramResult csv = run_program({"midicsv", "m.mid"}, dir.path());
  // Blocks 1, 2 and 10 become tracks 1, 2 and 3; file 2 starts at measure 3, tick 2880.
  EXPECT_NE(csv.out.find("0, 0, Header, 1, 3, 480\n"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("1, 2880, Time_signature, 6, 3, 24, 8\n"), std::string::npos);
  EXPECT_NE(csv.out.find("1, 2880, Note_on_c, 0, 64, 80\n"), std::string::npos);
  EXPECT_NE(csv.out.find("3, 2880, Note_on_c, 9, 36, 100\n"), std::string::npos);
  EXPECT_NE(csv.out.find("3, 3360, Note_off_c, 9, 36, 0\n"), std::string::npos);
}

TEST(ArrangeForm, RandomPairsOfEveryKindMergeAsExpected) {
  if (find_program("midicsv").empty()) GTEST_SKIP() << "midicsv is not installed";
  // Same timebase; timebases merged by whole ratios (ticks rescaled by the merge); a format 0
  // second file split by channel. Timebases stay below 500 so that no tick field is wider than
  // what the merge rescales, and at 96 or more so that every generated meter has whole beats at
  // both timebases (see "Limits" in docs/slg-format.md).
  struct Shape {
    int format1, timebase1, format2, timebase2;
  } shapes[] = {{1, 480, 1, 480}, {1, 96, 1, 480},  {1, 480, 0, 96},
                {2, 192, 1, 192}, {0, 240, 0, 240}, {1, 96, 2, 192}};
  for (const Shape& s : shapes) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      Input one{random_smf(seed * 7 + 1, s.format1, s.timebase1), s.format1, s.timebase1};
      Input two{random_smf(seed * 7 + 2, s.format2, s.timebase2), s.format2, s.timebase2};
      Input three{random_smf(seed * 7 + 3, 1, s.timebase1), 1, s.timebase1};
      expect_merge({one, two, three},
                   "shape " + std::to_string(s.format1) + "/" + std::to_string(s.timebase1) +
                       " + " + std::to_string(s.format2) + "/" + std::to_string(s.timebase2) +
                       " seed " + std::to_string(seed));
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace slg_testing
