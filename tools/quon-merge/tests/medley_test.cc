// quon-merge's options for medleys (seams, gaps, song ends, markers, format 0, the plan for
// scripts), driven as a user would; the merged SMFs are judged event by event by midicsv.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "quon_merge_test_support.h"

namespace quon {
namespace {

using namespace merge_test;

// The bytes in hex, two digits each, in upper case or (as Python writes them) lower case.
std::string hex_of(const std::string& bytes, const char* form = "%02X") {
  std::string hex;
  char digits[3];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, form, c);
    hex += digits;
  }
  return hex;
}
std::string hex_lower(const std::string& bytes) {
  return hex_of(bytes, "%02x");
}

// An event as midicsv writes it, "time Type, values", at `time` (the kinds these tests make).
std::string csv_line(long time, const Event& e) {
  const std::vector<uint8_t>& b = e.bytes;
  const std::string at = std::to_string(time) + " ";
  auto n = [&](size_t i) { return std::to_string(b[i]); };
  const std::string channel = std::to_string(b[0] & 0x0F);
  switch (b[0] & 0xF0) {
    case 0x80:
      return at + "Note_off_c, " + channel + ", " + n(1) + ", " + n(2);
    case 0x90:
      return at + "Note_on_c, " + channel + ", " + n(1) + ", " + n(2);
    case 0xB0:
      return at + "Control_c, " + channel + ", " + n(1) + ", " + n(2);
    case 0xC0:
      return at + "Program_c, " + channel + ", " + n(1);
    case 0xE0:
      return at + "Pitch_bend_c, " + channel + ", " + std::to_string(b[1] + 128 * b[2]);
    default:
      break;
  }
  if (b[1] == 0x58) return at + "Time_signature, " + n(3) + ", " + n(4) + ", " + n(5) + ", " + n(6);
  if (b[1] == 0x51) return at + "Tempo, " + std::to_string(b[3] << 16 | b[4] << 8 | b[5]);
  return at + "?";
}
std::string csv_line(const CsvEvent& e) {
  return std::to_string(e.time) + " " + e.type + "," + e.values;
}
std::vector<std::string> csv_lines(const std::vector<CsvEvent>& events) {
  std::vector<std::string> lines;
  for (const CsvEvent& e : events) lines.push_back(csv_line(e));
  return lines;
}
// The events of one track of the merged file at one tick, in their order.
std::vector<std::string> at_tick(const std::vector<CsvEvent>& events, int track, long time) {
  std::vector<std::string> lines;
  for (const CsvEvent& e : events) {
    if (e.track == track && e.time == time) lines.push_back(csv_line(e));
  }
  return lines;
}
// The ticks of the tracks' ends.
std::vector<long> track_ends(const std::string& smf_path) {
  FILE* csv = popen(("midicsv '" + smf_path + "' 2>/dev/null").c_str(), "r");
  std::vector<long> ends;
  char line[4096];
  while (csv != nullptr && std::fgets(line, sizeof line, csv) != nullptr) {
    int track = 0;
    long time = 0;
    char type[32];
    if (std::sscanf(line, "%d, %ld, %31[A-Za-z_]", &track, &time, type) == 3 &&
        std::string(type) == "End_track") {
      ends.push_back(time);
    }
  }
  if (csv != nullptr) pclose(csv);
  return ends;
}

class Medley : public QuonMerge {
 protected:
  // Three songs that hold what the options look at: a meter of their own, a pedal and a note left
  // down, a bend left bent, a late end of track, a format 0 file, timebases rescaled by 5 and 1.25.
  void write_three_songs() {
    write("waltz.mid", smf(1, 480,
                           {{text_event(0, 3, "Waltz"), meter(0, 3, 2), tempo(0, 600000)},
                            {program(0, 1, 0), control(0, 1, 64, 127), note_on(0, 1, 60),
                             note_off(480, 1, 60), note_on(480, 1, 64), note_off(960, 1, 64),
                             note_on(960, 1, 67), bend(1000, 1, 2048)}},
                           7300));
    write("zero.mid", smf(0, 96,
                          {{meter(0, 4, 2), tempo(0, 500000), note_on(0, 1, 48), note_on(0, 2, 50),
                            note_on(0, 10, 36), note_off(24, 10, 36), bend(48, 2, -4000),
                            note_off(96, 1, 48), note_off(96, 2, 50)}},
                          768));
    write("odd.mid", smf(1, 384,
                         {{tempo(0, 666667)},
                          {note_on(0, 3, 70), note_off(100, 3, 70), control(100, 3, 1, 90)}},
                         500));
  }

