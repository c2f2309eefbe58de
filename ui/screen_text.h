// The screen's texts in the user's language. Every text the full screen shows is written in the
// sources in its original form (UTF-8) and passes through ScreenText, which gives its
// translation from the screen's catalogue (Screen::texts) or, without one, the original, in the
// Shift-JIS that the grid takes. A translation always takes the cells of its original.
#pragma once

#include <string>
#include <string_view>

namespace quon {

// The Shift-JIS text to draw for an original screen text. The catalogue's template is gathered
// from the sources by this name (and by original_text, base/message_catalogue.h, for texts a table
// keeps), so its argument is the text itself where it can be.
std::string ScreenText(std::string_view original);

}  // namespace quon
