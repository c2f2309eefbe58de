/*
 * Runs the conversion with a ScreenTalk that lives for one call.
 */
#include "system/conversion_step.h"

#include "convert/conversion.h"
#include "system/screen_talk.h"

namespace quon {

void convert_selection_on_screen(AppState& state) {
  ScreenTalk talk;
  convert_selection(state, talk);
}

}  // namespace quon
