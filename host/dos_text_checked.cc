#include "host/dos_text_checked.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quon {

void dos_text_buffer(DosTextFile& file) {
  if (file.file != nullptr) std::setvbuf(file.file, nullptr, _IOFBF, 1 << 16);
}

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

void dos_put_line(DosTextFile& file, std::string_view line) {
  if (file.file == nullptr) return;
  fwrite_unlocked(line.data(), 1, line.size(), file.file);
  fwrite_unlocked("\r\n", 1, 2, file.file);
}

DosLineReader::~DosLineReader() {
  std::free(buffer_);
}

bool DosLineReader::next(std::string_view& line) {
  line = {};
  if (file_.file == nullptr) return false;
  ssize_t length = getdelim(&buffer_, &capacity_, '\n', file_.file);
  if (length <= 0) return false;
  size_t size = static_cast<size_t>(length);
  bool ended = buffer_[size - 1] == '\n';
  if (ended) --size;
  if (!ended && size == 1 && buffer_[0] == '\x1A') return false;
  if (size > 0 && buffer_[size - 1] == '\r') --size;
  line = std::string_view(buffer_, size);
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
