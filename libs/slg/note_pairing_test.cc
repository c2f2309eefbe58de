/*
 * Runs tables of short event lists through pair_notes and pair_notes_in_order and compares the
 * whole returned vector with the expected one. The first table covers matching by key and channel,
 * the second the extra rule that a pair must keep its place within its tick.
 */
#include "libs/slg/note_pairing.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

Event message(uint32_t tick, uint8_t status, uint8_t key, uint8_t velocity) {
  return channel_message(tick, status, key, velocity);
}

// Short names keep the expected vectors readable beside plain indexes: {2, 3, E, E} says that
// event 2 ends the on at 0 and event 3 the on at 1.
constexpr uint32_t U = kUnpaired;
constexpr uint32_t E = kEndsNote;

struct PairingCase {
  const char* what;
  std::vector<Event> events;
  std::vector<uint32_t> partner;  // what pairing gives each event
};

TEST(NotePairing, EachOffEndsTheEarliestSoundingNoteOfItsKeyAndChannel) {
  const PairingCase cases[] = {
      {"on, off as 8n", {message(0, 0x90, 60, 100), message(10, 0x80, 60, 64)}, {1, E}},
      {"on, off as 9n velocity 0", {message(0, 0x90, 60, 100), message(10, 0x90, 60, 0)}, {1, E}},
      {"overlapping on one key: first in, first out",
       {message(0, 0x90, 60, 100), message(5, 0x90, 60, 90), message(10, 0x80, 60, 0),
        message(20, 0x90, 60, 0)},
       {2, 3, E, E}},
      {"other key and other channel do not end it",
       {message(0, 0x91, 60, 100), message(1, 0x81, 61, 0), message(2, 0x80, 60, 0),
        message(3, 0x81, 60, 0)},
       {3, U, U, E}},
      {"an off before any on and an on never ended",
       {message(0, 0x80, 60, 0), message(1, 0x90, 62, 1), message(2, 0xB0, 60, 0)},
       {U, U, U}},
      {"zero-length note", {message(7, 0x90, 60, 100), message(7, 0x90, 60, 0)}, {1, E}},
  };
  for (const PairingCase& c : cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and `what` tells
    // which one failed.
    EXPECT_EQ(pair_notes(c.events), c.partner) << c.what;
  }
}

// In the case of offs against the order of their ons, the off at index 2 ends on 1, which is above
// last_on (-1), so it pairs and last_on becomes 1. The off at index 3 ends on 0, which is not
// above 1, so both stay U.
TEST(NotePairing, NotesWhoseLineWouldMoveAnEventAreUnpaired) {
  const PairingCase cases[] = {
      {"offs first at their tick, in the order of their ons",
       {message(0, 0x90, 60, 100), message(0, 0x90, 64, 100), message(5, 0x90, 60, 0),
        message(5, 0x90, 64, 0), message(5, 0xB0, 64, 0)},
       {2, 3, E, E, U}},
      {"an event before the off",
       {message(0, 0x90, 60, 100), message(5, 0xB0, 64, 0), message(5, 0x90, 60, 0)},
       {U, U, U}},
      {"offs against the order of their ons: the later one keeps its line",
       {message(0, 0x90, 60, 100), message(0, 0x90, 64, 100), message(5, 0x90, 64, 0),
        message(5, 0x90, 60, 0)},
       {U, 2, E, U}},
      {"a zero-length note with an event between on and off",
       {message(7, 0x90, 60, 100), message(7, 0xB0, 1, 0), message(7, 0x90, 60, 0)},
       {U, U, U}},
      {"a zero-length note right after an off of its key",
       {message(0, 0x90, 60, 100), message(7, 0x80, 60, 0), message(7, 0x90, 60, 100),
        message(7, 0x80, 60, 0)},
       {1, E, 3, E}},
  };
  for (const PairingCase& c : cases) {
    EXPECT_EQ(pair_notes_in_order(c.events), c.partner) << c.what;
  }
}

}  // namespace
}  // namespace slg
