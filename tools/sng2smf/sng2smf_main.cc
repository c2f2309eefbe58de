// sng2smf: converts songs of Ballade (SNG, versions 1.00 to 4.00) into Standard MIDI Files. The
// program is the converters' (libs/converter); its row is libs/sng/sng2smf_row.cc.
#include "libs/sng/sng2smf_row.h"

int main(int argc, char** argv) {
  return converter::run_converter(sng::kSng2smf, argc, argv);
}
