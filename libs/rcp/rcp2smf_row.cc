// rcp2smf's row of the converters' table and its reader's call: the program runs it
// (tools/rcp2smf/rcp2smf_main.cc), and quon-view converts a song with it in memory.
#include "libs/rcp/rcp2smf_row.h"

#include <optional>
#include <string>

#include "libs/converter/loop_options.h"
#include "libs/converter/output_names.h"
#include "libs/converter/song_file.h"
#include "libs/output/file_names.h"
#include "libs/rcp/control_file_names.h"
#include "libs/rcp/song_conversion.h"
#include "libs/rcp/song_reader.h"

namespace rcp {

namespace {

// Larger than any song of these formats, whose tracks the editors kept to 64 KiB each.
constexpr uint64_t kLargestSong = uint64_t{256} << 20;

// convert_rcp asks for the first two by these very spellings, so a name changed here must change
// there too. The last two are shared rows, whose values come through converter::loop_options.
constexpr converter::OptionRow kOptions[] = {
    {"--keep-muted", "",
     "keep the muted tracks, which are left out as the editor does not\nplay them"},
    {"--no-control-files", "",
     "do not look for the control files (CM6, GSD, MTD) a song names,\nand so send none of "
     "their settings before the song"},
    converter::kLoopsOption,
    converter::kFadeOption,
};

// Reads the song, turns the command line into conversion options and converts. A song that cannot
// be read ends it before smf is touched; both steps write to the same report.
bool convert_rcp(const converter::SongInput& input, const converter::CommandLine& line,
                 std::string& smf, converter::Report& report) {
  rcp::Song song;
  const rcp::NameHint hint =
      converter::has_extension(input.path, "MCP") ? rcp::NameHint::kMcp : rcp::NameHint::kAny;
  if (!rcp::read_song(input.bytes, hint, song, report)) return false;
  rcp::ConversionOptions conversion;
  conversion.keep_muted = line.has("--keep-muted");
  // A path of "-" names no place to look for other files, so control files are off then even
  // without the option.
  conversion.control_files = !line.has("--no-control-files") && input.path != "-";
  const converter::LoopOptions loops = converter::loop_options(line);
  conversion.limits.endless_passes = loops.loops;
  conversion.fade_bars = loops.fade_bars;
  // Tries the candidate names in order and gives the bytes of the first that can be read. A
  // candidate that fails is passed over and its error text dropped, so it leaves nothing in the
  // report; only when all fail is there no value. It holds references to this call's locals, so it
  // must not outlive the call.
  auto read_control_file = [&](const std::string& name) -> std::optional<std::string> {
    for (const std::string& candidate : rcp::control_file_candidates(input.path, name)) {
      std::string found = tool_output::find_ignoring_case(candidate);
      std::string data;
      std::string ignored;
      if (!found.empty() && converter::read_song_file(found, kLargestSong, data, ignored)) {
        return data;
      }
    }
    return std::nullopt;
  };
  return rcp::convert_song(song, conversion, read_control_file, smf, report);
}

}  // namespace

// The header's extern declaration gives this constant external linkage; without that include a
// const at namespace scope would be private to this source. The values follow the order of
// ConverterRow's members.
const converter::ConverterRow kRcp2smf = {
    "rcp2smf",
    CONVERTER_VERSION,
    "Converts songs of Recomposer (RCP, R36, G36, G18 and MCP files) into Standard MIDI Files\n"
    "of format 1.",
    kOptions,
    "A loop without end is played twice unless asked, time signatures are rebuilt from\n"
    "where the measures end, and the settings of the control files go in a setup measure\n"
    "before the song; rcp2smf(1) tells what else is converted and how.\n",
    kLargestSong,
    convert_rcp,
};

}  // namespace rcp