  // A song that leaves the sustain pedal down on channel 1, a note sounding on channel 2 with its
  // bend and modulation up; then a song that strikes that very key on channel 2 where it begins.
  void write_a_seam() {
    write("held.mid", smf(1, 480,
                          {{meter(0, 4, 2), tempo(0, 500000)},
                           {control(0, 1, 64, 127), note_on(0, 1, 60), note_off(480, 1, 60),
                            note_on(960, 2, 67), bend(1000, 2, 3000), control(1000, 2, 1, 90)}},
                          1920));
    write("next.mid",
          smf(1, 480,
              {{meter(0, 3, 2), tempo(0, 600000)},
               {note_on(0, 2, 67), note_on(0, 3, 50), note_off(480, 2, 67), note_off(480, 3, 50)}},
              1440));
  }
};

TEST_F(Medley, WithoutOptionsTheMergeWritesTheBytesItAlwaysWrote) {
  // The merged SMF and text of these songs as quon-merge wrote them before it had the options.
  const std::string smf_hex =
      "4D546864000000060001000301E04D54726B0000003E00FF030557616C747A00FF58040302180800FF510309"
      "27C0C340FF58040402180800FF510307A1200090306483608030409A20FF51030A2C2B8471FF2F004D54726B"
      "0000004200C00000B0407F00903C648360803C400090406483608040400090436428E00050BB589132648170"
      "E1602081708132409A209246647D82464000B2015A8374FF2F004D54726B0000000DC3409924647889244000"
      "FF2F00";
  const std::vector<std::string> text_lines = {"%MIDIFILE ARRANGE FORM",
                                               "@MThd",
                                               "@FORMAT 1",
                                               "@TIMEBASE 480",
                                               "@END",
                                               "@MTrk 1",
                                               "1|1|000 @NAME \"Waltz\"",
                                               "1|1|000 @BEAT 3/4",
                                               "1|1|000 @TEMPO 100",
                                               "6|1|100 @EOT",
                                               "7|1|000 @CH 1",
                                               "7|1|000 @BEAT 4/4",
                                               "7|1|000 @TEMPO 120",
                                               "7|1|000 01:NOTE C3   100   1|000 OFF 64",
                                               "8|5|000 @EOT",
                                               "9|1|000 @BEAT 4/4 default",
                                               "9|1|000 @TEMPO 90",
                                               "9|2|145 @EOT",
                                               "@END",
                                               "",
                                               "@MTrk 2",
                                               "1|1|000 01:PROG 0",
                                               "1|1|000 01:CC 64 127",
                                               "1|1|000 01:NOTE C4   100   1|000 OFF 64",
                                               "1|2|000 01:NOTE E4   100   1|000 OFF 64",
                                               "1|3|000 01:ON G4 100",
                                               "1|3|040 01:BEND 2048",
                                               "6|1|100 @EOT",
                                               "7|1|000 @CH 2",
                                               "7|1|000 02:NOTE D3   100   1|000 OFF 64",
                                               "7|1|240 02:BEND -4000",
                                               "9|1|000 03:NOTE A#4  100   0|125 OFF 64",
                                               "9|1|125 03:CC 1 90",
                                               "9|2|145 @EOT",
                                               "@END",
                                               "",
                                               "@MTrk 10",
                                               "7|1|000 @CH 10",
                                               "7|1|000 10:NOTE C2   100   0|120 OFF 64",
                                               "@END",
                                               ""};
  std::string text;
  for (const std::string& line : text_lines) text += line + "\r\n";
  write_three_songs();
  Result result = run("waltz.mid zero.mid odd.mid --keep-text -o golden.mid");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(hex_of(read_file(path("golden.mid"))), smf_hex);
  EXPECT_EQ(read_file(path("golden.slg")), text);
}

