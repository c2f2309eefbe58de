#include "line_feed.h"

#include <algorithm>
#include <cstring>

namespace slg {

namespace {

// Lines are read in blocks of this size, and at most a few blocks per thread ahead.
constexpr size_t kBlock = 256 * 1024;
constexpr size_t kMaxLength = 4096;

}  // namespace

struct LineFeed::Chunk {
  uint64_t offset = 0;        // where text[0] lies in the source
  uint64_t first_number = 0;  // the number of its first line
  // Whole lines; the last may lack its end where the text ends. (Not a string: a block is not
  // cleared before it is read into.)
  std::unique_ptr<char[]> text;
  size_t size = 0;
  bool last = false;         // nothing follows it
  bool read_failed = false;  // nothing follows because the source failed
  bool taken = false;        // a parser has it
  bool parsed = false;
  // What the parse makes of it. A line too long, or a Ctrl-Z line, is the last one.
  std::vector<FedLine> lines;
  std::vector<uint8_t> bytes;  // the data of the lines parsed, in order
  bool too_long = false;
  bool ctrl_z = false;
};

LineFeed::LineFeed(ByteSource& in, uint64_t offset, uint64_t first_number, std::string buffered,
                   int timebase, int threads)
    : in_(in),
      timebase_(timebase),
      threads_(threads < 1 ? 1 : threads),
      offset_(offset),
      first_number_(first_number) {
  line_number_ = first_number - 1;
  start(std::move(buffered));
}

LineFeed::~LineFeed() {
  stop();
}

void LineFeed::start(std::string buffered) {
  stopping_ = false;
  // The first block is read here: a text that ends in it is parsed here too, without threads.
  Reading reading{std::move(buffered), offset_, first_number_};
  std::shared_ptr<Chunk> first = read_chunk(reading);
  if (first == nullptr) return;
  if (first->last) {
    parse(*first);
    first->taken = first->parsed = true;
    chunks_.push_back(std::move(first));
    return;
  }
  chunks_.push_back(std::move(first));
  reader_ = std::thread([this, rest = std::move(reading)]() mutable { read_chunks(rest); });
  for (int i = 0; i < threads_; ++i) parsers_.emplace_back([this] { parse_chunks(); });
}

void LineFeed::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (reader_.joinable()) reader_.join();
  for (std::thread& parser : parsers_) parser.join();
  parsers_.clear();
  chunks_.clear();
  current_.reset();
}

bool LineFeed::restart(uint64_t offset, uint64_t line_number) {
  stop();
  if (!in_.seek(offset)) return false;
  offset_ = offset;
  first_number_ = line_number + 1;
  line_number_ = line_number;
  next_line_ = 0;
  ended_ = false;
  error_.clear();
  start({});
  return true;
}

std::shared_ptr<LineFeed::Chunk> LineFeed::read_chunk(Reading& reading) {
  for (;;) {
    auto chunk = std::make_shared<Chunk>();
    const size_t had = reading.carried.size();
    const size_t capacity = had + kBlock;
    chunk->text = std::make_unique_for_overwrite<char[]>(capacity);
    char* data = chunk->text.get();
    if (had > 0) memcpy(data, reading.carried.data(), had);
    reading.carried.clear();
    // A source may give less than asked before its end (a file still being written): the
    // block is full, or the source has nothing more.
    size_t filled = had;
    bool ended = false;
    while (filled < capacity && !stopping_) {
      const size_t got = in_.read(data + filled, capacity - filled);
      if (got == 0) {
        ended = true;
        break;
      }
      filled += got;
    }
    if (stopping_) return nullptr;
    chunk->size = filled;
    if (ended) {  // the end of the text, or a fault
      chunk->last = true;
      chunk->read_failed = in_.failed();
    } else {
      const std::string_view all(data, filled);
      const size_t end = all.rfind('\n');
      if (end != std::string_view::npos) {
        reading.carried.assign(all.substr(end + 1));
        chunk->size = end + 1;
      } else if (filled > kMaxLength + 1) {
        chunk->last = true;  // a line too long: the parse tells it
      } else {
        reading.carried.assign(all);  // part of a line: read on
        continue;
      }
    }
    chunk->offset = reading.offset;
    chunk->first_number = reading.number;
    reading.offset += chunk->size;
    reading.number += static_cast<uint64_t>(std::count(data, data + chunk->size, '\n'));
    return chunk;
  }
}

