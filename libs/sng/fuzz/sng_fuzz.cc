// libFuzzer target: the reader and the conversion. Any bytes give an SMF or a message; an SMF
// made reads back as one. An input whose first byte is odd is taken as the areas of one part
// (its next byte the version, the one after it the module, the rest split between the note and
// the controller area) in a song the builder lays out whole, so that the fuzzer reaches the
// playing from an empty corpus; one whose second bit is set too is cut at a point its last byte
// gives. An even first byte with its second bit set has the signature of the version its next
// byte gives put before the rest, so that the layout is read from any bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "libs/slg/tests/smf_listing.h"
#include "libs/sng/song_conversion.h"
#include "libs/sng/song_reader.h"
#include "libs/sng/tests/song_builder.h"

namespace {

std::string song_around(const std::string& input) {
  sng_testing::SongPlan plan;
  plan.version = 1 + static_cast<uint8_t>(input.size() > 1 ? input[1] : 0) % 4;
  sng_testing::PartPlan part;
  part.module = input.size() > 2 ? static_cast<uint8_t>(input[2]) % 6 : 4;
  part.end_marks = false;
  const std::string areas = input.substr(std::min<size_t>(input.size(), 3));
  const size_t split = areas.size() / 2 / 8 * 8;
  for (size_t at = 0; at + 8 <= split; at += 8) {
    auto b = [&](size_t i) { return static_cast<uint8_t>(areas[at + i]); };
    part.notes.push_back({b(0), b(1), b(2), static_cast<int8_t>(b(3)), b(4), b(7)});
  }
  for (size_t at = split; at + 4 <= areas.size(); at += 4) {
    auto b = [&](size_t i) { return static_cast<uint8_t>(areas[at + i]); };
    part.controls.push_back({b(0), b(1), b(2), b(3)});
  }
  plan.parts = {part, part};
  plan.parts[1].module = 5;
  plan.transpose = static_cast<int8_t>(input.size() > 3 ? input[3] : 0) / 4;
  std::string file = sng_testing::sng_file(plan);
  if ((input[0] & 2) != 0 && !file.empty()) {
    file.resize(file.size() * static_cast<uint8_t>(input.back()) / 256);
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1)) {
    input = song_around(input);
  } else if (size > 1 && (data[0] & 2)) {
    input = "BALLADE SONG Ver. " + std::to_string(1 + data[1] % 4) + ".00 \r\n" + input.substr(2);
  }
  sng::Song song;
  converter::Report report;
  std::string smf;
  sng::ConversionOptions options;
  options.lead_in = size < 2 || (data[1] & 0x10) == 0;
  options.setup = size < 2 || (data[1] & 0x20) == 0;
  const bool ok =
      sng::read_song(input, song, report) && sng::convert_song(song, options, smf, report);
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
