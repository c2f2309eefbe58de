/*
 * Turns the player setting and what the machine has installed into a Player, and a Player into
 * command lines. find_player splits the setting into words, resolves the first to a program's path
 * and sees to it that fluidsynth has a soundfont; play_command and render_command then build on
 * the words kept in the Player. find_player looks at the machine only through the two functions in
 * PlayerSearch, and no program is started here. Failures come back as an Outcome with a line of
 * text, and the player argument is assigned only on success.
 */
#include "tools/quon-view/player.h"

#include <unistd.h>

#include <sys/stat.h>
#include <cstdlib>

namespace quon {

namespace {

// Where Debian and other systems put a General MIDI soundfont (default-GM is the one the system
// chose among those installed).
const char* const kSoundfonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",          "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf3/MuseScore_General.sf3", "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",        "/usr/share/soundfonts/FluidR3_GM.sf3",
};

const char kNoPlayer[] =
    "no MIDI player found: install fluidsynth and a General MIDI soundfont, or timidity "
    "(or name one in QUON_PLAYER)";

// An unset variable and an empty one give the same empty string, so the code below needs only one
// test for both.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The test for a regular file is needed because access() also grants X_OK on directories that may
// be searched. stat follows symbolic links, so a link to a program counts as one.
bool is_program_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool is_readable_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

// Runs of blanks count as one separator, and there is no quoting: a path with a blank in it falls
// apart into two words. " timidity  -s 44100 " gives three words.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // After trailing blanks the second loop does not move, so start equals i and no empty word is
    // added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A program by its name, in PATH (as a shell finds it), or by its path.
std::string program_path(const PlayerSearch& search, const std::string& name) {
  // A name with a slash is taken as a path and PATH is not searched. An empty result means that
  // there is no such program.
  if (name.find('/') != std::string::npos) return search.is_program(name) ? name : "";
  std::string directories = search.path.empty() ? "/usr/local/bin:/usr/bin:/bin" : search.path;
  size_t start = 0;
  for (;;) {
    size_t colon = directories.find(':', start);
    // Without a further colon the count becomes huge, and substr cuts it at the end of the string.
    // An empty entry means the current directory: "/a::/b" is tried as /a/name, ./name, /b/name.
    std::string directory = directories.substr(start, colon - start);
    std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (search.is_program(candidate)) return candidate;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

// A soundfont that the user names but that cannot be read is an error; the usual places are not
// tried in its stead. Among those the first readable one wins, so the order of kSoundfonts is the
// order of preference.
Outcome find_soundfont(const PlayerSearch& search, std::string& soundfont) {
  if (!search.soundfont.empty()) {
    if (!search.is_readable(search.soundfont)) {
      return Outcome::Failed("QUON_SOUNDFONT names " + search.soundfont + ", which cannot be read");
    }
    soundfont = search.soundfont;
    return Outcome::Done();
  }
  for (const char* candidate : kSoundfonts) {
    if (search.is_readable(candidate)) {
      soundfont = candidate;
      return Outcome::Done();
    }
  }
  return Outcome::Failed(
      "fluidsynth has no General MIDI soundfont: install one (timgm6mb-soundfont), or name it "
      "in QUON_SOUNDFONT");
}

// Looks only at how the words end, in all small or all capital letters. The length test keeps a
// bare ".sf2" from counting as a file.
bool names_soundfont(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word.size() > 4 && (word.ends_with(".sf2") || word.ends_with(".sf3") ||
                            word.ends_with(".SF2") || word.ends_with(".SF3"))) {
      return true;
    }
  }
  return false;
}

Outcome fluidsynth(const PlayerSearch& search, const std::string& program, Player& player) {
  std::string soundfont;
  if (Outcome found = find_soundfont(search, soundfont); !found.ok()) return found;
  // No shell and no MIDI input of its own; quiet, since nobody reads what it prints.
  player = Player{PlayerKind::kFluidsynth, "fluidsynth", {program, "-n", "-i", "-q", soundfont}};
  return Outcome::Done();
}

Outcome timidity(const std::string& program, Player& player) {
  player = Player{PlayerKind::kTimidity, "timidity", {program, "-id"}};
  return Outcome::Done();
}

// fluidsynth without a soundfont does not end the search, since timidity may still do. If timidity
// is missing too, the complaint about the soundfont is returned rather than kNoPlayer, because it
// tells the user the one thing that is lacking.
Outcome default_player(const PlayerSearch& search, Player& player) {
  std::string fluid = program_path(search, "fluidsynth");
  std::string timid = program_path(search, "timidity");
  Outcome with_fluidsynth = Outcome::Failed(kNoPlayer);
  if (!fluid.empty()) {
    with_fluidsynth = fluidsynth(search, fluid, player);
    if (with_fluidsynth.ok()) return with_fluidsynth;
  }
  if (!timid.empty()) return timidity(timid, player);
  return with_fluidsynth;
}

}  // namespace

