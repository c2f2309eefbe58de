// rcp2smf: converts songs of Recomposer (RCP, R36, G36, G18, MCP) into Standard MIDI Files. The
// program is the converters' (libs/converter); its row is libs/rcp/rcp2smf_row.cc.
#include "libs/rcp/rcp2smf_row.h"

int main(int argc, char** argv) {
  return converter::run_converter(rcp::kRcp2smf, argc, argv);
}
