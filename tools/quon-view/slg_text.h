// The SLG text of an SMF for the text view, as slgc writes it (in Shift-JIS), indexed as it is
// written. It is held in memory up to kKeptInMemory; past that it goes on in an unnamed file of
// the temporary directory (TMPDIR, else /tmp), which the pages keep and which nothing can leave
// behind: so the text of a large song costs no more memory than a small one's.
#pragma once

#include <string_view>

#include "base/outcome.h"
#include "tools/quon-view/stop_keys.h"
#include "tools/quon-view/text_pages.h"

namespace quon {

// The pages of the text, or why it cannot be made (slgc's message, or that no temporary file
// could be had). Stopped between two stretches written when `stop` says so. A text larger than
// `kept_in_memory` goes on in the file.
Outcome make_slg_text(std::string_view smf, const StopAsked& stop, TextPages& pages,
                      Reading& reading, size_t kept_in_memory = kKeptInMemory);

}  // namespace quon
