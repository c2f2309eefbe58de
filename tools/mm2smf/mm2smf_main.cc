// mm2smf: converts songs of the MM2 group (Micro Musician's MMC, Micro Musician 2's MM2, Yamaha's
// ESEQ) into Standard MIDI Files. The program is the converters' (libs/converter); its row is
// libs/mm2/mm2smf_row.cc.
#include "libs/mm2/mm2smf_row.h"

int main(int argc, char** argv) {
  return converter::run_converter(mm2::kMm2smf, argc, argv);
}