TEST_F(Medley, TheDefaultsGivenByNameChangeNoByte) {
  write_three_songs();
  Result plain = run("waltz.mid zero.mid odd.mid --keep-text -o plain.mid");
  ASSERT_EQ(plain.status, 0) << plain.err;
  Result named =
      run("waltz.mid zero.mid odd.mid --keep-text -o named.mid --seams none --end bar --gap=0 "
          "--format 1");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(read_file(path("named.mid")), read_file(path("plain.mid")));
  EXPECT_EQ(read_file(path("named.slg")), read_file(path("plain.slg")));
}

TEST_F(Medley, ACleanSeamReleasesTheSoundingNoteAndPedalBeforeTheNextSong) {
  write_a_seam();
  const std::vector<std::string> resets = {
      "Control_c, 64, 0",   "Control_c, 66, 0", "Control_c, 67, 0", "Control_c, 123, 0",
      "Pitch_bend_c, 8192", "Control_c, 1, 0",  "Control_c, 121, 0"};
  // At the seam, in the first track: the sounding note's release, then on channel 1 and 2 (the
  // channels the songs so far used) the pedals, all notes off, the bend, the modulation and the
  // reset, each channel in turn.
  std::vector<std::string> seam = {"1920 Note_off_c, 1, 67, 64"};
  for (int channel : {0, 1}) {
    for (const std::string& reset : resets) {
      const size_t comma = reset.find(',');
      seam.push_back("1920 " + reset.substr(0, comma) + ", " + std::to_string(channel) +
                     reset.substr(comma));
    }
  }
  const std::vector<std::string> next_song = {"1920 Time_signature, 3, 2, 24, 8",
                                              "1920 Tempo, 600000"};
  Result plain = run("held.mid next.mid -o plain.mid");
  ASSERT_EQ(plain.status, 0) << plain.err;
  int division = 0;
  std::vector<CsvEvent> as_they_are = csv_of(path("plain.mid"), division);
  EXPECT_EQ(at_tick(as_they_are, 1, 1920), next_song);

  Result clean = run("held.mid next.mid --seams clean -o clean.mid");
  ASSERT_EQ(clean.status, 0) << clean.err;
  std::vector<CsvEvent> cleaned = csv_of(path("clean.mid"), division);
  std::vector<std::string> expected = seam;
  expected.insert(expected.end(), next_song.begin(), next_song.end());
  EXPECT_EQ(at_tick(cleaned, 1, 1920), expected);
  // Nothing else changed: the songs' own events are all there, where they were.
  std::vector<CsvEvent> own;
  for (const CsvEvent& e : cleaned) {
    if (!(e.track == 1 && e.time == 1920 && (e.type.ends_with("_c")))) own.push_back(e);
  }
  EXPECT_EQ(own, as_they_are);

  // In one track the seam comes before every event of the next song: the release before the
  // next song strikes the key again.
  Result one = run("held.mid next.mid --seams clean --format 0 -o one.mid");
  ASSERT_EQ(one.status, 0) << one.err;
  expected.push_back("1920 Note_on_c, 1, 67, 100");
  expected.push_back("1920 Note_on_c, 2, 50, 100");
  EXPECT_EQ(at_tick(csv_of(path("one.mid"), division), 1, 1920), expected);
}

