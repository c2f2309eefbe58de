// The stage and sound-module switches: which steps of the processing run and which sound-module
// family the converters target. They live here, below the screen's widgets, so that the switch
// panel edits the very set that the configuration loads and the companion carries.
#pragma once

namespace quon {

// The state of one switch, with the numbers it travels as. Only kOn enables; the settings screen
// shows kNotAvailable and kOff alike as off.
enum class SwitchState : int {
  kNotAvailable = 0,  // not configured, or its program is missing
  kOn = 1,
  kOff = 2,
};

// Stage and sound-module switches, in the order they travel.
struct SwitchSet {
  SwitchState merger = SwitchState::kNotAvailable;    // SLG text to SMF
  SwitchState compiler = SwitchState::kNotAvailable;  // SMF to SLG text
  SwitchState rcp = SwitchState::kNotAvailable;       // RCP-group converter
  SwitchState sng = SwitchState::kNotAvailable;       // SNG converter
  SwitchState mm2 = SwitchState::kNotAvailable;       // MM2-group converter
  SwitchState gs = SwitchState::kNotAvailable;        // sound-module families
  SwitchState gm = SwitchState::kNotAvailable;
  SwitchState cm = SwitchState::kNotAvailable;
};
constexpr int kSwitchCount = 8;
// The switches by their travelling order 0..7.
SwitchState& switch_at(SwitchSet& switches, int index);
SwitchState switch_at(const SwitchSet& switches, int index);
inline bool is_on(SwitchState state) {
  return state == SwitchState::kOn;
}

}  // namespace quon
