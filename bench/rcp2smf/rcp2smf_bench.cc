// rcp2smf on a large song, in figures from one run: a song of 36 tracks and 200,000 records with
// loops and same measures (built here), converted in memory (reading, playing and writing the SMF
// bytes) and by the program from a file to a file. The goal: at least 50 MB/s of SMF both ways.
// Each is given by the wall clock and by the CPU time spent, which a busy machine disturbs less.
// Usage: rcp2smf_bench [TRACKS [EVENTS]]   (default 36 tracks, 200000 records)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "libs/converter/tests/conversion_timing.h"
#include "libs/rcp/song_conversion.h"
#include "libs/rcp/song_reader.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"

namespace {

using converter_testing::megabytes;
using converter_testing::Timing;

// Converts the song in memory; the SMF's size, or 0 when it failed.
size_t convert_once(const std::string& file) {
  rcp::Song song;
  rcp::Report report;
  std::string smf;
  auto no_control_files = [](const std::string&) { return std::optional<std::string>(); };
  if (!rcp::read_song(file, rcp::NameHint::kAny, song, report) ||
      !rcp::convert_song(song, {}, no_control_files, smf, report)) {
    fprintf(stderr, "the conversion failed: %s\n", report.error.c_str());
    return 0;
  }
  return smf.size();
}

void row(const char* what, const Timing& timing, size_t smf_size) {
  printf("%-12s %6d %10.2f %10.2f %14.1f %14.1f\n", what, timing.runs, timing.wall_each() * 1e3,
         timing.cpu_each() * 1e3, megabytes(smf_size) / timing.wall_each(),
         megabytes(smf_size) / timing.cpu_each());
}

}  // namespace

int main(int argc, char** argv) {
  int tracks = argc > 1 ? atoi(argv[1]) : 36;
  int events = argc > 2 ? atoi(argv[2]) : 200000;
  if (tracks < 1 || tracks > 36 || events < tracks) {
    fprintf(stderr, "usage: rcp2smf_bench [TRACKS (1-36) [EVENTS]]\n");
    return 2;
  }
  std::string file = rcp_testing::rcp_file(rcp_testing::large_song(tracks, events));
  printf("song: %d tracks, %d records with loops and same measures, %.2f MB of RCP\n", tracks,
         events, megabytes(file.size()));

  size_t smf_size = 0;
  Timing timing;
  if (!converter_testing::time_in_memory([&] { return (smf_size = convert_once(file)) > 0; },
                                         timing)) {
    return 1;
  }
  printf("SMF: %.2f MB\n\n", megabytes(smf_size));
  printf("%-12s %6s %10s %10s %14s %14s\n", "", "runs", "wall ms", "CPU ms", "MB/s SMF wall",
         "MB/s SMF CPU");
  row("in memory", timing, smf_size);

  // The program, file to file.
  const converter_testing::BenchDirectory dir("rcp2smf-bench");
  if (!dir.made()) return 1;
  slg_testing::write_file(dir.file("BIG.RCP"), file);
  if (!converter_testing::time_runs(
          [&](double& cpu) {
            return converter_testing::run_program_once(RCP2SMF_BINARY, dir.file("BIG.RCP"),
                                                       dir.file("BIG.MID"), cpu);
          },
          timing)) {
    fprintf(stderr, "rcp2smf failed\n");
    return 1;
  }
  row("the program", timing, std::filesystem::file_size(dir.file("BIG.MID")));
  printf("goal: at least 50 MB/s of SMF\n");
  return 0;
}
