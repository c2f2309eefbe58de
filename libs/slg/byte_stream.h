// Where the conversions read and write bytes: a stdio file or a block of memory. The conversions
// stream through these, so a file never has to be held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace slg {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes and returns how many were read; fewer than n only at the end or on an
  // error, which failed() then tells.
  virtual size_t read(void* destination, size_t n) = 0;
  virtual bool failed() const { return false; }
  // Whether the bytes can be read again from an earlier place (a file, memory; not a pipe), and
  // going there: `offset` counts from where this source began.
  virtual bool can_seek() const { return false; }
  virtual bool seek(uint64_t) { return false; }
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(FILE* file);
  size_t read(void* destination, size_t n) override;
  bool failed() const override;
  bool can_seek() const override { return start_ >= 0; }
  bool seek(uint64_t offset) override;

 private:
  FILE* file_;
  int64_t start_;  // where the file stood, -1 when it cannot seek
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view data) : data_(data) {}
  size_t read(void* destination, size_t n) override;
  bool can_seek() const override { return true; }
  bool seek(uint64_t offset) override;

 private:
  std::string_view data_;
  size_t position_ = 0;
};

// Gives back the bytes already taken from the start of a source (to see what kind of file it
// is), then the rest of the source.
class PrefixedSource : public ByteSource {
 public:
  PrefixedSource(std::string prefix, ByteSource& rest) : prefix_(std::move(prefix)), rest_(rest) {}
  size_t read(void* destination, size_t n) override;
  bool failed() const override { return rest_.failed(); }
  bool can_seek() const override { return rest_.can_seek(); }
  bool seek(uint64_t offset) override;

 private:
  std::string prefix_;
  size_t position_ = 0;
  ByteSource& rest_;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(const void* data, size_t n) = 0;
  // Replaces bytes written earlier (the track count of an SMF header, known only at the end).
  virtual bool overwrite(uint64_t offset, const void* data, size_t n) = 0;
  // Reads bytes written earlier back, and cuts what was written at `size`: for a track whose
  // events came out of order, which is written again once they are put in order. A sink that
  // cannot do either says false.
  virtual bool read_back(uint64_t, size_t, void*) { return false; }
  virtual bool truncate(uint64_t) { return false; }
};

class FileSink : public ByteSink {
 public:
  explicit FileSink(FILE* file) : file_(file) {}
  bool write(const void* data, size_t n) override;
  bool overwrite(uint64_t offset, const void* data, size_t n) override;
  bool read_back(uint64_t offset, size_t n, void* destination) override;
  bool truncate(uint64_t size) override;
  // The errno of the first failed write (such as ENOSPC), 0 while none failed.
  int error_number() const { return error_number_; }

 private:
  bool failed();

  FILE* file_;
  int error_number_ = 0;
};

class StringSink : public ByteSink {
 public:
  bool write(const void* data, size_t n) override;
  bool overwrite(uint64_t offset, const void* data, size_t n) override;
  bool read_back(uint64_t offset, size_t n, void* destination) override;
  bool truncate(uint64_t size) override;
  const std::string& data() const { return data_; }
  // Hands over what was written; the sink is empty again.
  std::string take() {
    std::string taken;
    taken.swap(data_);
    return taken;
  }

 private:
  std::string data_;
};

}  // namespace slg
