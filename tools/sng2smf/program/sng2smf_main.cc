// sng2smf: converts songs of Ballade (SNG, versions 1.00 to 4.00) into Standard MIDI Files. The
// program is the converters' (tools/converter); its row is sng2smf_row.cc.
#include "sng2smf_row.h"

int main(int argc, char** argv) {
  return converter::run_converter(sng::kSng2smf, argc, argv);
}
