#include <sys/stat.h>

#include <cerrno>

#include "host/dos_machine.h"
#include "host/dos_paths.h"

namespace quon {

DosError dos_open_text(const DosMachine& machine, std::string_view path, DosTextFile& file) {
  dos_close(file);
  std::string host_path;
  if (DosError status = resolve_dos_path(machine, path, host_path)) return status;
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return dos_error_of(errno);
  // A FIFO or a device would block or never end; DOS text is read from files.
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  std::FILE* opened = std::fopen(host_path.c_str(), "rb");
  if (opened == nullptr) return dos_error_of(errno);
  file.file = opened;
  file.host_path = host_path;
  return kDosOk;
}

DosError dos_create_text(const DosMachine& machine, std::string_view path, DosTextFile& file) {
  dos_close(file);
  std::string host_path;
  bool exists = false;
  mode_t mode = 0;
  if (DosError refused = text_to_write(machine, path, host_path, exists, mode)) return refused;
  std::FILE* opened = std::fopen(host_path.c_str(), "wb");
  if (opened == nullptr) return dos_error_of(errno);
  file.file = opened;
  file.host_path = host_path;
  return kDosOk;
}

bool dos_read_line(DosTextFile& file, std::string& line) {
  line.clear();
  if (file.file == nullptr) return false;
  int c = 0;
  bool any = false;
  // One owner per file, so the stream need not lock for every byte of a long text.
  while ((c = getc_unlocked(file.file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line == "\x1A") {  // the end-of-file mark of old DOS editors, whatever follows it
    line.clear();
    std::fseek(file.file, 0, SEEK_END);
    return false;
  }
  return true;
}

void dos_write_line(DosTextFile& file, std::string_view line) {
  if (file.file == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file.file);
  std::fwrite("\r\n", 1, 2, file.file);
}

void dos_close(DosTextFile& file) {
  if (file.file != nullptr) std::fclose(file.file);
  file.file = nullptr;
}

}  // namespace quon
