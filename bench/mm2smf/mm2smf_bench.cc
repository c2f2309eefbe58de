// mm2smf on large songs, in figures from one run: MMC songs (16 tracks of notes and a rhythm
// part, half of their bars in repeats, and all of them: the song plays twice), an MM2 song (16
// tracks of notes; its sections reach a megabyte at most) and an ESEQ stream of 16 channels, each
// of about MEGABYTES (8) MB, built here, converted in memory (reading, playing and writing the SMF
// bytes) and by the program from a file to a file. The goal: at least 50 MB/s of song read. Each
// figure is given by the wall clock and by the CPU time spent, which a busy machine disturbs
// less.
// Usage: mm2smf_bench [MEGABYTES]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "libs/converter/tests/conversion_timing.h"
#include "libs/mm2/song_conversion.h"
#include "libs/mm2/tests/large_songs.h"
#include "libs/slg/tests/test_support.h"

namespace {

using converter_testing::megabytes;
using converter_testing::Timing;

// Converts the song in memory; the SMF's size, or 0 when it failed.
size_t convert_once(const std::string& file) {
  mm2::ReadOptions options;
  // Every note of these songs is played: the budget is the song's, not a bound to stop at.
  options.limits.max_played = uint64_t{1} << 26;
  options.limits.max_work = uint64_t{1} << 28;
  converter::Report report;
  std::string smf;
  if (!mm2::convert_song(file, options, smf, report)) {
    fprintf(stderr, "the conversion failed: %s\n", report.error.c_str());
    return 0;
  }
  return smf.size();
}

void row(const std::string& what, size_t song_size, size_t smf_size, const Timing& timing) {
  printf("%-22s %9.2f %9.2f %6d %10.2f %10.2f %15.1f %15.1f\n", what.c_str(), megabytes(song_size),
         megabytes(smf_size), timing.runs, timing.wall_each() * 1e3, timing.cpu_each() * 1e3,
         megabytes(song_size) / timing.wall_each(), megabytes(song_size) / timing.cpu_each());
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes_wanted = argc > 1 ? atof(argv[1]) : 8;
  if (megabytes_wanted <= 0 || megabytes_wanted > 200) {
    fprintf(stderr, "usage: mm2smf_bench [MEGABYTES (up to 200)]\n");
    return 2;
  }
  const size_t bytes = static_cast<size_t>(megabytes_wanted * 1e6);
  // The program's runs, file to file.
  const converter_testing::BenchDirectory dir("mm2smf-bench");
  if (!dir.made()) return 1;
  printf("%-22s %9s %9s %6s %10s %10s %15s %15s\n", "song", "song MB", "SMF MB", "runs", "wall ms",
         "CPU ms", "MB/s song wall", "MB/s song CPU");
  struct Format {
    const char* name;
    std::string (*make)(size_t);
  } formats[] = {{"MMC", [](size_t n) { return mm2_testing::large_mmc(n, 8); }},
                 {"MMC repeated", [](size_t n) { return mm2_testing::large_mmc(n, 16); }},
                 {"MM2", mm2_testing::large_mm2},
                 {"ESEQ", mm2_testing::large_eseq}};
  for (const Format& f : formats) {
    const std::string file = f.make(bytes);
    size_t smf_size = 0;
    Timing timing;
    if (!converter_testing::time_in_memory([&] { return (smf_size = convert_once(file)) > 0; },
                                           timing)) {
      return 1;
    }
    row(std::string(f.name) + ", in memory", file.size(), smf_size, timing);

    const std::string song_path = dir.file("SONG.BIN"), smf_path = dir.file("SONG.MID");
    slg_testing::write_file(song_path, file);
    if (!converter_testing::time_runs(
            [&](double& cpu) {
              return converter_testing::run_program_once(MM2SMF_BINARY, song_path, smf_path, cpu);
            },
            timing)) {
      fprintf(stderr, "mm2smf failed on the %s song\n", f.name);
      return 1;
    }
    row(std::string(f.name) + ", program", file.size(), std::filesystem::file_size(smf_path),
        timing);
  }
  printf("goal: at least 50 MB/s of song read\n");
  return 0;
}
