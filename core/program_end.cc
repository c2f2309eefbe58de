#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/sjis.h"
#include "host/terminal.h"
#include "ui/text_output.h"

void end_program(int status) {
  SetScrollRegion(1, 25);
  ClearText();
  stop_terminal();
  std::exit(status);
}

void end_with_message(std::string_view line) {
  SetScrollRegion(1, 25);
  ClearText();
  MoveCursor(1, 1);
  WriteText(line);
  stop_terminal();
  std::string shown;
  utf8_from_sjis(line, shown);
  std::fprintf(stderr, "%s\n", shown.c_str());
  std::exit(1);
}