TEST_F(Medley, AGapIsCountedInBarsOfTheMeterTheSongBeforeEndsIn) {
  // 3/4 for two bars and a little (to tick 3000: bar 3), then a song in 4/4 and another.
  write(
      "waltz.mid",
      smf(1, 480, {{meter(0, 3, 2), tempo(0, 600000)}, {note_on(0, 1, 60), note_off(2900, 1, 60)}},
          3000));
  write("march.mid",
        smf(1, 480, {{meter(0, 4, 2), tempo(0, 500000)}, {note_on(0, 1, 72), note_off(480, 1, 72)}},
            1920));
  write("coda.mid",
        smf(1, 480, {{meter(0, 2, 2)}, {note_on(0, 1, 48), note_off(240, 1, 48)}}, 960));
  struct Case {
    std::string options;
    long march;  // where the second song starts
    long coda;
  } cases[] = {
      {"", 3 * 1440, 3 * 1440 + 1920},
      {"--gap 2", 5 * 1440, 5 * 1440 + 3 * 1920},
      {"--gap 1 --end exact", 3000 + 1440, 3000 + 1440 + 1920 + 1920},
      {"--gap=1 --end last-note", 4 * 1440, 4 * 1440 + 2 * 1920},
  };
  for (const Case& c : cases) {
    Result result = run("waltz.mid march.mid coda.mid --replace " + c.options);
    ASSERT_EQ(result.status, 0) << c.options << ": " << result.err;
    int division = 0;
    std::vector<CsvEvent> events = csv_of(path("SMFmerge.MID"), division);
    EXPECT_EQ(of_type(events, "Time_signature"),
              (std::vector<std::string>{"0: 3, 2, 24, 8", std::to_string(c.march) + ": 4, 2, 24, 8",
                                        std::to_string(c.coda) + ": 2, 2, 24, 8"}))
        << c.options;
    EXPECT_EQ(by_channel(events)[1],
              (std::vector<std::string>{"0 Note_on_c, 60, 100", "2900 Note_off_c, 60, 64",
                                        std::to_string(c.march) + " Note_on_c, 72, 100",
                                        std::to_string(c.march + 480) + " Note_off_c, 72, 64",
                                        std::to_string(c.coda) + " Note_on_c, 48, 100",
                                        std::to_string(c.coda + 240) + " Note_off_c, 48, 64"}))
        << c.options;
  }
}

TEST_F(Medley, ALateEndOfTrackUnderEachRuleForTheEnd) {
  // Notes to tick 700, the pedal lifted at 3000, the end of track at 9900 (in bar 6 of 4/4),
  // in a third track too; then a short song of two tracks.
  write("late.mid", smf(1, 480,
                        {{meter(0, 4, 2), tempo(0, 500000)},
                         {control(0, 1, 64, 127), note_on(0, 1, 60), note_off(700, 1, 60),
                          control(1000, 1, 7, 90), control(3000, 1, 64, 0)},
                         {program(0, 2, 5)}},
                        9900));
  write("short.mid",
        smf(1, 480, {{meter(0, 4, 2)}, {note_on(0, 1, 62), note_off(240, 1, 62)}}, 480));
  struct Case {
    std::string end;
    long next;   // where the short song starts
    long pedal;  // where the late song lifts its pedal
  } cases[] = {
      {"bar", 6 * 1920, 3000},
      // The pedal comes after the bar where the next song begins: it is lifted there, before
      // the next song's events, and the late end adds no silence.
      {"last-note", 1920, 1920},
      {"exact", 9900, 3000},
  };
  for (const Case& c : cases) {
    Result result = run("late.mid short.mid --replace --end " + c.end);
    ASSERT_EQ(result.status, 0) << c.end << ": " << result.err;
    int division = 0;
    std::vector<CsvEvent> events = csv_of(path("SMFmerge.MID"), division);
    EXPECT_EQ(by_channel(events)[1],
              (std::vector<std::string>{"0 Control_c, 64, 127", "0 Note_on_c, 60, 100",
                                        "700 Note_off_c, 60, 64", "1000 Control_c, 7, 90",
                                        std::to_string(c.pedal) + " Control_c, 64, 0",
                                        std::to_string(c.next) + " Note_on_c, 62, 100",
                                        std::to_string(c.next + 240) + " Note_off_c, 62, 64"}))
        << c.end;
    EXPECT_EQ(by_channel(events)[2], (std::vector<std::string>{"0 Program_c, 5"})) << c.end;
    // The merged file ends with the short song, whose own end is at 480.
    std::vector<long> ends = track_ends(path("SMFmerge.MID"));
    EXPECT_EQ(*std::max_element(ends.begin(), ends.end()), c.next + 480) << c.end;
    if (c.end == "last-note") {
      EXPECT_EQ(ends, (std::vector<long>{c.next + 480, c.next + 480, c.next}));
    }
  }
}

