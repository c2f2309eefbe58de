// The mask entry: a framed box in the middle of the screen that asks for a new file mask.
//
//   int MaskEntry(std::string& mask, bool& line_input_active);
//
// The typed text is trimmed and made lower case (A-Z and the full-width Latin capitals), and must
// have the form of a DOS name: at most 8 bytes before the first dot, at most 3 after it, and not
// begin with the dot. Returns 0 when `mask` was replaced by a different valid mask, 1 when nothing
// changed (Esc, an empty or ill-formed text, the mask in use). Wildcards and other characters are
// not judged here. The screen under the box is restored before it returns. `line_input_active` as
// for LineInput.
#pragma once

#include <string>

namespace quon {

int MaskEntry(std::string& mask, bool& line_input_active);

}  // namespace quon
