/*
 * Both endings open the scroll region to all rows, clear the text and release the screen host
 * before std::exit, which flushes C streams but does not destroy the callers' local objects.
 */
#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/sjis.h"
#include "ui/screen.h"
#include "ui/text_output.h"

namespace quon {

void end_program(int status) {
  SetScrollRegion(1, kScreenRows);
  ClearText();
  ReleaseScreenHost();
  std::exit(status);
}

void end_with_message(std::string_view line) {
  SetScrollRegion(1, kScreenRows);
  ClearText();
  MoveCursor(1, 1);
  WriteText(line);
  ReleaseScreenHost();
  std::string shown;
  utf8_from_sjis(line, shown);
  std::fprintf(stderr, "%s\n", shown.c_str());
  std::exit(1);
}

}  // namespace quon
