// What both fuzz targets check once they hold an SMF that slgc reads and the SLG text it gave:
// the text compiles into an SMF with the same events in the same order (only their encoding, such
// as running status, may differ), and that SMF gives the very same text again; the same file
// through a text in UTF-8 gives the same events too.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/slg/convert.h"
#include "libs/slg/tests/smf_listing.h"

namespace slg {

// What a conversion told holds no control byte of its input: a message stays one line of the
// terminal that shows it.
inline void check_told(const Report& report) {
  std::string told = report.error;
  for (const std::string& warning : report.warnings) told += warning;
  for (char c : told) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      fprintf(stderr, "a message holds a control byte: %s\n", told.c_str());
      abort();
    }
  }
}

inline void check_round_trip(const std::string& smf, const std::string& text) {
  MemorySource text_in(text);
  StringSink compiled;
  Report report;
  if (!slg_to_smf(text_in, compiled, &report)) {
    fprintf(stderr, "text made by slgc does not compile: %s\n", report.error.c_str());
    abort();
  }
  slg_testing::SmfListing before, after;
  std::string error;
  if (!slg_testing::list_smf(smf, &before, &error) ||
      !slg_testing::list_smf(compiled.data(), &after, &error)) {
    fprintf(stderr, "an SMF that was read once does not read again: %s\n", error.c_str());
    abort();
  }
  if (after.header != before.header || after.tracks != before.tracks) {
    fprintf(stderr, "events changed or moved on their way through the text\n%s\n", text.c_str());
    abort();
  }
  MemorySource smf_in(compiled.data());
  StringSink again;
  if (!smf_to_slg(smf_in, again, &report)) {
    fprintf(stderr, "SMF made by slgc does not read: %s\n", report.error.c_str());
    abort();
  }
  if (again.data() != text) {
    fprintf(stderr, "text changed on its way through an SMF\n--- before\n%s\n--- after\n%s\n",
            text.c_str(), again.data().c_str());
    abort();
  }
  // With its texts in UTF-8 the file comes back the same.
  MemorySource original(smf);
  StringSink utf8_text;
  if (!smf_to_slg(original, utf8_text, &report, TextEncoding::kUtf8)) {
    fprintf(stderr, "SMF does not read for a UTF-8 text: %s\n", report.error.c_str());
    abort();
  }
  MemorySource utf8_in(utf8_text.data());
  StringSink from_utf8;
  slg_testing::SmfListing through_utf8;
  if (!slg_to_smf(utf8_in, from_utf8, &report, TextEncoding::kUtf8) ||
      !slg_testing::list_smf(from_utf8.data(), &through_utf8, &error)) {
    fprintf(stderr, "UTF-8 text made by slgc does not compile: %s%s\n", report.error.c_str(),
            error.c_str());
    abort();
  }
  if (through_utf8.header != before.header || through_utf8.tracks != before.tracks) {
    fprintf(stderr, "events changed on their way through a UTF-8 text\n%s\n",
            utf8_text.data().c_str());
    abort();
  }
}

}  // namespace slg
