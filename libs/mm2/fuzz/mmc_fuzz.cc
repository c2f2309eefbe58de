// libFuzzer target of the MMC reader. An input whose first byte is odd is taken as what follows
// the header of a song (the track data, the rhythm part), the header's meter and tempo from its
// next bytes, so that the fuzzer reaches the score reading from an empty corpus; any other input
// is read as a whole file.
#include <cstdint>
#include <string>

#include "libs/mm2/fuzz/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size == 0 || (data[0] & 1) == 0) {
    mm2_fuzz::check_song(input, size > 0 ? data[0] : 0);
    return 0;
  }
  std::string file(0x200, '\0');
  file.replace(0, 2, "MC");
  file[0x20] = 0x30;
  file[0x21] = static_cast<char>(size > 1 ? data[1] : 120);
  file[0x22] = static_cast<char>(size > 2 ? 1 + data[2] % 16 : 4);
  file[0x23] = 4;
  for (int t = 0; t < 16; ++t) file[0x40 + t] = static_cast<char>(t);
  file += input.substr(std::min<size_t>(size, 3));
  mm2_fuzz::check_song(file, data[0]);
  return 0;
}
