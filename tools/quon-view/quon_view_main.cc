// quon-view: shows files on the whole terminal, a MIDI file as a picture that it can play, and
// writes a song as a WAV file through the player.
#include <cstdio>
#include <string>

#include "terminal/terminal.h"
#include "tools/output/program_status.h"
#include "tools/quon-view/player.h"
#include "tools/quon-view/player_process.h"
#include "tools/quon-view/song_cut.h"
#include "tools/quon-view/view_options.h"
#include "tools/quon-view/viewer.h"
#include "ui/screen.h"

namespace quon {

namespace {

int complain(const std::string& message) {
  std::fprintf(stderr, "quon-view: %s\n", message.c_str());
  return 1;
}

void redraw(void* context) {
  draw_viewer(*static_cast<Viewer*>(context));
}

// The song from a bar on, through the player into a WAV file.
int render(const ViewOptions& options) {
  ViewedFile file = read_viewed_file(options.files[0]);
  if (!file.trouble.empty()) return complain(file.trouble);
  if (!file.smf) return complain(file.path + " is not a MIDI file");
  const SongMap& song = file.song;
  if (options.bar > song.bar_count()) {
    return complain(file.path + " has " + std::to_string(song.bar_count()) + " bars");
  }
  std::string from_bar;
  Outcome done = song_from(file.bytes, bar_start(song, options.bar), from_bar);
  Player player;
  if (done.ok()) done = find_player(machine_player_search(), player);
  std::vector<std::string> command;
  if (done.ok()) done = render_command(player, kSongPath, options.render, command);
  int song_file = -1;
  if (done.ok()) done = memory_file(from_bar, song_file);
  PlayerProcess process;
  if (done.ok()) done = start_player(command, song_file, PlayerErrors::kShown, process);
  if (!done.ok()) return complain(done.message());
  std::string trouble;
  wait_for_player(process, trouble);
  if (!trouble.empty()) return complain(player.name + " failed: " + trouble);
  return 0;
}

int show(const ViewOptions& options) {
  Viewer viewer;
  TerminalSetup setup;
  setup.program = "quon-view";
  setup.redraw = redraw;
  setup.context = &viewer;
  if (start_terminal(setup) != 0) return 1;
  for (const std::string& path : options.files) {
    open_viewer(read_viewed_file(path), viewer);
    run_viewer(viewer);
    close_viewer(viewer);
  }
  stop_terminal();
  return 0;
}

}  // namespace

}  // namespace quon

namespace {

int run_command_line(int argc, char** argv) {
  quon::ViewOptions options;
  quon::Outcome parsed = quon::parse_view_options(argc, argv, options);
  if (!parsed.ok()) {
    std::fprintf(stderr, "quon-view: %s\n%s", parsed.message().c_str(), quon::kViewUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(quon::kViewUsage, stdout);
    return tool_output::checked_standard_output("quon-view", 0);
  }
  if (options.version) {
    std::printf("quon-view %s\n", QUON_VERSION);
    return tool_output::checked_standard_output("quon-view", 0);
  }
  if (!options.render.empty()) return quon::render(options);
  return quon::show(options);
}

}  // namespace

int main(int argc, char** argv) {
  // An exception gives the terminal back before its message is printed.
  return tool_output::status_of_run(
      "quon-view", [&] { return run_command_line(argc, argv); }, quon::stop_terminal);
}
