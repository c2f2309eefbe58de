// Songs of the MM2 group made by the tests, the benchmark and the demo, byte by byte from a
// description, so that no song from elsewhere is needed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mm2_testing {

// ---- MMC (Micro Musician) ----

using MmcRecord = std::array<uint8_t, 4>;

MmcRecord mmc_note(int key, int step, int gate, int velocity);
MmcRecord mmc_rest(int step);
MmcRecord mmc_command(int code, int step, int b = 0, int c = 0);  // E0-E4, D0, FA
MmcRecord mmc_bar();
MmcRecord mmc_repeat_start();
MmcRecord mmc_repeat_end(int times);
// F0 marks: 0 D.S., 1 Segno, 2 To Coda, 3 Coda, 4 1st ending, 5 2nd ending, 6 Fine.
MmcRecord mmc_mark(int kind);
inline constexpr int kDalSegno = 0, kSegno = 1, kToCoda = 2, kCoda = 3, kFirstEnding = 4,
                     kSecondEnding = 5, kFine = 6;

// A rhythm pattern's entries: timing (48 a quarter note) and the byte after it.
using PatternEntry = std::pair<int, int>;
PatternEntry rhythm_hit(int timing, int instrument, int strength);  // instrument 1-32, strength 1-8
PatternEntry rhythm_length(int ticks);

struct MmcRhythmPlan {
  std::vector<int> order;  // pattern numbers from 1, one a bar
  std::array<int, 32> notes{};
  std::array<int, 32> gates{};
  int channel = 9;
  std::array<int, 64> lengths{};
  std::array<int, 8> velocities = {16, 32, 48, 64, 80, 96, 112, 127};
  std::vector<std::vector<PatternEntry>> patterns;  // padded with empty ones up to 64
};

struct MmcPlan {
  std::string magic = "MC";
  std::string title;
  int timebase = 48;
  int tempo = 120;
  int numerator = 4;
  int denominator = 4;
  std::array<int, 16> keys{};
  std::array<int, 16> channels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::array<std::string, 16> comments;
  std::array<std::vector<MmcRecord>, 16> tracks;  // each gets its end
  MmcRhythmPlan rhythm;
};

std::string mmc_file(const MmcPlan& song);

// ---- MM2 (Micro Musician 2) ----

std::string mm2_note(int key, int step, int gate, int velocity);    // 8 bytes
std::string mm2_command(int code, int step, int a = 0, int b = 0);  // B0, C0, E0, F0: 4 bytes
std::string mm2_end();                                              // FF FC
std::string mm2_pattern_start();                                    // FF F9
std::string mm2_wait(int ticks);                                    // 00 tt
std::string mm2_hit(int key, int strength);
std::string mm2_order(int pattern);  // an entry of the rhythm order

struct Mm2Plan {
  int numerator = 4;
  int denominator = 4;
  int tempo = 120;
  std::array<int, 17> channels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 9};
  std::array<int, 17> volumes{};
  std::array<int, 17> pans{};
  std::array<int, 8> velocities = {16, 32, 48, 64, 80, 96, 112, 127};
  // The 16 tracks, the rhythm order and the rhythm patterns, as their bytes; each is padded to
  // 16 bytes with zeros.
  std::array<std::string, 18> sections;
};

std::string mm2_file(const Mm2Plan& song);

// ---- ESEQ (Yamaha) ----

std::string eseq_delay(int ticks);  // F3 xx or F4 lo hi
std::string eseq_message(int status, int data1, int data2 = -1);
std::string eseq_bar(int numerator, int power);
std::string eseq_tempo(int factor);
std::string eseq_prefix(int channel);

struct EseqPlan {
  bool second_variant = false;      // "Q11V1.00", its stream at 0x200
  std::optional<size_t> stream_at;  // in place of 0x77 (or 0x200), for the other readings
  int tempo_byte = 91;              // 120 beats a minute
  std::string title;
  std::string stream;                    // the messages; F1 00 goes before them and F2 after
  std::optional<uint32_t> length_field;  // in place of the true stream length
  size_t pad_to = 2048;                  // with F6, as converters leave them
};

std::string eseq_file(const EseqPlan& song);

}  // namespace mm2_testing
