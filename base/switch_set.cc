/*
 * Maps a travelling number to its member, with one shared template behind the changeable and the
 * read-only access.
 */
#include "base/switch_set.h"

namespace quon {

namespace {

template <typename Switches>
auto& switch_of(Switches& s, int index) {
  switch (index) {
    case 0:
      return s.merger;
    case 1:
      return s.compiler;
    case 2:
      return s.rcp;
    case 3:
      return s.sng;
    case 4:
      return s.mm2;
    case 5:
      return s.gs;
    case 6:
      return s.gm;
    // Index 7 lands here, and so does any number outside 0..7, without an error.
    default:
      return s.cm;
  }
}

}  // namespace

SwitchState& switch_at(SwitchSet& switches, int index) {
  return switch_of(switches, index);
}
SwitchState switch_at(const SwitchSet& switches, int index) {
  return switch_of(switches, index);
}

}  // namespace quon
