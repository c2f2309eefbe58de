// A file's bytes as quon-view holds them. Only a plain file is read, and none larger than
// kLargestFile; a small file is read into memory, a large one is mapped, so that a large SMF is
// read by the page as the reader comes to it rather than copied first. A mapped file that
// another program cuts short meanwhile does not end quon-view: it is known to have changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/outcome.h"

namespace quon {

constexpr uint64_t kLargestFile = 1000000000;            // 1 GB: far more than any song
constexpr uint64_t kSmallestMapped = uint64_t{1} << 20;  // below it a copy costs nothing

// A plain file opened for reading, its size known. Closed when it goes.
class OpenedFile {
 public:
  OpenedFile() = default;
  OpenedFile(OpenedFile&& other) noexcept { *this = std::move(other); }
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  ~OpenedFile();

  int descriptor() const { return descriptor_; }
  uint64_t size() const { return size_; }

  // Opens `path`; refused in the tools' words (libs/output/messages.h): "PATH: is a directory",
  // "PATH: is not a plain file" (a device, a FIFO, a socket: nothing that could be read without end
  // or wait), "PATH: is too large to show (3.2 GB; quon-view shows files up to 1 GB)", or the
  // system's reason. A FIFO put in the file's place meanwhile does not make the opening wait.
  static Outcome open(const std::string& path, OpenedFile& file);
  // A file opened elsewhere (a temporary file), of the size given; it is closed with this.
  static OpenedFile adopt(int descriptor, uint64_t size);

 private:
  int descriptor_ = -1;
  uint64_t size_ = 0;
};

class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(std::string bytes) : owned_(std::move(bytes)) {}  // bytes in memory
  FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }
  FileBytes& operator=(FileBytes&& other) noexcept;
  ~FileBytes();

  std::string_view view() const {
    return mapping_ != nullptr ? std::string_view(static_cast<const char*>(mapping_), size_)
                               : std::string_view(owned_);
  }
  size_t size() const { return view().size(); }
  bool mapped() const { return mapping_ != nullptr; }
  // Whether the mapped file was cut short by another program since it was mapped: its lost pages
  // read as zeros (mapping_guard.h), so what was made of the bytes is not the file's.
  bool changed() const;

  // The whole of an opened file: read when it is small, else mapped.
  static Outcome of(const OpenedFile& file, FileBytes& bytes);

 private:
  void unmap();

  std::string owned_;
  void* mapping_ = nullptr;
  size_t size_ = 0;
  int guard_ = -1;
};

// What quon-view says of a file that changed while it was read.
inline constexpr std::string_view kChangedWhileRead = "changed while it was read";

// Reads up to `n` bytes at `offset` (fewer at the end of the file); the system's reason when
// the file cannot be read.
Outcome read_at(int descriptor, uint64_t offset, size_t n, std::string& bytes);

}  // namespace quon
