// What both fuzz targets check once they hold an SLG text made by slgc: it compiles, and the SMF
// it compiles to gives the very same text again.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert.h"

namespace slg {

inline void check_text_comes_back(const std::string& text) {
  MemorySource text_in(text);
  StringSink smf;
  Report report;
  if (!slg_to_smf(text_in, smf, &report)) {
    fprintf(stderr, "text made by slgc does not compile: %s\n", report.error.c_str());
    abort();
  }
  MemorySource smf_in(smf.data());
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
}

}  // namespace slg