TEST_F(Medley, ThePlanCountsTheBarsOfTheFileTheMergeMakes) {
  // Notes in the first bar and an end of track in bar 6: the last song's silence is the file's.
  write("late.mid", smf(1, 480,
                        {{meter(0, 4, 2), tempo(0, 500000)},
                         {note_on(0, 1, 60), note_off(700, 1, 60), control(3000, 1, 64, 0)}},
                        9900));
  write("short.mid",
        smf(1, 480, {{meter(0, 3, 2)}, {note_on(0, 1, 62), note_off(240, 1, 62)}}, 1440));
  // The bars of an SMF, as slgc writes them: the measure of its last end of track.
  auto bars_of = [&](const std::string& smf) {
    Result text = run_command("'" + home + "/slgc' -o - " + smf);
    EXPECT_EQ(text.status, 0) << text.err;
    long bars = 0;
    for (size_t at = text.out.find("@EOT"); at != std::string::npos;
         at = text.out.find("@EOT", at + 1)) {
      const size_t line = text.out.rfind('\n', at) + 1;
      bars = std::max(bars, std::stol(text.out.substr(line, at - line)));
    }
    return bars;
  };
  for (const std::string options :
       {"--end bar", "--end last-note", "--end exact", "--end last-note --gap 2",
        "--end exact --format 0", "--end last-note --format 0 --seams clean"}) {
    const std::string files = " late.mid short.mid late.mid";
    Result merged = run(options + files + " -o medley.mid --replace");
    ASSERT_EQ(merged.status, 0) << options << ": " << merged.err;
    const long bars = bars_of("medley.mid");
    Result plan = run(options + files + " --plan");
    ASSERT_EQ(plan.status, 0) << options << ": " << plan.err;
    EXPECT_NE(plan.out.find("timebase 480, " + std::to_string(bars) + " bars\n"), std::string::npos)
        << options << ": " << plan.out;
    // The last song takes the bars to the file's end.
    long start = 0, taken = 0;
    const std::string last = plan.out.substr(plan.out.rfind("\n3 late.mid"));
    ASSERT_EQ(std::sscanf(last.c_str(),
                          "\n3 late.mid: SMF, format 1, timebase 480, starts at bar "
                          "%ld tick %*d, %*s at %*d, %ld bars",
                          &start, &taken),
              2)
        << last;
    EXPECT_EQ(start + taken - 1, bars) << options << ": " << plan.out;
    Result json = run(options + files + " --plan=json");
    ASSERT_EQ(json.status, 0) << options << ": " << json.err;
    EXPECT_NE(json.out.find("\"bars\": " + std::to_string(bars) + ",\n"), std::string::npos)
        << options << ": " << json.out;
  }
}