void LineFeed::read_chunks(Reading& reading) {
  const size_t ahead = 2 * static_cast<size_t>(threads_) + 2;
  for (bool last = false; !last;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || chunks_.size() < ahead; });
      if (stopping_) return;
    }
    std::shared_ptr<Chunk> chunk = read_chunk(reading);
    if (chunk == nullptr) return;
    last = chunk->last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      chunks_.push_back(std::move(chunk));
    }
    changed_.notify_all();
  }
}

void LineFeed::parse_chunks() {
  for (;;) {
    std::shared_ptr<Chunk> chunk;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] {
        if (stopping_) return true;
        for (const auto& c : chunks_) {
          if (!c->taken) return true;
        }
        return false;
      });
      if (stopping_) return;
      for (const auto& c : chunks_) {
        if (!c->taken) {
          chunk = c;
          break;
        }
      }
      chunk->taken = true;
    }
    parse(*chunk);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      chunk->parsed = true;
    }
    changed_.notify_all();
  }
}

void LineFeed::parse(Chunk& chunk) const {
  const char* begin = chunk.text.get();
  const char* end = begin + chunk.size;
  uint64_t number = chunk.first_number;
  std::vector<size_t> data_starts;  // of each line parsed, in chunk.bytes
  std::string message;
  for (const char* p = begin; p < end; ++number) {
    const char* newline = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* line_end = newline != nullptr ? newline : end;
    const char* after = newline != nullptr ? newline + 1 : end;
    size_t length = static_cast<size_t>(line_end - p);
    if (length > 0 && p[length - 1] == '\r') --length;
    FedLine fed;
    fed.number = number;
    fed.next_offset = chunk.offset + static_cast<uint64_t>(after - begin);
    if (length > kMaxLength) {
      chunk.too_long = true;
      chunk.lines.push_back(fed);
      break;
    }
    if (length == 1 && p[0] == '\x1A') {
      chunk.ctrl_z = true;
      chunk.lines.push_back(fed);
      break;
    }
    fed.text = trim_blanks(std::string_view(p, length));
    const char first = fed.text.empty() ? '\0' : fed.text[0];
    const size_t data_start = chunk.bytes.size();
    if (((first >= '0' && first <= '9') || first == '+') &&
        parse_track_line(fed.text, timebase_, 0, &fed.line, &chunk.bytes, &message)) {
      fed.parsed = true;
    } else {
      chunk.bytes.resize(data_start);
    }
    data_starts.push_back(data_start);
    chunk.lines.push_back(fed);
    p = after;
  }
  // The data views, now that the bytes are all there.
  for (size_t i = 0; i < data_starts.size(); ++i) {
    FedLine& fed = chunk.lines[i];
    if (!fed.parsed) continue;
    const size_t from = data_starts[i];
    const size_t to = i + 1 < data_starts.size() ? data_starts[i + 1] : chunk.bytes.size();
    fed.data =
        std::string_view(reinterpret_cast<const char*>(chunk.bytes.data()) + from, to - from);
    fed.line.event.offset -= static_cast<uint32_t>(from);
  }
}

bool LineFeed::next(const FedLine** line) {
  if (ended_) return false;
  for (;;) {
    if (current_ != nullptr && next_line_ < current_->lines.size()) {
      const FedLine& fed = current_->lines[next_line_++];
      line_number_ = fed.number;
      const bool final = next_line_ == current_->lines.size();
      if (final && current_->too_long) {
        error_ = "line " + std::to_string(fed.number) + ": longer than " +
                 std::to_string(kMaxLength) + " bytes";
        ended_ = true;
        return false;
      }
      if (final && current_->ctrl_z) {
        ended_ = true;
        return false;
      }
      *line = &fed;
      return true;
    }
    if (current_ != nullptr && current_->last) {
      if (current_->read_failed) error_ = "read error";
      ended_ = true;
      return false;
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (current_ != nullptr) chunks_.pop_front();
      changed_.notify_all();
      changed_.wait(lock, [&] { return !chunks_.empty() && chunks_.front()->parsed; });
      current_ = chunks_.front();
    }
    next_line_ = 0;
  }
}

}  // namespace slg
