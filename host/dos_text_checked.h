// Text files of the DOS view for work that must not lose a line: a fast line reader and a close
// that says whether everything written reached the disk (a full disk shows only there).
#pragma once

#include <string>

#include "host/dos_machine.h"

namespace quon {

// As dos_read_line (CR LF or LF, a last line of Ctrl-Z ends the text), for long texts.
bool dos_next_line(DosTextFile& file, std::string& line);

// True once a write to the file has failed.
bool dos_text_failed(const DosTextFile& file);

// Closes a file that was written: empty when every line reached the disk, else the host's reason
// ("No space left on device"). The file is closed either way.
std::string dos_finish_text(DosTextFile& file);

}  // namespace quon
