// The player as a child process. It reads the song from a file in memory (so that nothing is left
// on disk however quon-view ends), never touches the terminal (its input is /dev/null, its output
// goes nowhere, what it says on its error output is kept for the screen), and ends with
// quon-view. It runs in a process group of its own, which is ended as a whole (SIGTERM, then
// SIGKILL after a grace time), so that a player that is a wrapper script takes the program it
// started with it: when quon-view stops it, when it ends by itself, when quon-view returns, and
// from the handlers of the signals that end quon-view. Should quon-view be killed past those, the
// system kills the player.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/outcome.h"

namespace quon {

// The name under which the player finds the song.
constexpr const char kSongPath[] = "/dev/fd/3";

// A file in memory holding `bytes`; its descriptor closes on exec (the child gets a copy).
Outcome memory_file(const std::string& bytes, int& descriptor);

enum class PlayerErrors { kKept, kShown };  // kept for the screen, or shown on quon-view's own

struct PlayerProcess {
  pid_t pid = -1;
  int errors = -1;  // a file in memory with what the player wrote on its error output
};

// Starts `command` (its first word a path) with the song as kSongPath.
Outcome start_player(const std::vector<std::string>& command, int song, PlayerErrors errors,
                     PlayerProcess& process);

// Whether the player still runs. Once it has ended, `trouble` says what went wrong (its last
// line of errors, or how it ended), or is empty when it ended well.
bool player_running(PlayerProcess& process, std::string& trouble);

// Waits for the player to end; the same `trouble`.
void wait_for_player(PlayerProcess& process, std::string& trouble);

// Ends the player, if it runs, and waits for it.
void stop_player(PlayerProcess& process);

// Ends the player that runs, if one does, from a handler of a signal that ends quon-view.
// Async-signal-safe.
void end_player_from_signal();

}  // namespace quon
