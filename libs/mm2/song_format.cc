#include "libs/mm2/song_format.h"

namespace mm2 {
namespace {

bool holds_at(std::string_view bytes, size_t offset, std::string_view text) {
  return bytes.size() >= offset + text.size() && bytes.substr(offset, text.size()) == text;
}

uint8_t byte_at(std::string_view bytes, size_t offset) {
  return static_cast<uint8_t>(bytes[offset]);
}

// The header of an MMC song as Micro Musician writes it: a time base of 48, a meter of 1 to 16
// beats of a power of two up to 32.
bool mmc_header_plausible(std::string_view bytes) {
  if (bytes.size() < 0x24 || byte_at(bytes, 0x20) != 0x30) return false;
  const int numerator = byte_at(bytes, 0x22), denominator = byte_at(bytes, 0x23);
  return numerator >= 1 && numerator <= 16 && denominator >= 1 && denominator <= 32 &&
         (denominator & (denominator - 1)) == 0;
}

// What a file of another format is, for the refusal; empty when it is not one of these.
std::string other_format(std::string_view bytes) {
  if (holds_at(bytes, 0, "MThd")) return "it is a Standard MIDI File already";
  if (holds_at(bytes, 0, "RIFF") && holds_at(bytes, 8, "RMID")) return "it is a RIFF MIDI file";
  if (holds_at(bytes, 0, "RCM-PC98V2.0") || holds_at(bytes, 0, "COME ON MUSIC")) {
    return "it is a song of Recomposer, which rcp2smf converts";
  }
  if (holds_at(bytes, 0, "pQES") || holds_at(bytes, 0, "SEQp")) {
    return "it is a PlayStation sequence";
  }
  return "";
}

// Whether the records from 0x200 on reach the end of the eighth track and the mark after it, as
// the track data of an MMC song do.
bool mmc_section_mark_found(std::string_view bytes) {
  int ends = 0;
  for (size_t at = 0x200; at + 4 <= bytes.size(); at += 4) {
    if (ends == 8) return bytes.substr(at, 4) == std::string_view("\xFF\xFF\xFF\xF0", 4);
    if (byte_at(bytes, at) == 0xFE) ++ends;
  }
  return false;
}

}  // namespace

bool identify_format(std::string_view bytes, SongFormat& format, std::string& refusal) {
  if (holds_at(bytes, 0, "MicroMusicianVer2")) {
    if (!holds_at(bytes, 0x14, "SNG")) {
      refusal = "is a file of Micro Musician 2 but no song (its tag does not end in SNG)";
      return false;
    }
    format = SongFormat::kMm2;
    return true;
  }
  if (holds_at(bytes, 0, std::string_view("\xFE\x00\x00", 3)) && holds_at(bytes, 7, "COM-ESEQ")) {
    format = SongFormat::kEseq;
    return true;
  }
  const bool mc = holds_at(bytes, 0, "MC");
  const bool zero = holds_at(bytes, 0, std::string_view("\0\0", 2));
  if ((mc && mmc_header_plausible(bytes)) || ((mc || zero) && mmc_section_mark_found(bytes))) {
    format = SongFormat::kMmc;
    return true;
  }
  refusal =
      "is no song of the MM2 group: mm2smf reads Micro Musician (MMC), Micro Musician 2 (MM2) "
      "and Yamaha ESEQ songs";
  if (std::string other = other_format(bytes); !other.empty()) refusal += "; " + other;
  return false;
}

}  // namespace mm2
