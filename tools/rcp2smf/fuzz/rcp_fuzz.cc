// libFuzzer target: the reader and the conversion. Any bytes give an SMF or a message; an SMF made
// reads back as one. An input whose first byte is odd is taken as the records of one track of a
// song with a valid header (RCP, or G36 when bit 1 is set too), so that the fuzzer reaches the
// playing from an empty corpus; its next bytes set the timebase, channel, key, ST+ and mode.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "song_conversion.h"
#include "song_reader.h"
#include "tools/slgc/tests/smf_listing.h"

namespace {

std::string le(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

std::string song_around(const std::string& input) {
  const bool g36 = (input[0] & 2) != 0;
  std::string fields = input.substr(1, 5);
  fields.resize(5, '\0');
  std::string records = input.substr(std::min<size_t>(input.size(), 6));
  const size_t record = g36 ? 6 : 4;
  records.resize(records.size() / record * record);
  records += g36 ? std::string("\xFE\0\0\0\0\0", 6) : std::string("\xFE\0\0\0", 4);
  const int timebase = 1 + static_cast<uint8_t>(fields[0]);
  std::string file;
  if (g36) {
    file = std::string("COME ON MUSIC RECOMPOSER RCP3.0\0", 32);
    file.resize(0xC98, '\0');
    file.replace(0x208, 6, le(18, 2) + le(static_cast<uint32_t>(timebase), 2) + le(120, 2));
    file[0x20E] = 4;
    file[0x20F] = 4;
    file += le(static_cast<uint32_t>(46 + records.size()), 4) + std::string(2, '\0');
  } else {
    file = std::string("RCM-PC98V2.0(C)COME ON MUSIC\r\n\0\0", 32);
    file.resize(0x586, '\0');
    file[0x1C0] = static_cast<char>(timebase);
    file[0x1C1] = 120;
    file[0x1C2] = 4;
    file[0x1C3] = 4;
    file[0x1E6] = 0x12;
    file += le(static_cast<uint32_t>(44 + records.size()), 2) + std::string(2, '\0');
  }
  file += fields.substr(1, 4) + std::string(36, ' ') + records;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1)) input = song_around(input);
  rcp::Song song;
  rcp::Report report;
  rcp::ConversionOptions options;
  // Budgets small enough that every input is quick; the loop bombs stop at them.
  options.limits.max_events = 1 << 14;
  options.limits.max_work = 1 << 16;
  std::string smf;
  auto no_control_files = [](const std::string&) { return std::optional<std::string>(); };
  bool ok = rcp::read_song(input, rcp::NameHint::kMcp, song, report) &&
            rcp::convert_song(song, options, no_control_files, smf, report);
  if (!ok) {
    if (report.error.empty()) abort();  // every refusal says why
    return 0;
  }
  slg_testing::SmfListing listing;
  std::string error;
  if (!slg_testing::list_smf(smf, &listing, &error)) {
    fprintf(stderr, "the SMF made does not read: %s\n", error.c_str());
    abort();
  }
  return 0;
}
