// The main menu: a pop-up in the middle of the screen with three items, go on with the settings,
// run the processing, quit.
//
//   int MainMenu();
//
// Up and Down move the selection (only the last byte of a key string is looked at, so H and P do
// too), Enter takes the selected item, Esc answers kMenuContinue. The screen under the menu is
// saved and restored, so the caller's screen is unchanged afterwards, except after kMenuQuit:
// the menu has then cleared the text screen and the caller ends the program at once.
#pragma once

namespace quon {

enum MainMenuAnswer : int {
  kMenuContinue = 0,  // go on with the settings
  kMenuRun = 1,       // run the processing
  kMenuQuit = 2,      // the screen is cleared; end the program
};

int MainMenu();

}  // namespace quon
