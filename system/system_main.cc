// quon-system: the full-screen system, started by the companion program `quon`.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/sjis.h"
#include "core/app_state.h"
#include "core/main_loop.h"
#include "filer/file_list.h"
#include "host/dos_replacing_text.h"
#include "host/installed_places.h"
#include "host/run_texts.h"
#include "host/screen_language.h"
#include "libs/output/program_status.h"
#include "system/conversion_step.h"
#include "system/screen_talk.h"
#include "terminal/terminal.h"
#include "ui/screen.h"

using namespace quon;

namespace {

// The directory this program lies in, where its catalogues are found (host/installed_places.h).
std::string own_directory(const char* program_path) {
  char resolved[4096];
  ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  if (length <= 0) return program_directory(program_path != nullptr ? program_path : "");
  resolved[length] = '\0';
  return program_directory(resolved);
}

// What an ending must not leave beside the user's files: an arrange form half written, and the
// texts of a run that stopped before its merge settled them. Async-signal-safe.
void remove_unsettled_files() {
  remove_unfinished_text();
  remove_run_texts();
}

int run_command_line(int argc, char** argv) {
  AppState state;
  // The command tail as DOS gave it: the words after the program name, separated by blanks.
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += std::string(i > 1 ? " " : "") + argv[i];
  sjis_from_utf8(tail, state.command_tail);

  char* cwd = getcwd(nullptr, 0);
  std::string error;
  int drives = start_dos_machine(state.machine, std::getenv("QUON_DRIVES"), cwd ? cwd : "/", error);
  std::free(cwd);
  if (drives != 0) {
    std::fprintf(stderr, "quon: QUON_DRIVES: %s\n", error.c_str());
    return 1;
  }
  // The screen's texts in the user's language; the original texts when its catalogue is missing.
  the_screen().texts = chosen_screen_texts(own_directory(argv[0]));
  // An ending in the middle of the work (a signal, a quit from the Stop key's pop-up while
  // linking or at the question to go on) leaves no temporary and none of the run's own texts.
  set_ending_cleanup(remove_unsettled_files);
  std::atexit(remove_unsettled_files);
  if (start_terminal() != 0) return 1;  // it has said why
  MainSteps steps;
  steps.run_file_list = run_file_list;
  steps.convert_selection = convert_selection_on_screen;
  steps.merge_selection = merge_selection_on_screen;
  run_main_loop(state, steps);
}

}  // namespace

int main(int argc, char** argv) {
  tool_output::open_standard_descriptors();
  // An exception gives the terminal back before its message is printed.
  return tool_output::status_of_run(
      "quon", [&] { return run_command_line(argc, argv); }, stop_terminal);
}
