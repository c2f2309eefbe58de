/*
 * Passes each text on with the catalogue the screen holds at that moment and keeps no state.
 */
#include "ui/screen_text.h"

#include "ui/screen.h"

namespace quon {

std::string ScreenText(std::string_view original) {
  return shown_text(the_screen().texts, original);
}

}  // namespace quon
