// A converter program whole: its main is one row that says what the program is called, how its
// usage reads, its own options and the procedure that turns a song's bytes into an SMF; the
// rest is the same in every converter. Each FILE is found under any letter case of its name and
// read whole; its SMF goes beside it (MID or mid after the case of its extension), to -o OUT or
// to standard output, through libs/output, whole or not at all and never over the song itself.
// What a conversion changed goes to standard error: each warning on a line of its own, or with
// -v one line a song. Exit status 0 when every SMF was written, 1 when one was not, 2 for a
// wrong command line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "libs/converter/command_line.h"
#include "libs/converter/report.h"

namespace converter {

// A song as the program has read it.
struct SongInput {
  std::string path;  // the file as found (in its own letter case), or "-" for standard input
  std::string_view bytes;
};

struct ConverterRow {
  const char* program;       // "rcp2smf": its messages and temporary files go by this name
  const char* version;       // what --version shows after the name
  std::string_view summary;  // the usage's first sentence: what the program converts
  std::span<const OptionRow> options;
  std::string_view notes;  // lines of the usage after the options (each with its "\n")
  uint64_t largest_song;   // bytes: a larger file is refused unread
  // The SMF of one song; false with report.error when it cannot be converted. Warnings go into
  // the report either way.
  bool (*convert)(const SongInput& song, const CommandLine& line, std::string& smf, Report& report);
};

// The program's whole work, first thing in its main: holds descriptors 0 to 2 open, parses the
// command line, converts each FILE, and gives the exit status. An exception that leaves a
// conversion is said as that song's failure, and the songs after it are converted all the same.
int run_converter(const ConverterRow& row, int argc, char** argv);

}  // namespace converter
