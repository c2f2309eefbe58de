// quon: the command the user types. Stays resident for the working session, starts the
// full-screen system and keeps its state between runs (see docs/companion.md).
//
//   quon [words...]       the words go to the system as its command tail
//   quon --init-config    copies the default quon.cfg to the user's configuration directory
//   quon --help, --version; quon -- words...   (words that begin with "--")
//
// Only a first word that begins with "--" is the companion's own: one of these, or refused with a
// usage line; every other word belongs to the system. Settings: QUON_DRIVES (the drives, as for
// the system), QUON_HOME (the home: when set, the one place for quon.cfg), QUON_VECTOR (the
// vector to own, 1-255; default 96), QUON_SYSTEM (the program to start in place of quon-system).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/configuration_lookup.h"
#include "host/installed_places.h"
#include "libs/output/program_status.h"
#include "tools/companion/companion_home.h"
#include "tools/companion/companion_session.h"
#include "tools/companion/initial_configuration.h"

using namespace quon;

namespace {

// QUON_VECTOR, or the default; 0 when it is set to something that is no vector.
int vector_setting() {
  const char* text = std::getenv("QUON_VECTOR");
  if (text == nullptr || text[0] == '\0') return kDefaultVector;
  char* end = nullptr;
  long vector = std::strtol(text, &end, 10);
  return *end == '\0' && vector >= 1 && vector <= 255 ? static_cast<int>(vector) : 0;
}

std::string working_directory() {
  std::string buffer(4096, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.c_str();
}

constexpr const char* kUsageLine =
    "usage: quon [WORD...] | quon -- WORD... | quon --init-config | quon --help | quon --version";

void print_help(const std::string& programs) {
  std::printf(
      "usage: quon [WORD...]       start quon in the current directory; the words reach the\n"
      "                            commands of quon.cfg as $1 to $9\n"
      "       quon -- WORD...      the same, for words that begin with \"--\"\n"
      "       quon --init-config   copy the default quon.cfg to your configuration directory\n"
      "       quon --help | --version\n"
      "quon.cfg is read from the first of these places that holds one:\n");
  for (const std::string& place : configuration_places(programs)) {
    std::printf("  %s\n", place.c_str());
  }
  std::printf("--init-config writes %s. See quon(1) and quon.cfg(5).\n",
              user_configuration_file().c_str());
}

int init_configuration(const std::string& programs) {
  const std::string target = user_configuration_file();
  if (target.empty()) {
    std::fprintf(stderr,
                 "quon: no configuration directory: neither HOME nor XDG_CONFIG_HOME "
                 "names one\n");
    return 1;
  }
  const std::string source = shipped_configuration(programs);
  if (Outcome copied = copy_configuration(source, target); !copied.ok()) {
    std::fprintf(stderr, "quon: %s\n", copied.message().c_str());
    return 1;
  }
  std::printf("quon: wrote %s (a copy of %s)\n", target.c_str(), source.c_str());
  ConfigurationSearch search = find_configuration(programs);
  if (search.found != target) {
    std::printf("quon: %s is read before it while it is there\n", search.found.c_str());
  }
  return 0;
}

int run_command_line(int argc, char** argv) {
  const std::string program_path = own_program_path();
  if (program_path.empty()) {
    std::fprintf(stderr, "quon: cannot find its own program (/proc/self/exe)\n");
    return 1;
  }
  const std::string programs = program_directory(program_path);
  int first_word = 1;
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "--help") {
    print_help(programs);
    return tool_output::checked_standard_output("quon", 0);
  }
  if (option == "--version") {
    std::printf("quon %s\n", QUON_VERSION);
    return tool_output::checked_standard_output("quon", 0);
  }
  if (option == "--init-config") {
    return tool_output::checked_standard_output("quon", init_configuration(programs));
  }
  if (option == "--") {
    first_word = 2;
  } else if (option.starts_with("--")) {
    // A mistyped option of quon's own is no command word: "--versoin" would start the screen.
    std::fprintf(stderr, "quon: unknown option %s\n%s\n", argv[1], kUsageLine);
    return 2;
  }

  SessionSettings settings;
  settings.vector = vector_setting();
  if (settings.vector == 0) {
    std::fprintf(stderr, "quon: QUON_VECTOR must be a number from 1 to 255\n");
    return 2;
  }
  settings.program_path = program_path;
  ConfigurationSearch search = publish_configuration(programs);
  if (search.found.empty() && search.home_named && !search.tried.empty()) {
    // The home the user named holds none: the system's own message, and the place it means.
    std::fprintf(stderr,
                 "quon: %s : not exist in the same directory with 'quon.com'.  (QUON_HOME is %s)\n",
                 search.tried.front().c_str(), configuration_home(search.tried.front()).c_str());
    return 1;
  }
  if (search.found.empty()) {
    std::fprintf(stderr, "quon: %s\n", configuration_not_found(search).c_str());
    return 1;
  }
  settings.home = configuration_home(search.found);
  settings.system_path = system_program(program_path);
  for (int i = first_word; i < argc; ++i) settings.arguments.push_back(argv[i]);

  DosMachine machine;
  std::string error;
  if (start_dos_machine(machine, std::getenv("QUON_DRIVES"), working_directory(), error) != 0) {
    std::fprintf(stderr, "quon: QUON_DRIVES: %s\n", error.c_str());
    return 2;
  }
  return run_session(settings, machine);
}

}  // namespace

int main(int argc, char** argv) {
  tool_output::open_standard_descriptors();
  return tool_output::status_of_run("quon", [&] { return run_command_line(argc, argv); });
}
