// SLG text into an SMF with its track blocks compiled side by side. The header and the conductor
// are read as one reader reads them (their @BEAT lines make the grid of every block); then each
// later block, once all its lines are read from the source (which may be a file still being
// written), goes to the pool (libs/pool), which compiles it into its track chunk in memory, and
// the chunks go out in the blocks' order. A block too large to hold is compiled as it is read, in
// its turn. The same bytes, and the same first fault in the order of the text, as one reader
// gives.
#pragma once

#include <cstddef>

#include "libs/pool/work_limits.h"
#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"
#include "libs/slg/text_encoding.h"

namespace slg {

// How much is held: the text of a block compiled apart at most (a larger one is compiled as it is
// read), the text of all blocks in flight, and a block compiled at once where none waits before it.
struct BlockLimits {
  size_t held_block = pool::kHeldBlock;
  size_t held_text = pool::kHeldText;
  size_t small_block = pool::kSmallBlock;
};

// `threads` (at least 2): the pool that compiles the blocks has one thread more, as many as the
// blocks held in flight at most, since this thread only reads the text and waits.
bool slg_to_smf_side_by_side(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding,
                             int threads, const BlockLimits& limits = {});

}  // namespace slg
