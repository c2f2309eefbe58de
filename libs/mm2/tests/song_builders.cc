/*
 * Turns plans of songs into the bytes of three file formats. The small functions make one record
 * or message each, which callers join into tracks, sections or streams; the three file functions
 * then fill a header at fixed offsets and append those blocks with their end marks, tables and
 * lengths. Numbers are narrowed to bytes without a check, so a plan can also describe a song that
 * is wrong on purpose. Strings with zero bytes are built from character lists or with an explicit
 * length, since a plain literal would stop at the first zero.
 */
#include "libs/mm2/tests/song_builders.h"

namespace mm2_testing {
namespace {

// Keeps the low eight bits: 300 becomes 44.
uint8_t u8(int v) {
  return static_cast<uint8_t>(v);
}

char ch(int v) {
  return static_cast<char>(v);
}

void put(std::string& file, size_t offset, const std::string& bytes) {
  // Grows the file with zeros when the bytes reach past its end, then overwrites as many bytes as
  // it writes, so nothing behind them moves.
  if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), '\0');
  file.replace(offset, bytes.size(), bytes);
}

std::string record_bytes(const MmcRecord& r) {
  return {ch(r[0]), ch(r[1]), ch(r[2]), ch(r[3])};
}

// Closes a block of an MMC file, with the kind in the fourth byte; mmc_mark instead puts F0 first
// and its kind second.
std::string mark(int kind) {
  return {'\xFF', '\xFF', '\xFF', ch(kind)};
}

}  // namespace

MmcRecord mmc_note(int key, int step, int gate, int velocity) {
  return {u8(key), u8(step), u8(gate), u8(velocity)};
}
MmcRecord mmc_rest(int step) {
  // The step still passes time, while gate and velocity are 0.
  return {60, u8(step), 0, 0};
}
MmcRecord mmc_command(int code, int step, int b, int c) {
  return {u8(code), u8(step), u8(b), u8(c)};
}
MmcRecord mmc_bar() {
  return {0xFD, 0, 0, 0};
}
MmcRecord mmc_repeat_start() {
  return {0xFC, 0, 0, 0};
}
MmcRecord mmc_repeat_end(int times) {
  return {0xFB, u8(times), 0, 0};
}
MmcRecord mmc_mark(int kind) {
  return {0xF0, u8(kind), 0, 0};
}

PatternEntry rhythm_hit(int timing, int instrument, int strength) {
  // Strength takes the top three bits and the instrument the low five, both counted from 0:
  // strength 6 on instrument 3 gives 5 << 5 | 2 = 0xA2.
  return {timing, (strength - 1) << 5 | (instrument - 1)};
}
PatternEntry rhythm_length(int ticks) {
  return {ticks, 0};
}

std::string mmc_file(const MmcPlan& song) {
  std::string file(0x200, '\0');
  put(file, 0, song.magic);
  std::string title = song.title;
  // Cut or padded to 30 bytes, so that it ends at 0x20, where the timebase stands.
  title.resize(30, ' ');
  put(file, 0x02, title);
  file[0x20] = ch(song.timebase);
  file[0x21] = ch(song.tempo);
  file[0x22] = ch(song.numerator);
  file[0x23] = ch(song.denominator);
  for (size_t t = 0; t < 16; ++t) {
    file[0x30 + t] = ch(song.keys[t]);
    file[0x40 + t] = ch(song.channels[t]);
    std::string comment = song.comments[t];
    comment.resize(16, ' ');
    put(file, 0x70 + 16 * t, comment);
  }
  for (size_t t = 0; t < 16; ++t) {
    for (const MmcRecord& r : song.tracks[t]) file += record_bytes(r);
    // Each track gets its end even when empty, and a mark follows the eighth and the sixteenth, so
    // the tracks can be told apart by position alone.
    file += "\xFE\xFE\xFE\xFE";
    if (t == 7) file += mark(0xF0);
    if (t == 15) file += mark(0xF1);
  }
  const MmcRhythmPlan& rhythm = song.rhythm;
  for (int p : rhythm.order) file += record_bytes({u8(p), 0x30, 0, 0});
  file += "\xFE\xFE\xFE\xFE";
  file += mark(0xF3);
  // The tables fill this block to its last byte: 64 lengths from 0x362 end at 0x3A2, and 8
  // velocities from there end at 0x3AA.
  std::string header(0x3AA, '\0');
  for (size_t i = 0; i < 32; ++i) {
    header[i] = ch(rhythm.notes[i]);
    header[0x20 + i] = ch(rhythm.channel);
    header[0x42 + i] = ch(rhythm.gates[i]);
  }
  header[0x41] = ch(rhythm.channel);
  for (size_t p = 0; p < 64; ++p) header[0x362 + p] = ch(rhythm.lengths[p]);
  for (size_t s = 0; s < 8; ++s) header[0x3A2 + s] = ch(rhythm.velocities[s]);
  file += header;
  file += mark(0xF4);
  // Writes 64 patterns whatever the plan holds: missing ones are just their FE FE, and those past
  // 64 are left out.
  for (size_t p = 0; p < 64; ++p) {
    if (p < rhythm.patterns.size()) {
      for (const auto& [timing, value] : rhythm.patterns[p]) {
        file += ch(timing);
        file += ch(value);
      }
    }
    file += "\xFE\xFE";
  }
  file += mark(0xF5);
  return file;
}

