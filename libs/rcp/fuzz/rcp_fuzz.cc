// libFuzzer target: the reader and the conversion. Any bytes give an SMF or a message; an SMF made
// reads back as one. An input whose first byte is odd is taken as the records of one track of a
// song with a valid header (RCP, or G36 when bit 1 is set too), so that the fuzzer reaches the
// playing from an empty corpus; its next bytes set the timebase, channel, key, ST+ and mode. With
// bit 2 set the song names control files (a GSD, for G36 a second one, and a CM6). Bits 3, 4 and 5
// say whether the first, second and third (and any later) control file asked for is found: marked
// as its kind, its settings the input's bytes over and over. Reading a control file's settings
// costs more than most songs do, so each input pays only for those it asks for.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "libs/rcp/song_conversion.h"
#include "libs/rcp/song_reader.h"
#include "libs/slg/byte_stream.h"
#include "libs/slg/smf_reader.h"

namespace {

std::string le(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

std::string name_field(const char* name) {
  std::string field(name);
  field.resize(16, ' ');
  return field;
}

std::string control_file(const std::string& name, const std::string& input) {
  const bool gsd = name.size() > 4 && name.substr(name.size() - 4) == ".GSD";
  const size_t size = gsd ? 0xA71 : 0x5849;
  // The input over and over, doubled until it fills the file: a loop over its bytes, or a copy
  // of a short input at a time, would cost more than the conversion.
  std::string file = input;
  file.reserve(2 * size);
  while (!file.empty() && file.size() < size) file.append(file);
  file.resize(size, '\0');
  const std::string mark = gsd ? std::string("COME ON MUSIC\0GS CONTROL 1.0", 28)
                               : std::string("COME ON MUSIC\0\0\0R CM-64   ", 26);
  file.replace(0, mark.size(), mark);
  return file;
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
    if (input[0] & 4) {
      file.replace(0x298, 48, name_field("A.GSD") + name_field("B.GSD") + name_field("C.CM6"));
    }
    file += le(static_cast<uint32_t>(46 + records.size()), 4) + std::string(2, '\0');
  } else {
    file = std::string("RCM-PC98V2.0(C)COME ON MUSIC\r\n\0\0", 32);
    file.resize(0x586, '\0');
    file[0x1C0] = static_cast<char>(timebase);
    file[0x1C1] = 120;
    file[0x1C2] = 4;
    file[0x1C3] = 4;
    file[0x1E6] = 0x12;
    if (input[0] & 4) file.replace(0x1C6, 32, name_field("C.CM6") + name_field("A.GSD"));
    file += le(static_cast<uint32_t>(44 + records.size()), 2) + std::string(2, '\0');
  }
  file += fields.substr(1, 4) + std::string(36, ' ') + records;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  std::string input = raw;
  if (size > 0 && (data[0] & 1)) input = song_around(input);
  rcp::Song song;
  rcp::Report report;
  rcp::ConversionOptions options;
  // Budgets small enough that every input is quick; the loop bombs stop at them.
  options.limits.max_events = 1 << 10;
  options.limits.max_work = 1 << 12;
  std::string smf;
  int asked = 0;
  auto read_control_file = [&](const std::string& name) -> std::optional<std::string> {
    const int bit = 3 + std::min(asked++, 2);
    if (size == 0 || !(data[0] >> bit & 1)) return std::nullopt;
    return control_file(name, raw);
  };
  bool ok = rcp::read_song(input, rcp::NameHint::kMcp, song, report) &&
            rcp::convert_song(song, options, read_control_file, smf, report);
  if (!ok) {
    if (report.error.empty()) abort();  // every refusal says why
    return 0;
  }
  // Read back as a player would, without a listing of it: the tracks the header counts, and
  // nothing passed over.
  slg::MemorySource in(smf);
  slg::SmfReader reader(in);
  slg::SmfHeader header;
  slg::Track track;
  bool read = reader.read_header(&header);
  for (int i = 0; read && i < header.track_count; ++i) read = reader.read_track(&track);
  if (read) reader.finish();
  if (!read || !reader.warnings().empty()) {
    fprintf(stderr, "the SMF made does not read back cleanly: %s\n",
            read ? reader.warnings().front().c_str() : reader.error().c_str());
    abort();
  }
  return 0;
}
