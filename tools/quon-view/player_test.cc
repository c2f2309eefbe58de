/*
 * Checks how a player is chosen and how its command lines are built, without starting a program.
 * The search takes its settings, its path list and two predicates as plain values, and the
 * predicates answer from two sets, so a test assigns both sets before it calls find_player. The
 * last test skips the search and builds its players by hand, so that a failure there points at the
 * commands alone.
 */
#include "tools/quon-view/player.h"

#include <gtest/gtest.h>

#include <set>

namespace quon {

namespace {

// The machine of a case: which programs and which readable files it has.
std::set<std::string>& programs() {
  // Static because has_program receives only a path and has to find the case's data by itself. The
  // content outlives a test, so each user assigns the whole set instead of adding to it.
  static std::set<std::string> names;
  return names;
}
std::set<std::string>& readable() {
  static std::set<std::string> names;
  return names;
}
bool has_program(const std::string& path) {
  return programs().count(path) > 0;
}
bool has_readable(const std::string& path) {
  return readable().count(path) > 0;
}

// Both programs lie in /usr/bin, the second directory of the table's search path. No case names
// kGm as a setting, so find_player has to know that path itself.
const char kFluid[] = "/usr/bin/fluidsynth";
const char kTimid[] = "/usr/bin/timidity";
const char kGm[] = "/usr/share/sounds/sf2/default-GM.sf2";

TEST(Player, TheSettingOrTheDefaultChoosesThePlayer) {
  using Words = std::vector<std::string>;
  // An empty setting or soundfont leaves the choice to find_player. Options in the setting replace
  // the default "-n -i -q", and the double blank in one of them must not yield an empty word. The
  // soundfont is still added after such options, unless the setting already names one.
  struct Case {
    const char* what;
    std::string setting, soundfont;
    std::set<std::string> programs, readable;
    Words words;          // empty: there is no player
    std::string refusal;  // then this is why
  } cases[] = {
      {"fluidsynth and a soundfont",
       "",
       "",
       {kFluid, kTimid},
       {kGm},
       {kFluid, "-n", "-i", "-q", kGm},
       ""},
      {"no soundfont: timidity", "", "", {kFluid, kTimid}, {}, {kTimid, "-id"}, ""},
      {"fluidsynth alone, without a soundfont",
       "",
       "",
       {kFluid},
       {},
       {},
       "fluidsynth has no General MIDI soundfont: install one (timgm6mb-soundfont), or name it "
       "in QUON_SOUNDFONT"},
      {"nothing",
       "",
       "",
       {},
       {kGm},
       {},
       "no MIDI player found: install fluidsynth and a General MIDI soundfont, or timidity (or "
       "name one in QUON_PLAYER)"},
      {"the soundfont of the setting",
       "",
       "/my/gm.sf2",
       {kFluid},
       {kGm, "/my/gm.sf2"},
       {kFluid, "-n", "-i", "-q", "/my/gm.sf2"},
       ""},
      {"a soundfont that is not there",
       "",
       "/my/gm.sf2",
       {kFluid},
       {kGm},
       {},
       "QUON_SOUNDFONT names /my/gm.sf2, which cannot be read"},
      {"timidity by name", "timidity", "", {kFluid, kTimid}, {kGm}, {kTimid, "-id"}, ""},
      {"off", "none", "", {kFluid}, {kGm}, {}, "playing is off (QUON_PLAYER is none)"},
      {"fluidsynth with options of the user's",
       "fluidsynth -a pulseaudio  -g 0.8",
       "",
       {kFluid},
       {kGm},
       {kFluid, "-a", "pulseaudio", "-g", "0.8", kGm},
       ""},
      {"... and a soundfont of the user's",
       "fluidsynth /my/gm.sf2",
       "",
       {kFluid},
       {kGm},
       {kFluid, "/my/gm.sf2"},
       ""},
      {"another program by its path",
       "/opt/play --loud",
       "",
       {"/opt/play"},
       {},
       {"/opt/play", "--loud"},
       ""},
      {"a program that is not there",
       "missing-player",
       "",
       {kFluid},
       {kGm},
       {},
       "QUON_PLAYER names missing-player, which is no program here"},
  };
  for (const Case& c : cases) {
    programs() = c.programs;
    readable() = c.readable;
    PlayerSearch search{c.setting, c.soundfont, "/usr/local/bin:/usr/bin", has_program,
                        has_readable};
    // Fresh for each case, so that words left by an earlier case cannot pass for a result.
    Player player;
    Outcome found = find_player(search, player);
    // Refusals are compared whole, since the message tells the user which setting or package to
    // change.
    if (c.words.empty()) {
      EXPECT_EQ(found.message(), c.refusal) << c.what;
    } else {
      EXPECT_TRUE(found.ok()) << c.what << ": " << found.message();
      EXPECT_EQ(player.words, c.words) << c.what;
    }
  }
}

TEST(Player, ProgramsAreFoundInPathInItsOrder) {
  // Timidity is in both directories, and the one listed first must win. With no fluidsynth and
  // nothing readable, the search has to come down to timidity.
  programs() = {"/home/me/bin/timidity", kTimid};
  readable() = {};
  Player player;
  ASSERT_TRUE(
      find_player({"", "", "/home/me/bin:/usr/bin", has_program, has_readable}, player).ok());
  EXPECT_EQ(player.words[0], "/home/me/bin/timidity");
  // The command needs the full path, but messages such as "timidity failed" use the bare name.
  EXPECT_EQ(player.name, "timidity");
}

TEST(Player, TheRenderingCommandAddsThePlayersOwnFileOutput) {
  Player fluid{PlayerKind::kFluidsynth, "fluidsynth", {kFluid, "-n", "-i", "-q", kGm}};
  Player timid{PlayerKind::kTimidity, "timidity", {kTimid, "-id"}};
  Player other{PlayerKind::kOther, "play", {"/opt/play"}};
  EXPECT_EQ(play_command(fluid, "/dev/fd/3"),
            (std::vector<std::string>{kFluid, "-n", "-i", "-q", kGm, "/dev/fd/3"}));
  std::vector<std::string> command;
  ASSERT_TRUE(render_command(fluid, "/dev/fd/3", "out.wav", command).ok());
  // The output options go directly after the program, ahead of the player's own words, so the song
  // stays last as in the play command.
  EXPECT_EQ(command, (std::vector<std::string>{kFluid, "-F", "out.wav", "-r", "44100", "-n", "-i",
                                               "-q", kGm, "/dev/fd/3"}));
  ASSERT_TRUE(render_command(timid, "/dev/fd/3", "out.wav", command).ok());
  EXPECT_EQ(command,
            (std::vector<std::string>{kTimid, "-Ow", "-o", "out.wav", "-id", "/dev/fd/3"}));
  // For a player of another kind no file option is known, so the request is refused by name.
  EXPECT_EQ(render_command(other, "/dev/fd/3", "out.wav", command).message(),
            "play cannot be made to write a WAV file (fluidsynth and timidity can)");
}

}  // namespace

}  // namespace quon