std::string mm2_note(int key, int step, int gate, int velocity) {
  return {ch(key), ch(step), ch(gate), ch(velocity), 0, 0, 0, 0};
}
std::string mm2_command(int code, int step, int a, int b) {
  return {ch(code), ch(step), ch(a), ch(b)};
}
std::string mm2_end() {
  return {'\xFF', '\xFC', 0, 0};
}
std::string mm2_pattern_start() {
  return {'\xFF', '\xF9', 0, 0};
}
std::string mm2_wait(int ticks) {
  return {0, ch(ticks), 0, 0};
}
std::string mm2_hit(int key, int strength) {
  return {ch(key), 0, 0, ch(strength)};
}
std::string mm2_order(int pattern) {
  return {ch(pattern), 0, 0, 0};
}

std::string mm2_file(const Mm2Plan& song) {
  std::string file(0xD40, '\0');
  put(file, 0, "MicroMusicianVer2.00SNG ");
  file[0x194] = ch(song.numerator);
  file[0x195] = ch(song.denominator);
  file[0x196] = ch(song.tempo);
  for (size_t i = 0; i < 17; ++i) {
    file[0x1A9 + i] = ch(song.channels[i]);
    file[0x1BA + i] = ch(song.volumes[i]);
    file[0x1ED + i] = ch(song.pans[i]);
  }
  for (size_t s = 0; s < 8; ++s) file[0xD32 + s] = ch(song.velocities[s]);
  // Sections written so far, in units of 16 bytes. The table stores this running sum, so each
  // entry tells where its section ends, and an empty section repeats the entry before it. Two
  // bytes an entry limit the sum to 65535 units.
  size_t words = 0;
  for (size_t k = 0; k < 18; ++k) {
    std::string section = song.sections[k];
    // Rounds up to a multiple of 16: 12 bytes become 16, while 0 and 16 stay.
    section.resize((section.size() + 15) / 16 * 16, '\0');
    file += section;
    words += section.size() / 16;
    file[0x200 + 2 * k] = ch(static_cast<int>(words & 0xFF));
    file[0x201 + 2 * k] = ch(static_cast<int>(words >> 8));
  }
  return file;
}

std::string eseq_delay(int ticks) {
  // Braces make a string of these two characters; parentheses would take the first as a count.
  if (ticks < 256) return {'\xF3', ch(ticks)};
  // The low seven bits go first: 384 is written F4 00 03.
  return {'\xF4', ch(ticks & 0x7F), ch(ticks >> 7)};
}
std::string eseq_message(int status, int data1, int data2) {
  std::string m = {ch(status), ch(data1)};
  // A negative data2 leaves the second data byte out, for messages that have only one.
  if (data2 >= 0) m += ch(data2);
  return m;
}
std::string eseq_bar(int numerator, int power) {
  return {'\xF9', ch(numerator), ch(power)};
}
std::string eseq_tempo(int factor) {
  return {'\xFB', ch(factor & 0x7F), ch(factor >> 7)};
}
std::string eseq_prefix(int channel) {
  return {'\xFF', ch(channel)};
}

std::string eseq_file(const EseqPlan& song) {
  // A given stream_at wins over the variant's own place. It must lie above 0x35, as the header
  // bytes below are set by index.
  const size_t stream_at = song.stream_at.value_or(song.second_variant ? 0x200 : 0x77);
  std::string file(stream_at, '\0');
  put(file, 0, std::string("\xFE\x00\x00\xFF\xFF\x00\x00", 7));
  put(file, 7, "COM-ESEQ");
  if (song.second_variant) put(file, 0x0F, "Q11V1.00");
  file[0x33] = ch(song.tempo_byte);
  file[0x24] = ch(song.tempo_byte);
  file[0x34] = 4;
  file[0x35] = 4;
  // The title's 32 bytes end at 0x77. With an earlier stream they would lengthen the header and
  // push the stream away from stream_at.
  if (stream_at >= 0x77) {
    std::string title = song.title;
    title.resize(32, ' ');
    put(file, 0x57, title);
  }
  const std::string stream = std::string("\xF1\x00", 2) + song.stream + "\xF2";
  // The true length counts the F1 00 and the F2 as well; it is stored low byte first.
  const uint32_t length = song.length_field.value_or(static_cast<uint32_t>(stream.size()));
  for (size_t i = 0; i < 4; ++i) file[0x1F + i] = ch(static_cast<int>(length >> (8 * i) & 0xFF));
  file += stream;
  // Fills up to the next multiple of pad_to: 300 bytes become 2048. A file already at a multiple
  // stays as it is, and 0 turns padding off.
  if (song.pad_to > 0 && file.size() % song.pad_to != 0) {
    file.resize((file.size() / song.pad_to + 1) * song.pad_to, '\xF6');
  }
  return file;
}

}  // namespace mm2_testing
