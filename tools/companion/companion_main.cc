// quon: the command the user types. Stays resident for the working session, starts the
// full-screen system and keeps its state between runs (see docs/companion.md).
//
//   quon [words...]     the words go to the system as its command tail
//
// Settings: QUON_DRIVES (the drives, as for the system), QUON_HOME (where quon.cfg lies; default
// the companion's own directory), QUON_VECTOR (the vector to own, 1-255; default 96),
// QUON_SYSTEM (the program to start in place of quon-system beside the companion).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/companion/companion_home.h"
#include "tools/companion/companion_session.h"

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

}  // namespace

int main(int argc, char** argv) {
  SessionSettings settings;
  settings.vector = vector_setting();
  if (settings.vector == 0) {
    std::fprintf(stderr, "quon: QUON_VECTOR must be a number from 1 to 255\n");
    return 2;
  }
  settings.program_path = own_program_path();
  if (settings.program_path.empty()) {
    std::fprintf(stderr, "quon: cannot find its own program (/proc/self/exe)\n");
    return 1;
  }
  settings.home = home_directory(settings.program_path);
  settings.system_path = system_program(settings.program_path);
  for (int i = 1; i < argc; ++i) settings.arguments.push_back(argv[i]);

  DosMachine machine;
  std::string error;
  if (start_dos_machine(machine, std::getenv("QUON_DRIVES"), working_directory(), error) != 0) {
    std::fprintf(stderr, "quon: QUON_DRIVES: %s\n", error.c_str());
    return 2;
  }
  return run_session(settings, machine);
}
