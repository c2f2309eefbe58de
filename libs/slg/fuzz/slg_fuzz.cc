// libFuzzer target: the SLG reader. Any text compiles or gets a message, the same whether it is
// read by one reader or on threads (its blocks cut apart and compiled side by side); a compiled SMF
// reads back into text that gives the same events in the same order, and that text is a fixed
// point. Its messages hold no control byte of the text. An input whose first byte is odd becomes
// the lines of a track after a valid header, with bytes E8 to FF standing for the words of the
// format, so that the fuzzer reaches the event lines from an empty corpus.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "libs/slg/blocks_side_by_side.h"
#include "libs/slg/fuzz/fuzz_check.h"

namespace {

// Words of the format, and lines that put events of one tick in unusual orders.
const char* const kWords[24] = {"ON C4 0",      "OFF C4 64",    "CC 64 0",
                                "0|000",        "ON C4 100",    " OFF 64",
                                "\r\n1|2|000 ", "02:",          "|",
                                "01:",          "NOTE C4 100 ", "\r\n1|1|000 ",
                                "@BEAT ",       "@TEMPO ",      "@EOT",
                                " default",     "@TEXT \"",     "\"",
                                "\r\n+ ",       "@SYSEX F0 ",   "\r\n@END\r\n@MTrk 2\r\n",
                                "@CH ",         "3/4 ",         "7F "};

std::string framed(const uint8_t* data, size_t size) {
  std::string text = "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE ";
  text += std::to_string(1 + (data[0] >> 1) * 7);  // timebases from 1 to 890
  text += "\r\n@END\r\n@MTrk 1\r\n1|1|000 ";
  for (size_t i = 1; i < size; ++i) {
    if (data[i] >= 0xE8) {
      text += kWords[data[i] - 0xE8];
    } else {
      text.push_back(static_cast<char>(data[i]));
    }
  }
  return text + "\r\n@END\r\n";
}

// Small texts too go to the workers that large ones are compiled on.
const slg::BlockLimits kEveryBlockToAWorker{.small_block = 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = size > 0 && (data[0] & 1)
                          ? framed(data, size)
                          : std::string(reinterpret_cast<const char*>(data), size);
  slg::MemorySource in(input);
  slg::StringSink smf;
  slg::Report report;
  const bool compiled = slg::slg_to_smf(in, smf, &report);
  // On threads, its blocks in workers, the same text gives the same SMF or the same refusal
  // (checked for a quarter of the inputs: starting the threads costs more than most inputs). What a
  // refused text left in its output is no SMF: it is thrown away, and may have been cut at another
  // place.
  slg::MemorySource again(input);
  slg::StringSink smf_again;
  slg::Report report_again;
  if (size % 4 == 1 &&
      (slg::slg_to_smf_side_by_side(again, smf_again, &report_again, slg::TextEncoding::kShiftJis,
                                    3, kEveryBlockToAWorker) != compiled ||
       report_again.error != report.error || (compiled && smf_again.data() != smf.data()))) {
    fprintf(stderr, "side by side: %s\nalone: %s\n", report_again.error.c_str(),
            report.error.c_str());
    abort();
  }
  slg::check_told(report);
  if (!compiled) {
    if (report.error.empty()) abort();  // every refusal says why
    return 0;
  }
  slg::MemorySource smf_in(smf.data());
  slg::StringSink text;
  if (!slg::smf_to_slg(smf_in, text, &report)) {
    fprintf(stderr, "SMF made by slgc does not read: %s\n", report.error.c_str());
    abort();
  }
  slg::check_round_trip(smf.data(), text.data());
  return 0;
}
