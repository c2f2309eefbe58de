// libFuzzer target of the MM2 reader. An input whose first byte is odd is laid out as a song: its
// next 36 bytes are the ends of the eighteen sections (kept within the input), the rest their
// records; any other input is read as a whole file.
#include <cstdint>
#include <string>

#include "libs/mm2/fuzz/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size == 0 || (data[0] & 1) == 0) {
    mm2_fuzz::check_song(input, size > 0 ? data[0] : 0);
    return 0;
  }
  std::string file(0xD40, '\0');
  file.replace(0, 24, "MicroMusicianVer2.00SNG ");
  file[0x194] = 4;
  file[0x195] = 4;
  file[0x196] = 120;
  for (int i = 0; i < 17; ++i) file[0x1A9 + i] = static_cast<char>(i);
  const std::string body = input.substr(std::min<size_t>(size, 37));
  const size_t words = (body.size() + 15) / 16;
  size_t end = 0;
  for (size_t k = 0; k < 18; ++k) {
    const size_t step = 1 + k < size ? data[1 + k] % 4 : 1;
    end = std::min(words, end + step);
    file[0x200 + 2 * k] = static_cast<char>(end & 0xFF);
    file[0x201 + 2 * k] = static_cast<char>(end >> 8);
  }
  file += body;
  mm2_fuzz::check_song(file, data[0]);
  return 0;
}
