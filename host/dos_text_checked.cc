#include "host/dos_text_checked.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quon {

bool dos_next_line(DosTextFile& file, std::string& line) {
  line.clear();
  std::FILE* in = file.file;
  if (in == nullptr) return false;
  int c = 0;
  bool any = false;
  while ((c = getc_unlocked(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (c == EOF && line == "\x1A") return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool dos_text_failed(const DosTextFile& file) {
  return file.file != nullptr && std::ferror(file.file) != 0;
}

std::string dos_finish_text(DosTextFile& file) {
  if (file.file == nullptr) return {};
  errno = 0;
  bool failed = std::ferror(file.file) != 0;
  int saved = errno;
  if (std::fflush(file.file) != 0) {
    failed = true;
    saved = errno;
  }
  if (std::fclose(file.file) != 0 && !failed) {
    failed = true;
    saved = errno;
  }
  file.file = nullptr;
  if (!failed) return {};
  return saved != 0 ? std::strerror(saved) : "write error";
}

}  // namespace quon
