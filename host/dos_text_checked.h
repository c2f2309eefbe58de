// Text files of the DOS view for work that must not lose a line: a fast line reader and writer
// for long texts, and a close that says whether everything written reached the disk (a full disk
// shows only there).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "host/dos_machine.h"

namespace quon {

// Reads a text line by line in large blocks into a buffer of its own: each line is a view that
// holds until the next one is read. Lines end as for dos_read_line; a line holding only Ctrl-Z
// (the DOS end-of-file mark) ends the text, followed by a line end or not, as slgc reads it.
class DosLineReader {
 public:
  DosLineReader() = default;
  explicit DosLineReader(DosTextFile& file) { start(file); }
  DosLineReader(const DosLineReader&) = delete;
  DosLineReader& operator=(const DosLineReader&) = delete;
  // Reads `file` from where it stands; the buffer is kept for one file after another.
  void start(DosTextFile& file);
  // The next line without its line end; false at the end of the text.
  bool next(std::string_view& line);

 private:
  // Keeps the unread rest and reads more after it; false when the file gave nothing more.
  bool fill();

  DosTextFile* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;  // the unread bytes are [begin_, end_)
  size_t end_ = 0;
  bool at_end_ = false;
};

// Writes lines (each followed by CR LF, as dos_write_line) to a file, gathered into large blocks:
// a stdio buffer on its own hands the disk a few kilobytes at a time. What is gathered reaches
// the file on flush(), on finish() and when the writer goes.
class DosLineWriter {
 public:
  explicit DosLineWriter(DosTextFile& file) : file_(file) {}
  ~DosLineWriter() { flush(); }
  DosLineWriter(const DosLineWriter&) = delete;
  DosLineWriter& operator=(const DosLineWriter&) = delete;

  void put(std::string_view line) { put(line, {}); }
  // One line given in two parts: `head` and then `rest`.
  void put(std::string_view head, std::string_view rest) {
    const size_t size = head.size() + rest.size() + 2;
    if (used_ + size > capacity_) {
      put_slowly(head, rest);
      return;
    }
    char* at = buffer_.get() + used_;
    if (!head.empty()) std::memcpy(at, head.data(), head.size());
    if (!rest.empty()) std::memcpy(at + head.size(), rest.data(), rest.size());
    at[size - 2] = '\r';
    at[size - 1] = '\n';
    used_ += size;
  }
  // Lines already ended with CR LF, as put() would have written them, straight to the file.
  void put_formed(std::string_view lines);
  void flush();
  // True once a write to the file has failed (what is gathered is handed over first).
  bool failed();
  // Closes the file: empty when every line reached the disk, else the host's reason.
  std::string finish();

 private:
  static constexpr size_t kBlock = size_t{1} << 16;
  // The room first taken: most pieces are short, and a block each would be mostly untouched.
  static constexpr size_t kFirstRoom = size_t{1} << 12;
  // A line that does not fit behind what is gathered: the room grows up to a block, and a full
  // block goes first.
  void put_slowly(std::string_view head, std::string_view rest);

  DosTextFile& file_;
  std::unique_ptr<char[]> buffer_;  // `capacity_` bytes, up to kBlock, once the first line comes
  size_t capacity_ = 0;
  size_t used_ = 0;
};

// Closes a file that was written: empty when every line reached the disk, else the host's reason
// ("No space left on device"). The file is closed either way.
std::string dos_finish_text(DosTextFile& file);

}  // namespace quon
