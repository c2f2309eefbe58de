// A converter of the tests' own through the converters' program: its "songs" are lines of text,
// "note KEY" a quarter note, "warn TEXT" a warning, "fail TEXT" a refusal, "throw TEXT" a fault
// the reader did not foresee; `--shift N` moves the keys, `--loud` plays them louder.
#include <sstream>
#include <stdexcept>
#include <string>

#include "libs/converter/converter_program.h"
#include "libs/converter/event_list.h"
#include "libs/converter/smf_assembly.h"

namespace {

std::string check_shift(std::string_view value) {
  int n = 0;
  return converter::read_number(value, 0, 12, n) ? "" : "--shift takes a number from 0 to 12";
}

constexpr converter::OptionRow kOptions[] = {
    {"--shift", "N", "move every key N semitones up", check_shift},
    {"--loud", "", "play the notes at velocity 127"},
};

bool convert_probe(const converter::SongInput& input, const converter::CommandLine& line,
                   std::string& smf, converter::Report& report) {
  if (!input.bytes.starts_with("PROBE\n")) return report.fail("not a probe song");
  std::istringstream lines{std::string(input.bytes.substr(6))};
  int shift = 0;
  converter::read_number(line.value("--shift", "0"), 0, 12, shift);
  const int velocity = line.has("--loud") ? 127 : 100;
  converter::EventList part;
  int64_t tick = 0;
  for (std::string text; std::getline(lines, text);) {
    if (text.starts_with("warn ")) report.warn(text.substr(5));
    if (text.starts_with("fail ")) return report.fail(text.substr(5));
    if (text.starts_with("throw ")) throw std::runtime_error(text.substr(6));
    if (text.starts_with("note ")) {
      const int key = std::stoi(text.substr(5)) + shift;
      part.channel(tick, 0x90, key, velocity);
      part.channel(tick + 48, 0x80, key, 0);
      tick += 48;
    }
  }
  converter::SmfAssembly assembly;
  if (!assembly.add_track(part.finish(static_cast<uint32_t>(tick)), "part 1", report)) {
    return false;
  }
  converter::EventList conductor;
  conductor.tempo(0, converter::tempo_microseconds(120));
  return assembly.finish(conductor.finish(static_cast<uint32_t>(tick)), 48, "conductor", smf,
                         report);
}

constexpr converter::ConverterRow kProbe = {
    "probe2smf",   "1.0", "Converts probe songs into Standard MIDI Files of format 1.",
    kOptions,      "",    1 << 10,
    convert_probe,
};

}  // namespace

int main(int argc, char** argv) {
  return converter::run_converter(kProbe, argc, argv);
}
