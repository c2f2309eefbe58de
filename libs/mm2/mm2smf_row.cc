// mm2smf's row of the converters' table and its reader's call: the program runs it
// (tools/mm2smf/mm2smf_main.cc), and quon-view converts a song with it in memory.
#include "libs/mm2/mm2smf_row.h"

#include <string>

#include "libs/converter/loop_options.h"
#include "libs/mm2/song_conversion.h"

namespace mm2 {

namespace {

// Far larger than any song of these formats: an MM2 song's sections reach a megabyte at most.
constexpr uint64_t kLargestSong = uint64_t{64} << 20;

std::string check_fa_tempo(std::string_view value) {
  return value == "bpm" || value == "factor" ? "" : "--fa-tempo takes bpm or factor";
}

constexpr converter::OptionRow kOptions[] = {
    converter::kLoopsOption,
    converter::kFadeOption,
    {"--fa-tempo", "READING",
     "how an MMC song's tempo records are read: bpm (the new tempo,\nas unless asked) or factor "
     "(a factor of the header's tempo, 64\nfor the same)",
     check_fa_tempo},
};

bool convert_group_song(const converter::SongInput& input, const converter::CommandLine& line,
                        std::string& smf, converter::Report& report) {
  const converter::LoopOptions loops = converter::loop_options(line);
  mm2::ReadOptions options;
  options.limits.loops = loops.loops;
  options.fade_bars = loops.fade_bars;
  options.fa_tempo = line.value("--fa-tempo", "bpm") == "factor" ? mm2::FaTempo::kFactor
                                                                 : mm2::FaTempo::kBeatsPerMinute;
  return mm2::convert_song(input.bytes, options, smf, report);
}

}  // namespace

const converter::ConverterRow kMm2smf = {
    "mm2smf",
    CONVERTER_VERSION,
    "Converts songs of Micro Musician (MMC), Micro Musician 2 (MM2) and Yamaha ESEQ (the SEQ\n"
    "of the MM2 group) into Standard MIDI Files of format 1. The format is told by the\n"
    "file's signature, whatever its extension.",
    kOptions,
    "MMC tracks are played as a score is read: repeats with their counts, 1st and 2nd\n"
    "endings, D.S., To Coda and Fine; mm2smf(1) tells what else is converted and how.\n",
    kLargestSong,
    convert_group_song,
};

}  // namespace mm2
