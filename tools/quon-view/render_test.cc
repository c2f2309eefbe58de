// quon-view --render: the song through the same player command that plays it, into a WAV file
// (there is no sound card in CI). It must sound, and last as long as the song.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "libs/slg/tests/test_support.h"
#include "tests/support/environment_guard.h"
#include "tests/support/unprivileged_run.h"
#include "tools/quon-view/player.h"
#include "tools/quon-view/song_map.h"
#include "tools/quon-view/test_songs.h"

namespace quon {

namespace {

struct Wave {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved
  // Each sample belongs to one channel: 88200 samples in 2 channels at 44100 are 44100 frames, one
  // second. A Wave that was not filled gives 0 rather than a division by zero.
  double seconds() const {
    return channels * rate > 0 ? double(samples.size()) / channels / rate : 0;
  }
};

// Reads a number stored lowest byte first, from its highest byte down: 44 AC 00 00 becomes 0xAC,
// then 0xAC44, which is 44100. The cast to uint8_t keeps a byte above 0x7F from spreading its sign
// over the value.
uint32_t little(const std::string& data, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
  return value;
}

// A 16-bit PCM WAV file; false for anything else.
bool read_wave(const std::string& data, Wave& wave) {
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0)
    return false;
  int bits = 0;
  // Walks the chunks, each a four-letter name, a size and a body, and passes over names it does
  // not know. The condition keeps the eight header bytes, and so `body`, within the data.
  for (size_t at = 12; at + 8 <= data.size();) {
    std::string id = data.substr(at, 4);
    size_t size = little(data, at + 4, 4);
    size_t body = at + 8;
    if (id == "fmt " && body + 16 <= data.size()) {
      if (little(data, body, 2) != 1) return false;  // PCM
      wave.channels = static_cast<int>(little(data, body + 2, 2));
      wave.rate = static_cast<int>(little(data, body + 4, 4));
      bits = static_cast<int>(little(data, body + 14, 2));
    } else if (id == "data") {
      // `bits` is still 0 when no fmt chunk came before, so such a file is refused here too.
      if (bits != 16) return false;
      // A size that claims more than the file holds is cut to what is there, so the copy below
      // stays within the data.
      size = std::min(size, data.size() - body);
      wave.samples.resize(size / 2);
      std::memcpy(wave.samples.data(), data.data() + body, wave.samples.size() * 2);
      return true;
    }
    // Chunks start at even offsets, so an odd size is followed by a padding byte: a body of 5
    // bytes at 20 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  return false;
}

int peak(const Wave& wave) {
  int most = 0;
  for (int16_t s : wave.samples) most = std::max(most, std::abs(static_cast<int>(s)));
  return most;
}

// Seconds to the last sample that is not silence: a player may add silence after the song
// (fluidsynth renders until every voice has died away, and then a little more).
double sounding_seconds(const Wave& wave, int silence) {
  size_t last = 0;
  for (size_t i = 0; i < wave.samples.size(); ++i) {
    if (std::abs(static_cast<int>(wave.samples[i])) > silence) last = i;
  }
  // `last / channels` is the frame of that sample and + 1 makes it a count: in stereo at 8000, a
  // last loud sample at index 15999 is in frame 7999, so 8000 frames or 1.0 second. Channels and
  // rate must be above 0; a silent wave gives one frame.
  return double(last / wave.channels + 1) / wave.rate;
}

// Two tracks, 4/4 at 120 for two bars, then 3/4 at 90 for two more: 8 seconds. An organ, which
// does not die away while its keys are held, plays to the very end.
std::string organ_song() {
  // Bars 1 and 2 take 8 beats of 0.5 seconds, bars 3 and 4 take 6 beats of 2/3 second: 4 seconds
  // each half. The C5 from bar 3 lasts 6 beats, up to the end at bar 5, so the sound ends where
  // the song does.
  return smf_of(conductor() +
                "@MTrk 2\n"
                "1|1|000 01:PROG 19\n"
                "1|1|000 01:NOTE C4 100 4|000\n"
                "1|1|000 01:NOTE E4 100 4|000\n"
                "2|1|000 01:NOTE G4 100 4|000\n"
                "3|1|000 01:NOTE C5 100 6|000\n"
                "5|1|000 @EOT\n"
                "@END\n");
}

// A player of kind kOther counts as none, even when the search found it. `why` gets the search's
// message for the skipped test.
bool have_player(std::string& why) {
  Player player;
  Outcome found = find_player(machine_player_search(), player);
  why = found.message();
  return found.ok() && player.kind != PlayerKind::kOther;
}

TEST(Render, TheWaveSoundsAndLastsAsLongAsTheSongFromEachBar) {
  std::string why;
  if (!have_player(why)) GTEST_SKIP() << why << " (scripts/install-deps.sh installs fluidsynth)";
  slg_testing::ScratchDirectory dir;
  std::string smf = organ_song();
  slg_testing::write_file(dir.file("song.mid"), smf);
  SongMap song;
  ASSERT_TRUE(read_song_map(smf, song).ok());
  double length = seconds_at(song, song.end_tick);  // 8 seconds
  struct Case {
    int bar;
    double seconds;
  } cases[] = {{1, length}, {3, length - seconds_at(song, bar_start(song, 3))}};
  for (const Case& c : cases) {
    slg_testing::ProgramResult r = slg_testing::run_program(
        {QUON_VIEW_BINARY, "--render", "song.wav", "--bar", std::to_string(c.bar), "song.mid"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    Wave wave;
    ASSERT_TRUE(read_wave(slg_testing::read_file(dir.file("song.wav")), wave)) << "bar " << c.bar;
    EXPECT_GT(peak(wave), 1000) << "bar " << c.bar << ": the wave is silent";
    // The sound may end a second early or late, with samples up to 100 counted as silence. The
    // whole wave is only held to a least length below, as a player may add silence after the song.
    EXPECT_NEAR(sounding_seconds(wave, 100), c.seconds, 1.0) << "bar " << c.bar;
    EXPECT_GE(wave.seconds(), c.seconds - 1.0) << "bar " << c.bar;
  }
}

// Each of these is refused before render opens the output, so no out.wav may appear. The song has
// 4 bars, which makes 5 the first bar out of range, and a newline in a name is told as \n so that
// the message keeps to one line.
TEST(Render, WhatCannotBeRenderedSaysWhy) {
  slg_testing::ScratchDirectory dir;
  slg_testing::write_file(dir.file("song.mid"), two_track_song());
  slg_testing::write_file(dir.file("notes.txt"), "not a song\n");
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--render", "out.wav", "notes.txt"}, "quon-view: notes.txt: is not a MIDI file"},
      {{"--render", "out.wav", "--bar", "5", "song.mid"}, "quon-view: song.mid: has 4 bars"},
      {{"--render", "out.wav", "none.mid"}, "quon-view: none.mid: No such file or directory"},
      {{"--render", "out.wav", "two\nlines.mid"},
       "quon-view: two\\nlines.mid: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {QUON_VIEW_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    slg_testing::ProgramResult r = slg_testing::run_program(argv, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_FALSE(slg_testing::file_exists(dir.file("out.wav")));
  }
}

// A player that writes what it is given into the file after -o (as timidity is told to) and
// ends with `status`.
void write_player(const std::string& path, const std::string& writes, int status) {
  // The loop drops arguments until -o is $1, which makes $2 the file to write. `writes` is a
  // printf format within single quotes, so it must hold no quote, percent sign or backslash.
  slg_testing::write_file(path, "#!/bin/sh\nwhile [ \"$1\" != -o ]; do shift; done\nprintf '" +
                                    writes + "' >\"$2\"\nexit " + std::to_string(status) + "\n");
  chmod(path.c_str(), 0755);
}

TEST(Render, TheWaveAppearsOnlyWholeAndNeverInThePlaceOfTheSong) {
  slg_testing::ScratchDirectory dir;
  const std::string song = two_track_song();
  slg_testing::write_file(dir.file("song.mid"), song);
  const std::string scratch = dir.file("tmp");
  mkdir(scratch.c_str(), 0700);
  EnvironmentGuard environment;
  environment.set("TMPDIR", scratch);
  environment.set("QUON_PLAYER", dir.file("timidity"));
  struct Case {
    const char* what;
    std::string writes;
    int status;
    std::string output;
    const char* error;      // empty: rendered
    std::string out_after;  // what out.wav holds afterwards
  } cases[] = {
      {"a player that fails halfway", "RIFF half", 1, "out.wav", "timidity failed", "the old wave"},
      {"a player that writes nothing", "", 0, "out.wav", "out.wav: the player wrote nothing",
       "the old wave"},
      {"the song's own name", "RIFF whole", 0, "song.mid",
       "song.mid: would replace the input itself", "the old wave"},
      {"a player that ends well", "RIFF whole", 0, "out.wav", "", "RIFF whole"},
  };
  // The failing player is caught by its status before place_wave, the empty file by place_wave,
  // and the song's own name before any player starts; only the last case commits the output.
  // Player and old wave are written anew each round, so no case sees what another left.
  for (const Case& c : cases) {
    write_player(dir.file("timidity"), c.writes, c.status);
    slg_testing::write_file(dir.file("out.wav"), "the old wave");
    slg_testing::ProgramResult r =
        slg_testing::run_program({QUON_VIEW_BINARY, "--render", c.output, "song.mid"}, dir.path());
    if (*c.error == '\0') {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    } else {
      EXPECT_EQ(r.status, 1) << c.what;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    }
    EXPECT_EQ(slg_testing::read_file(dir.file("out.wav")), c.out_after) << c.what;
    EXPECT_EQ(slg_testing::read_file(dir.file("song.mid")), song) << c.what;
    // Nothing of the player's is left in the temporary directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch),
                            std::filesystem::directory_iterator()),
              0)
        << c.what;
  }
}

// A player that notes that it ran, and writes a wave after -o.
void write_noting_player(const std::string& path, const std::string& note) {
  // The note is written before anything else, so if the file exists the player was started,
  // whatever became of the wave.
  slg_testing::write_file(path, "#!/bin/sh\necho ran >>'" + note +
                                    "'\nwhile [ \"$1\" != -o ]; do shift; done\n"
                                    "printf 'RIFF whole' >\"$2\"\n");
  chmod(path.c_str(), 0755);
}

TEST(Render, AnOutputPlaceThatCannotBeWrittenIsToldBeforeThePlayerRuns) {
  struct Case {
    const char* output;
    const char* error;
  } cases[] = {
      {"missing/out.wav", "quon-view: missing/out.wav: cannot create a file in missing/"},
      {"ro/out.wav", "quon-view: ro/out.wav: cannot create a file in ro/"},
      {"ro", "quon-view: ro: is a directory"},
  };
  // The superuser may write into a read-only directory: the check runs as an ordinary user.
  for (const Case& c : cases) {
    UnprivilegedRun run = run_unprivileged([&] {
      slg_testing::ScratchDirectory dir;
      slg_testing::write_file(dir.file("song.mid"), two_track_song());
      // Without write permission out.wav cannot be created in it; missing/ is never made.
      mkdir(dir.file("ro").c_str(), 0555);
      const std::string note = dir.file("player-ran");
      write_noting_player(dir.file("timidity"), note);
      setenv("QUON_PLAYER", dir.file("timidity").c_str(), 1);
      slg_testing::ProgramResult r = slg_testing::run_program(
          {QUON_VIEW_BINARY, "--render", c.output, "song.mid"}, dir.path());
      bool ok = r.status == 1 && r.err.find(c.error) != std::string::npos &&
                !slg_testing::file_exists(note) &&
                !slg_testing::file_exists(dir.file("ro/out.wav"));
      if (!ok)
        std::fprintf(stderr, "%s: status %d, ran %d: %s", c.output, r.status,
                     slg_testing::file_exists(note), r.err.c_str());
      chmod(dir.file("ro").c_str(), 0755);
      return ok;
    });
    if (run == UnprivilegedRun::kNotPossible) GTEST_SKIP() << "no ordinary user to run as";
    EXPECT_EQ(run, UnprivilegedRun::kPassed) << c.output;
  }
}

}  // namespace

}  // namespace quon
