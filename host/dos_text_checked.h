// Text files of the DOS view for work that must not lose a line: a fast line reader and a close
// that says whether everything written reached the disk (a full disk shows only there).
#pragma once

#include <string>
#include <string_view>

#include "host/dos_machine.h"

namespace quon {

// Gives a file just opened or created a large buffer, for texts read or written from start to end.
void dos_text_buffer(DosTextFile& file);

// As dos_read_line (CR LF or LF, a last line of Ctrl-Z ends the text), for long texts.
bool dos_next_line(DosTextFile& file, std::string& line);

// As dos_write_line (the line and CR LF), for long texts.
void dos_put_line(DosTextFile& file, std::string_view line);

// Reads a text line by line into a buffer of its own: each line is a view that holds until the
// next one is read. Lines end as for dos_read_line.
class DosLineReader {
 public:
  explicit DosLineReader(DosTextFile& file) : file_(file) {}
  ~DosLineReader();
  DosLineReader(const DosLineReader&) = delete;
  DosLineReader& operator=(const DosLineReader&) = delete;
  // The next line without its line end; false at the end of the text.
  bool next(std::string_view& line);

 private:
  DosTextFile& file_;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
};

// True once a write to the file has failed.
bool dos_text_failed(const DosTextFile& file);

// Closes a file that was written: empty when every line reached the disk, else the host's reason
// ("No space left on device"). The file is closed either way.
std::string dos_finish_text(DosTextFile& file);

}  // namespace quon
