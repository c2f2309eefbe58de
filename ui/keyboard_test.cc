#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_keys.h"

namespace quon {

namespace {

using namespace scripted_keys;

TEST(Keyboard, HostKeysBecomeKeyStrings) {
  install({text("a"), text("\x82\xA0"), special(kKeyUp), text("\x0D"), special(kKeyLeft, true),
           function(6), function(3)});
  DefineFunctionKey(6, "&");
  EXPECT_EQ(ReadKey(), "a");
  EXPECT_EQ(ReadKey(), "\x82\xA0");
  EXPECT_EQ(ReadKey(), std::string("\0\x48", 2));
  EXPECT_FALSE(ShiftPressed());
  EXPECT_EQ(ReadKey(), "\r");
  EXPECT_EQ(ReadKey(), std::string("\0\x4B", 2));
  EXPECT_TRUE(ShiftPressed());  // Shift came with that key
  EXPECT_EQ(ReadKey(), "&");
  EXPECT_EQ(ReadKey(), "");  // F3 has no definition: it types nothing
  EXPECT_EQ(ReadKey(), "");  // nothing waiting: at once
}

struct TrapLog {
  int calls = 0;
  std::string key_inside;
};

void log_trap(void* context) {
  auto* log = static_cast<TrapLog*>(context);
  ++log->calls;
  DisableKeyTrap(15);
  log->key_inside = WaitKey();  // a pop-up reads its own answer
  EnableKeyTrap(15);
}

TEST(Keyboard, TrapKeyRunsItsHandlerInPlaceOfTheKey) {
  TrapLog log;
  install({text("x"), idle(), special(kKeyStop), special(kKeyStop), text("n"), text("z")});
  SetKeyTrapHandler(15, log_trap, &log);
  DefineKeyTrap(15, std::string("\0\x46", 2));
  EnableKeyTrap(15);
  EXPECT_EQ(WaitKey(), "x");
  EXPECT_EQ(WaitKey(), "z");
  EXPECT_EQ(log.calls, 1);  // the second Stop came while the trap was off: dropped
  EXPECT_EQ(log.key_inside, "n");
}

TEST(Keyboard, StopIsAnOrdinaryKeyWithoutATrapAndShiftedStopMissesIt) {
  TrapLog log;
  install({special(kKeyStop), special(kKeyStop, true)});
  EXPECT_EQ(ReadKey(), std::string("\0\x46", 2));
  SetKeyTrapHandler(15, log_trap, &log);
  DefineKeyTrap(15, std::string("\0\x46", 2));
  EnableKeyTrap(15);
  EXPECT_EQ(ReadKey(), std::string("\0\x46", 2));
  EXPECT_EQ(log.calls, 0);
}

TEST(Keyboard, CheckKeyTrapsHonoursStopBetweenStepsAndKeepsOtherKeys) {
  TrapLog log;
  install({text("a"), special(kKeyStop), text("y")});
  SetKeyTrapHandler(15, log_trap, &log);
  DefineKeyTrap(15, std::string("\0\x46", 2));
  EnableKeyTrap(15);
  CheckKeyTraps();
  EXPECT_EQ(log.calls, 1);
  // The handler read the first key waiting, as the machine's key buffer would give it.
  EXPECT_EQ(log.key_inside, "a");
  EXPECT_EQ(ReadKey(), "y");
}

TEST(Keyboard, WaitKeyForGivesUpWhenNoKeyComes) {
  install({idle(), idle()});
  EXPECT_EQ(WaitKeyFor(10), "");
  add({text("k")});
  EXPECT_EQ(WaitKeyFor(10), "k");
}

}  // namespace

}  // namespace quon
