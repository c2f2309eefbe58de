// The track blocks of an SLG text, found in one quick pass so that they can be copied side by
// side: where each block's lines begin, read the way the dissolving of a file by its tracks reads
// them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/dos_machine.h"
#include "merge/slg_text.h"

namespace quon {

// Whether a line, its leading blanks removed, opens a track block (outside any block).
inline bool opens_track_block(std::string_view line) {
  return starts_with_keyword(line, "@mtrk");
}
// Whether a line of a track block, its leading blanks removed, ends the block.
inline bool ends_track_block(std::string_view line, const LineShape& shape) {
  return !shape.is_position() && starts_with_keyword(line, "@end");
}

// A track header met outside a block.
struct TrackBlock {
  int track = 0;           // the header's number: below 1 the block is not taken
  int64_t first_line = 0;  // the offset in the text of the line after the header
};

// Every track header of the text, in order, read from where the file stands (its start): lines
// end at LF (a CR before it dropped), outside a block only a line that starts (after blanks)
// with "@MTrk" counts, and a block ends at its first line that starts with "@END" and is no
// position line. A block whose number is below 1 is passed over like the lines between blocks.
// A line holding only Ctrl-Z ends the text.
// False when the text could not be read to its end.
bool find_track_blocks(DosTextFile& text, std::vector<TrackBlock>& blocks);

}  // namespace quon
