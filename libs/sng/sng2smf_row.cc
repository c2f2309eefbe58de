// sng2smf's row of the converters' table and its reader's call: the program runs it
// (tools/sng2smf/sng2smf_main.cc), and quon-view converts a song with it in memory.
#include "libs/sng/sng2smf_row.h"

#include <string>

#include "libs/sng/song_conversion.h"
#include "libs/sng/song_reader.h"

namespace sng {

namespace {

// Far larger than a song of 16 parts whose areas have 16-bit lengths.
constexpr uint64_t kLargestSong = uint64_t{16} << 20;

constexpr converter::OptionRow kOptions[] = {
    {"--no-lead-in", "",
     "start the song at once, without Ballade's count-in bar (and so\n"
     "without the resets of the setup)"},
    {"--no-setup", "",
     "send no setup for a GS or GM module: no resets, no drum channels,\n"
     "no MT-32 tones for LA parts"},
};

bool convert_sng(const converter::SongInput& input, const converter::CommandLine& line,
                 std::string& smf, converter::Report& report) {
  sng::Song song;
  if (!sng::read_song(input.bytes, song, report)) return false;
  sng::ConversionOptions options;
  options.lead_in = !line.has("--no-lead-in");
  options.setup = !line.has("--no-setup");
  return sng::convert_song(song, options, smf, report);
}

}  // namespace

const converter::ConverterRow kSng2smf = {
    "sng2smf",
    CONVERTER_VERSION,
    "Converts songs of Ballade (SNG files of versions 1.00 to 4.00) into Standard MIDI Files\n"
    "of format 1.",
    kOptions,
    "The song starts after a count-in bar that holds a setup for a GS or GM module;\n"
    "sng2smf(1) tells what else is converted and how.\n",
    kLargestSong,
    convert_sng,
};

}  // namespace sng
