// Which program plays a MIDI file, and its command lines.
//
// The setting is the environment variable QUON_PLAYER. Unset or empty, it is the default:
// fluidsynth with a General MIDI soundfont, else timidity. "fluidsynth" or "timidity" names one
// of them with quon-view's options; "none" turns playing off; anything else is a command line of
// words separated by blanks (no shell), to which the MIDI file is given as the last argument.
// fluidsynth's soundfont is QUON_SOUNDFONT, else the first General MIDI soundfont found in the
// usual places.
#pragma once

#include <string>
#include <vector>

#include "base/outcome.h"

namespace quon {

enum class PlayerKind { kFluidsynth, kTimidity, kOther };

struct Player {
  PlayerKind kind = PlayerKind::kOther;
  std::string name;                // what the screen calls it
  std::vector<std::string> words;  // the program's path and its options
};

// What the choice looks at: the settings, and the machine through two questions.
struct PlayerSearch {
  std::string setting;    // QUON_PLAYER
  std::string soundfont;  // QUON_SOUNDFONT
  std::string path;       // PATH
  bool (*is_program)(const std::string& path) = nullptr;
  bool (*is_readable)(const std::string& path) = nullptr;
};

// The search of this machine, from the environment.
PlayerSearch machine_player_search();

// The player the setting names, or a line that says why there is none.
Outcome find_player(const PlayerSearch& search, Player& player);

// The command that plays `file`.
std::vector<std::string> play_command(const Player& player, const std::string& file);

// The command that writes the sound of `file` into the WAV file `wav` instead, as fast as it can;
// only fluidsynth and timidity know how.
Outcome render_command(const Player& player, const std::string& file, const std::string& wav,
                       std::vector<std::string>& command);

}  // namespace quon
