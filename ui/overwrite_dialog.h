// The question before a step replaces a file that already exists: overwrite or skip, for this
// file or for all that follow, or abort. A modal dialog in the middle of the screen; the screen is
// put back exactly as it was.
#pragma once

#include <string_view>

namespace quon {

// `source` and `target` are the Shift-JIS names shown. `answer` comes in as 0 (nothing asked yet:
// the cursor starts on the first item), -1 or -2 (the cursor starts on the item chosen last) and
// goes out as -1 / -2 (overwrite / skip this file), 1 / 2 (overwrite / skip all files) or 3
// (abort). Only Enter leaves the dialog; Up and Down move through the items, round at the ends.
void ConfirmOverwrite(std::string_view source, std::string_view target, int& answer);

}  // namespace quon