PlayerSearch machine_player_search() {
  PlayerSearch search;
  search.setting = environment("QUON_PLAYER");
  search.soundfont = environment("QUON_SOUNDFONT");
  search.path = environment("PATH");
  search.is_program = is_program_file;
  search.is_readable = is_readable_file;
  return search;
}

// The word "none" turns playing off only when it stands alone. Unless it does, both functions in
// the search are called without a null check and must be set.
Outcome find_player(const PlayerSearch& search, Player& player) {
  std::vector<std::string> words = words_of(search.setting);
  if (words.empty()) return default_player(search, player);
  if (words.size() == 1 && words[0] == "none") {
    return Outcome::Failed("playing is off (QUON_PLAYER is none)");
  }
  std::string program = program_path(search, words[0]);
  if (program.empty()) {
    return Outcome::Failed("QUON_PLAYER names " + words[0] + ", which is no program here");
  }
  std::string name = base_name(words[0]);
  // A bare name, or a bare path such as /opt/bin/timidity, gets the same options as the default
  // player. As soon as the setting has a second word, the user's options are used instead.
  if (words.size() == 1 && name == "fluidsynth") return fluidsynth(search, program, player);
  if (words.size() == 1 && name == "timidity") return timidity(program, player);
  // The path has to replace the name because the player is started with execv, which does not
  // search PATH.
  words[0] = program;
  PlayerKind kind = name == "fluidsynth" ? PlayerKind::kFluidsynth
                    : name == "timidity" ? PlayerKind::kTimidity
                                         : PlayerKind::kOther;
  // "fluidsynth -g 2" becomes the program's path, "-g", "2" and the soundfont found; "fluidsynth
  // my.sf2" stays as it is. The soundfont goes last here, so that the MIDI file added later
  // follows it.
  if (kind == PlayerKind::kFluidsynth && !names_soundfont(words)) {
    std::string soundfont;
    if (Outcome found = find_soundfont(search, soundfont); !found.ok()) return found;
    words.push_back(soundfont);
  }
  player = Player{kind, name, words};
  return Outcome::Done();
}

std::vector<std::string> play_command(const Player& player, const std::string& file) {
  std::vector<std::string> command = player.words;
  command.push_back(file);
  return command;
}

// The command is left untouched on failure. A default Player is of kind kOther and has no words;
// it is turned away before the insert below, which needs at least the program's path.
Outcome render_command(const Player& player, const std::string& file, const std::string& wav,
                       std::vector<std::string>& command) {
  std::vector<std::string> options;
  if (player.kind == PlayerKind::kFluidsynth) {
    options = {"-F", wav, "-r", "44100"};
  } else if (player.kind == PlayerKind::kTimidity) {
    options = {"-Ow", "-o", wav};
  } else {
    return Outcome::Failed(player.name + " cannot be made to write a WAV file (fluidsynth and " +
                           "timidity can)");
  }
  command = player.words;
  // The output options go right behind the program, ahead of the player's own: {path, -n, -i, -q,
  // font} becomes {path, -F, wav, -r, 44100, -n, -i, -q, font, file}.
  command.insert(command.begin() + 1, options.begin(), options.end());
  command.push_back(file);
  return Outcome::Done();
}

}  // namespace quon
