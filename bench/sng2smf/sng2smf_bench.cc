// sng2smf beside rcp2smf, in figures from one run: each converts a large song of its own format
// that the tests' builders make (for sng2smf a v4 song of 16 parts with areas as full as their
// 16-bit lengths allow; for rcp2smf a song of 36 tracks and 200,000 records), in memory (reading,
// playing and writing the SMF bytes) and as the program from a file to a file. The figures are
// MB/s of song read, by the wall clock and by the CPU time spent, which a busy machine disturbs
// less. The goal for sng2smf: at least 50 MB/s.
// Usage: sng2smf_bench

#include <cstdio>
#include <optional>
#include <string>

#include "libs/converter/tests/conversion_timing.h"
#include "libs/rcp/song_conversion.h"
#include "libs/rcp/song_reader.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"
#include "libs/sng/song_conversion.h"
#include "libs/sng/song_reader.h"
#include "libs/sng/tests/song_builder.h"

namespace {

using converter_testing::megabytes;
using converter_testing::Timing;

bool convert_sng(const std::string& file) {
  sng::Song song;
  converter::Report report;
  std::string smf;
  if (sng::read_song(file, song, report) && sng::convert_song(song, {}, smf, report)) return true;
  fprintf(stderr, "sng2smf's conversion failed: %s\n", report.error.c_str());
  return false;
}

bool convert_rcp(const std::string& file) {
  rcp::Song song;
  rcp::Report report;
  std::string smf;
  auto no_control_files = [](const std::string&) { return std::optional<std::string>(); };
  if (rcp::read_song(file, rcp::NameHint::kAny, song, report) &&
      rcp::convert_song(song, {}, no_control_files, smf, report)) {
    return true;
  }
  fprintf(stderr, "rcp2smf's conversion failed: %s\n", report.error.c_str());
  return false;
}

void row(const char* what, size_t song_size, const Timing& timing) {
  printf("%-22s %6d %10.2f %10.2f %15.1f %15.1f\n", what, timing.runs, timing.wall_each() * 1e3,
         timing.cpu_each() * 1e3, megabytes(song_size) / timing.wall_each(),
         megabytes(song_size) / timing.cpu_each());
}

bool in_memory(const char* what, const std::string& file, bool (*convert)(const std::string&)) {
  Timing timing;
  if (!converter_testing::time_in_memory([&] { return convert(file); }, timing)) return false;
  row(what, file.size(), timing);
  return true;
}

bool the_program(const char* what, const std::string& program, size_t song_size,
                 const std::string& song, const std::string& out) {
  Timing timing;
  if (!converter_testing::time_runs(
          [&](double& cpu) { return converter_testing::run_program_once(program, song, out, cpu); },
          timing)) {
    return false;
  }
  row(what, song_size, timing);
  return true;
}

}  // namespace

int main() {
  const std::string sng_song = sng_testing::sng_file(sng_testing::large_song());
  const std::string rcp_song = rcp_testing::rcp_file(rcp_testing::large_song(36, 200000));
  printf(
      "songs: %.2f MB of SNG (16 parts, full areas), %.2f MB of RCP (36 tracks, 200000 "
      "records)\n\n",
      megabytes(sng_song.size()), megabytes(rcp_song.size()));
  printf("%-22s %6s %10s %10s %15s %15s\n", "", "runs", "wall ms", "CPU ms", "MB/s song wall",
         "MB/s song CPU");
  if (!in_memory("sng2smf in memory", sng_song, convert_sng)) return 1;
  if (!in_memory("rcp2smf in memory", rcp_song, convert_rcp)) return 1;

  // The programs, file to file.
  const converter_testing::BenchDirectory dir("sng2smf-bench");
  if (!dir.made()) return 1;
  slg_testing::write_file(dir.file("BIG.SNG"), sng_song);
  slg_testing::write_file(dir.file("BIG.RCP"), rcp_song);
  if (!the_program("sng2smf the program", SNG2SMF_BINARY, sng_song.size(), dir.file("BIG.SNG"),
                   dir.file("SNG.MID")) ||
      !the_program("rcp2smf the program", RCP2SMF_BINARY, rcp_song.size(), dir.file("BIG.RCP"),
                   dir.file("RCP.MID"))) {
    fprintf(stderr, "a program failed\n");
    return 1;
  }
  printf("goal: at least 50 MB/s of song read for sng2smf\n");
  return 0;
}
