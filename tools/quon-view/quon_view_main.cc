// quon-view: shows files on the whole terminal, a MIDI file as a picture that it can play, and
// writes a song as a WAV file through the player.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libs/output/messages.h"
#include "libs/output/output_file.h"
#include "libs/output/output_target.h"
#include "libs/output/program_status.h"
#include "terminal/terminal.h"
#include "tools/quon-view/ending_signals.h"
#include "tools/quon-view/file_reading.h"
#include "tools/quon-view/player.h"
#include "tools/quon-view/player_process.h"
#include "tools/quon-view/shown_text.h"
#include "tools/quon-view/song_cut.h"
#include "tools/quon-view/stop_keys.h"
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

// The scratch WAV file, for the signal handlers (which may only make plain calls).
char g_scratch_wave[4096];

// A file of the temporary directory that is removed when it goes out of scope, or by a signal
// that ends quon-view meanwhile.
struct ScratchWave {
  std::string path;
  ~ScratchWave() {
    g_scratch_wave[0] = '\0';
    if (!path.empty()) unlink(path.c_str());
  }
};

// What a signal that ends a rendering leaves: the scratch WAV and the output's temporary file.
void remove_rendering_files() {
  if (g_scratch_wave[0] != '\0') unlink(g_scratch_wave);
  tool_output::remove_unfinished_output();
}

Outcome make_scratch_wave(ScratchWave& wave) {
  const char* directory = std::getenv("TMPDIR");
  std::string pattern =
      std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
      "/quon-view-XXXXXX.wav";
  if (pattern.size() >= sizeof g_scratch_wave) {
    return Outcome::Failed("cannot make a temporary file: TMPDIR is too long");
  }
  int fd = mkstemps(pattern.data(), 4);
  if (fd < 0)
    return Outcome::Failed("cannot make a temporary file: " + std::string(std::strerror(errno)));
  close(fd);
  wave.path = pattern;
  std::memcpy(g_scratch_wave, pattern.c_str(), pattern.size() + 1);
  return Outcome::Done();
}

// What the player wrote, put in the WAV's place as one whole output (as slgc places its own):
// moved there where it can be, else copied.
Outcome place_wave(const std::string& written, tool_output::OutputFile& out,
                   const tool_output::OutputTarget& target) {
  struct stat info;
  if (stat(written.c_str(), &info) != 0 || info.st_size == 0) {
    return Outcome::Failed(tool_output::about_file(target.name, "the player wrote nothing"));
  }
  std::string error;
  if (!out.adopt(written)) {
    FILE* in = std::fopen(written.c_str(), "rb");
    if (in == nullptr) return Outcome::Failed("the player's WAV file cannot be read");
    char buffer[1 << 16];
    for (size_t n; error.empty() && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
      if (std::fwrite(buffer, 1, n, out.file()) != n) error = std::strerror(errno);
    }
    if (error.empty() && std::ferror(in)) error = "the player's WAV file cannot be read";
    std::fclose(in);
  }
  if (error.empty()) error = out.commit();
  return error.empty() ? Outcome::Done()
                       : Outcome::Failed(tool_output::about_file(target.name, error));
}

// The song from a bar on, through the player into a WAV file. The player writes where it is
// told and leaves what it has written when it fails, so it writes a temporary file, and the WAV
// appears only whole. Where the WAV is to go is made ready first: a place that cannot be written
// is told before the player has worked for the length of the song.
int render(const ViewOptions& options) {
  ViewedFile file = read_viewed_file(options.files[0]);
  if (!file.trouble.empty()) return complain(file.trouble);
  if (!file.smf) return complain(tool_output::about_file(file.path, "is not a MIDI file"));
  tool_output::OutputTarget target;
  if (std::string error = tool_output::find_output_target("quon-view", options.render, target);
      !error.empty()) {
    return complain(tool_output::about_file(target.name, error));
  }
  if (tool_output::replaces(target, file.path)) {
    return complain(tool_output::about_file(target.name, tool_output::kReplacesTheInput));
  }
  const SongMap& song = file.song;
  if (options.bar > song.bar_count()) {
    return complain(
        tool_output::about_file(file.path, "has " + std::to_string(song.bar_count()) + " bars"));
  }
  end_player_on_signals(remove_rendering_files);
  tool_output::OutputFile out("quon-view");
  if (std::string error = out.open(target); !error.empty()) {
    return complain(tool_output::about_file(target.name, error));
  }
  std::string from_bar;
  Outcome done = song_from(file.bytes.view(), bar_start(song, options.bar), from_bar);
  if (file.bytes.changed()) {
    return complain(tool_output::about_file(file.path, kChangedWhileRead));
  }
  Player player;
  if (done.ok()) done = find_player(machine_player_search(), player);
  std::vector<std::string> command;
  ScratchWave wave;
  if (done.ok()) done = make_scratch_wave(wave);
  if (done.ok()) done = render_command(player, kSongPath, wave.path, command);
  int song_file = -1;
  if (done.ok()) done = memory_file(from_bar, song_file);
  PlayerProcess process;
  if (done.ok()) done = start_player(command, song_file, PlayerErrors::kShown, process);
  if (!done.ok()) return complain(done.message());
  std::string trouble;
  wait_for_player(process, trouble);
  if (!trouble.empty()) return complain(player.name + " failed: " + trouble);
  done = place_wave(wave.path, out, target);
  return done.ok() ? 0 : complain(done.message());
}

int show(const ViewOptions& options) {
  Viewer viewer;
  TerminalSetup setup;
  setup.program = "quon-view";
  setup.redraw = redraw;
  setup.context = &viewer;
  if (start_terminal(setup) != 0) return 1;
  // Every ending signal gives the terminal back; the player is ended before that.
  set_ending_cleanup(end_player_from_signal);
  viewer.stop = stop_key_typed;
  viewer.coding = options.coding;
  for (const std::string& path : options.files) {
    show_reading(one_line_of(path), viewer);
    ViewedFile file = read_viewed_file(path, viewer.stop);
    if (file.left) continue;
    open_viewer(std::move(file), viewer);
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
  const char* setting = std::getenv("QUON_VIEW_ENCODING");
  if (quon::Outcome taken = quon::take_coding_setting(setting != nullptr ? setting : "", options);
      !taken.ok()) {
    std::fprintf(stderr, "quon-view: %s\n", taken.message().c_str());
    return 2;
  }
  if (!options.render.empty()) return quon::render(options);
  return quon::show(options);
}

}  // namespace

int main(int argc, char** argv) {
  tool_output::open_standard_descriptors();
  // An exception gives the terminal back before its message is printed.
  return tool_output::status_of_run(
      "quon-view", [&] { return run_command_line(argc, argv); }, quon::stop_terminal);
}
