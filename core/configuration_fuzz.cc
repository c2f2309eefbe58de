// The configuration reader over arbitrary lines: quon.cfg is the user's text, and whatever it
// holds, reading it must neither crash nor leave a value longer than a setting can be.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/configuration.h"

#include "tests/support/fuzz_support.h"

namespace quon {
namespace {

constexpr size_t kValueLimit = 255;

// A drive with one tool program in it, so that the lines' program parts are looked up for real.
const DosMachine& fuzz_machine() {
  static DosMachine machine = [] {
    DosMachine made;
    const char* directory = fuzz_scratch_directory("QC").c_str();
    std::ofstream(std::string(directory) + "/SLGC.EXE") << "tool\n";
    std::string error;
    std::string setting = std::string("C=") + directory;
    if (start_dos_machine(made, setting.c_str(), directory, error) != 0) std::abort();
    setenv("QUON_FUZZ_TOOL", "C:\\SLGC.EXE", 1);
    return made;
  }();
  return machine;
}

bool valid(SwitchState s) {
  return s == SwitchState::kNotAvailable || s == SwitchState::kOn || s == SwitchState::kOff;
}

}  // namespace
}  // namespace quon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  AppState state;
  state.machine = fuzz_machine();
  ConfigurationReader reader;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    Outcome read = read_configuration_line(state, reader, line);
    check(read.ok() || !read.message().empty());
    check(reader.section >= 0 && reader.section <= 5);
    if (!read.ok()) break;  // the real reader stops at the first failed line
  }
  finish_configuration(state, reader);
  for (const std::string* value :
       {&state.temp_dir, &state.filer_command, &state.editor_command, &state.return_command,
        &state.tool_commands.compile_command, &state.tool_commands.rcp_command,
        &state.tool_commands.sng_command, &state.tool_commands.mm2_command}) {
    check(value->size() <= kValueLimit);
  }
  for (SwitchState s :
       {state.switches.compiler, state.switches.rcp, state.switches.sng, state.switches.mm2,
        state.switches.merger, state.switches.gs, state.switches.gm, state.switches.cm}) {
    check(valid(s));
  }
  return 0;
}
