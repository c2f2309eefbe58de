#include "ui/screen.h"

namespace quon {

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

void SuspendScreenHost() {
  if (the_screen().host.suspend != nullptr) the_screen().host.suspend();
}

void ResumeScreenHost() {
  if (the_screen().host.resume != nullptr) the_screen().host.resume();
}

void ReleaseScreenHost() {
  if (the_screen().host.release != nullptr) the_screen().host.release();
}

}  // namespace quon
