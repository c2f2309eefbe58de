#include "ui/screen.h"

Screen& the_screen() {
  static Screen screen;
  return screen;
}

void ResetScreen() {
  Screen& screen = the_screen();
  ScreenHost host = screen.host;
  screen = Screen{};
  screen.host = host;
}
