// libFuzzer target: the SMF reader. Any bytes give SLG text or a message; an SMF that reads comes
// back from its text with every event in its order, and the text comes back the same through it.
// An input whose first byte is odd is taken as the body of one track of a valid header, so that
// the fuzzer reaches the events from an empty corpus.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "libs/slg/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1)) {
    std::string body = input.substr(1);
    uint32_t n = static_cast<uint32_t>(body.size());
    int timebase = 1 + (data[0] >> 1) * 17;  // timebases from 1 to 2160
    input = std::string("MThd\0\0\0\6\0\1\0\1", 12) + static_cast<char>(timebase >> 8) +
            static_cast<char>(timebase) + "MTrk" + static_cast<char>(n >> 24) +
            static_cast<char>(n >> 16) + static_cast<char>(n >> 8) + static_cast<char>(n) + body;
  }
  slg::MemorySource in(input);
  slg::StringSink text;
  slg::Report report;
  const bool read = slg::smf_to_slg(in, text, &report);
  slg::check_told(report);
  if (!read) {
    if (report.error.empty()) abort();  // every refusal says why
    return 0;
  }
  slg::check_round_trip(input, text.data());
  return 0;
}
