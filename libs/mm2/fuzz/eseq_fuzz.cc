// libFuzzer target of the ESEQ reader. An input whose first byte is odd is the stream of a song
// behind a valid header (of the second variant when bit 1 is set too, its length field true when
// bit 2 is); any other input is read as a whole file.
#include <cstdint>
#include <string>

#include "libs/mm2/fuzz/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size == 0 || (data[0] & 1) == 0) {
    mm2_fuzz::check_song(input, size > 0 ? data[0] : 0);
    return 0;
  }
  const bool second = (data[0] & 2) != 0;
  std::string file(second ? 0x200 : 0x77, '\0');
  file.replace(0, 3, std::string("\xFE\x00\x00", 3));
  file.replace(7, 8, "COM-ESEQ");
  if (second) file.replace(0x0F, 8, "Q11V1.00");
  file[0x33] = 91;
  const std::string stream = input.substr(1);
  const uint32_t length = (data[0] & 4) != 0 ? static_cast<uint32_t>(stream.size()) : 7;
  for (int i = 0; i < 4; ++i) file[0x1F + i] = static_cast<char>(length >> (8 * i) & 0xFF);
  file += stream;
  mm2_fuzz::check_song(file, data[0]);
  return 0;
}
