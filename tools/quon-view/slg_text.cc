#include "tools/quon-view/slg_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"

namespace quon {

namespace {

constexpr uint64_t kMakingStep = 4 << 20;  // bytes written between two looks at the keys
constexpr size_t kFileBuffer = 1 << 20;

// A file of the temporary directory that has no name: it goes when it is closed.
int unnamed_file(std::string& error) {
  const char* set = std::getenv("TMPDIR");
  std::string directory = set != nullptr && *set != '\0' ? set : "/tmp";
  int descriptor = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a named one, its name removed at once.
    std::string pattern = directory + "/quon-view-XXXXXX";
    descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor >= 0) unlink(pattern.c_str());
  }
  if (descriptor < 0) error = "no temporary file in " + directory + ": " + std::strerror(errno);
  return descriptor;
}

bool write_all(int descriptor, const char* data, size_t n) {
  while (n > 0) {
    ssize_t done = write(descriptor, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// Where slgc's converter writes the text: memory, then the unnamed file.
class PagesSink : public slg::ByteSink {
 public:
  PagesSink(const StopAsked& stop, size_t kept_in_memory)
      : watch_(stop, kMakingStep), kept_in_memory_(kept_in_memory) {}
  ~PagesSink() override {
    if (descriptor_ >= 0) close(descriptor_);
  }

  bool write(const void* data, size_t n) override {
    std::string_view stretch(static_cast<const char*>(data), n);
    index_.feed(stretch);
    size_ += n;
    buffer_.append(stretch);
    if (descriptor_ < 0 && buffer_.size() > kept_in_memory_) {
      descriptor_ = unnamed_file(error_);
      if (descriptor_ < 0) return false;
    }
    if (descriptor_ >= 0 && buffer_.size() >= kFileBuffer && !flush()) return false;
    return !watch_.stop_after(n);
  }
  bool overwrite(uint64_t, const void*, size_t) override { return false; }

  // The pages of what was written.
  Outcome finish(TextPages& pages) {
    // slgc writes the names as the SMF has them, so each line is read in its own coding.
    if (descriptor_ < 0) {
      index_.finish(TextBytes(std::move(buffer_)), pages);
    } else {
      if (!flush()) return Outcome::Failed(error_);
      index_.finish(TextBytes(OpenedFile::adopt(descriptor_, size_)), pages);
      descriptor_ = -1;
    }
    pages.each_line = true;
    return Outcome::Done();
  }

  bool stopped() const { return watch_.stopped(); }
  const std::string& error() const { return error_; }

 private:
  bool flush() {
    if (!write_all(descriptor_, buffer_.data(), buffer_.size())) {
      error_ = std::string("the temporary file cannot be written: ") + std::strerror(errno);
      return false;
    }
    buffer_.clear();
    return true;
  }

  StopWatch watch_;
  size_t kept_in_memory_;
  LineIndex index_;
  std::string buffer_;
  uint64_t size_ = 0;
  int descriptor_ = -1;
  std::string error_;
};

}  // namespace

Outcome make_slg_text(std::string_view smf, const StopAsked& stop, TextPages& pages,
                      Reading& reading, size_t kept_in_memory) {
  reading = Reading::kDone;
  slg::MemorySource in(smf);
  PagesSink out(stop, kept_in_memory);
  slg::Report report;
  bool made = slg::smf_to_slg(in, out, &report);
  if (out.stopped()) {
    reading = Reading::kStopped;
    return Outcome::Done();
  }
  if (!made) {
    const std::string& why =
        report.output_failed && !out.error().empty() ? out.error() : report.error;
    return Outcome::Failed("the SLG text cannot be made: " + why);
  }
  return out.finish(pages);
}

}  // namespace quon