TEST_F(Medley, OneTrackOfThreeSongsOfSixteenChannelsKeepsEveryEventInOrder) {
  // Two songs of a track per channel (the second at another timebase) around one of format 0
  // whose events of a tick come in no order of channels.
  auto by_tracks = [](int division, int key) {
    std::vector<Track> tracks = {{meter(0, 4, 2), tempo(0, 500000)}};
    for (int channel = 1; channel <= 16; ++channel) {
      const auto quarter = static_cast<uint32_t>(division);
      tracks.push_back({program(0, channel, channel), control(0, channel, 7, 100 - channel),
                        note_on(0, channel, key + channel),
                        note_off(quarter, channel, key + channel),
                        note_on(quarter, channel, key + channel + 1),
                        note_off(2 * quarter, channel, key + channel + 1)});
    }
    return tracks;
  };
  Track single = {meter(0, 3, 2), tempo(0, 600000)};
  for (int channel = 16; channel >= 1; --channel)
    single.push_back(note_on(0, channel, 30 + channel));
  for (int channel = 1; channel <= 16; ++channel) {
    single.push_back(control(100, (channel * 7) % 16 + 1, 10, channel));
  }
  for (int channel = 1; channel <= 16; ++channel)
    single.push_back(note_off(480, channel, 30 + channel));
  const std::vector<Track> first = by_tracks(480, 40);
  const std::vector<Track> third = by_tracks(240, 60);
  write("first.mid", smf(1, 480, first, 1920));
  write("middle.mid", smf(0, 480, {single}, 1440));
  write("third.mid", smf(1, 240, third, 960));
  Result result = run("first.mid middle.mid third.mid --format 0");
  ASSERT_EQ(result.status, 0) << result.err;

  // Song after song; in each, the events of a tick track after track, each track in its order.
  std::vector<std::string> expected;
  auto add_song = [&](const std::vector<Track>& tracks, long start, long scale) {
    std::vector<std::pair<long, const Event*>> events;
    for (const Track& track : tracks) {
      for (const Event& e : track) events.emplace_back(start + e.tick * scale, &e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [time, e] : events) expected.push_back(csv_line(time, *e));
  };
  add_song(first, 0, 1);
  add_song({single}, 1920, 1);
  add_song(third, 1920 + 1440, 2);
  int division = 0;
  std::vector<CsvEvent> events = csv_of(path("SMFmerge.MID"), division);
  EXPECT_EQ(division, 480);
  EXPECT_EQ(csv_lines(events), expected);
  EXPECT_TRUE(
      std::all_of(events.begin(), events.end(), [](const CsvEvent& e) { return e.track == 1; }));
  EXPECT_EQ(track_ends(path("SMFmerge.MID")), (std::vector<long>{1920 + 1440 + 1920}));
  Result plan = run("first.mid middle.mid third.mid --format 0 --plan");
  EXPECT_EQ(plan.out.substr(0, plan.out.find('\n')), "merged: format 0, timebase 480, 3 bars");
}

TEST_F(Medley, MarkersNameEachSongWhereItStarts) {
  write("intro.mid", smf(1, 480,
                         {{text_event(0, 3, "Intro"), meter(0, 4, 2)},
                          {text_event(0, 3, "Piano"), note_on(0, 1, 60), note_off(480, 1, 60)}},
                         1920));
  write("a:b@c.mid",
        smf(1, 480, {{meter(0, 4, 2)}, {note_on(0, 1, 62), note_off(480, 1, 62)}}, 1920));
  write("solo.mid",
        smf(0, 480, {{text_event(0, 3, "Solo"), note_on(0, 5, 64), note_off(480, 5, 64)}}, 960));
  Result result = run("intro.mid a:b@c.mid solo.mid --markers");
  ASSERT_EQ(result.status, 0) << result.err;
  int division = 0;
  std::vector<CsvEvent> events = csv_of(path("SMFmerge.MID"), division);
  std::vector<std::string> markers;
  for (const CsvEvent& e : events) {
    if (e.type == "Marker_t") markers.push_back(std::to_string(e.track) + " " + csv_line(e));
  }
  // In the first track, each before the song's own events of its tick.
  EXPECT_EQ(markers,
            (std::vector<std::string>{"1 0 Marker_t, \"Intro\"", "1 1920 Marker_t, \"a:b@c.mid\"",
                                      "1 3840 Marker_t, \"Solo\""}));
  EXPECT_EQ(at_tick(events, 1, 3840).front(), "3840 Marker_t, \"Solo\"");
  EXPECT_EQ(at_tick(events, 1, 0)[1], "0 Title_t, \"Intro\"");
  // One song alone gets its marker too.
  Result alone = run("intro.mid --markers -o alone.mid");
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(of_type(csv_of(path("alone.mid"), division), "Marker_t"),
            (std::vector<std::string>{"0: \"Intro\""}));
}

TEST_F(Medley, ThePlanOfARunThatRescalesIsOneJsonObject) {
  // A name with a line break and a byte that is no UTF-8, whose JSON must stay valid.
  const std::string odd_name = "odd\nname\xE9.mid";
  write("small.mid", smf(1, 96,
                         {{meter(0, 3, 2), tempo(0, 600000)},
                          {note_on(0, 1, 60), note_off(96, 1, 60), note_on(100, 2, 64)}},
                         300));
  write(odd_name,
        smf(1, 384, {{tempo(0, 666667)}, {note_on(0, 3, 70), note_off(100, 3, 70)}}, 500));
  // Bytes after the last track, which slgc passes over with a warning.
  write("large.mid", song(480, 72, 1920) + "XFIL" + std::string("\0\0\0\2ab", 6));
  write("plan.py",
        "import json, sys\n"
        "plan = json.load(open(sys.argv[1]))\n"
        "print(plan['format'], plan['timebase'], plan['bars'], plan['options']['end'])\n"
        "for i in plan['inputs']:\n"
        "    print(i['position'], i['name'].encode('utf-8', 'surrogateescape').hex(), i['kind'],\n"
        "          i['timebase'], i['rescale'], i['start_bar'], i['start_tick'], i['meter'],\n"
        "          i['tempo'], i['bars'], i['title'] == i['name'], '|'.join(i['warnings']))\n");
  const std::string files = "small.mid 'odd\nname\xE9.mid' large.mid";
  // small.mid ends inside its bar 2 (at tick 1500), where the next file's bars begin: its bar 3.
  Result plan = run("--plan=json --end exact " + files);
  ASSERT_EQ(plan.status, 0) << plan.err;
  write("plan.json", plan.out);
  Result parsed = run_command("python3 plan.py plan.json");
  ASSERT_EQ(parsed.status, 0) << parsed.err << plan.out;
  EXPECT_EQ(parsed.out,
            "1 480 4 exact\n"
            "1 " +
                hex_lower("small.mid") +
                " SMF 96 5 1 0 3/4 100 2 True "
                "1 note is still sounding at its end\n"
                "2 " +
                hex_lower(odd_name) +
                " SMF 384 1.25 3 1500 4/4 90 1 True "
                "its ticks are rescaled by 1.25 to timebase 480 and rounded to whole ticks\n"
                "3 " +
                hex_lower("large.mid") + " SMF 480 1 4 2125 4/4 120 1 True " +
                "slgc: large.mid: warning: ignored 10 bytes after the last track\n");
  EXPECT_FALSE(fs::exists(path("SMFmerge.MID")));

  // The merge itself puts each file where the plan said.
  Result merged = run("--end exact " + files);
  ASSERT_EQ(merged.status, 0) << merged.err;
  int division = 0;
  std::map<int, std::vector<std::string>> channels =
      by_channel(csv_of(path("SMFmerge.MID"), division));
  EXPECT_EQ(channels[3].front(), "1500 Note_on_c, 70, 100");
  EXPECT_EQ(channels[1][2], "2125 Control_c, 7, 100");
}

TEST_F(Medley, WrongOptionsStopBeforeAnythingIsDone) {
  write("a.mid", song(480, 60, 1920));
  write("b.mid", song(480, 62, 1920));
  struct Case {
    std::string options;
    std::string message;
  } cases[] = {
      {"--seams tidy", "--seams takes clean or none, not \"tidy\""},
      {"--seams", "--seams needs a value"},
      {"--gap -1", "--gap takes a whole number of bars, 0 to 9999, not \"-1\""},
      {"--gap 10000", "--gap takes a whole number of bars"},
      {"--gap=", "--gap takes a whole number of bars"},
      {"--end bars", "--end takes bar, last-note or exact, not \"bars\""},
      {"--format 2", "--format takes 0 or 1, not \"2\""},
      {"--plan=xml", "--plan takes =json (or =text), not \"xml\""},
  };
  auto before = snapshot();
  for (const Case& c : cases) {
    Result result = run("a.mid b.mid " + c.options);
    EXPECT_EQ(result.status, 2) << c.options;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.options << ": " << result.err;
    EXPECT_EQ(snapshot(), before) << c.options;
  }
  const std::string help = run("--help").out;
  for (const char* option : {"--seams clean|none", "--gap BARS", "--end bar|last-note|exact",
                             "--markers", "--format 0|1", "--plan[=json]"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace quon
