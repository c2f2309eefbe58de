// A character search over Shift-JIS text. It belongs with the screen layer's routines, but the
// merge and the filer search texts with it too, and the merge knows no screen.
#pragma once

#include <string_view>

namespace quon {

// Double-byte-aware search for a single-byte character: a lead byte (0x80-0x9F, 0xE0-0xFF) and
// the byte after it are stepped over whole, so a second byte equal to `character` never counts.
// n = 0: the number of matches. n > 0: the 1-based position of the n-th match, or of the last one
// when there are fewer. 0 when nothing matches.
int FindChar(std::string_view text, int character, int n);

}  // namespace quon
