#include "libs/slg/line_feed.h"

#include <algorithm>
#include <cstring>

#include "libs/slg/line_reader.h"

namespace slg {

namespace {

// Lines are read in blocks of this size, and at most a few blocks per thread ahead.
constexpr size_t kBlock = 256 * 1024;

}  // namespace

// A line as a parser leaves it, small, for the reader takes every one from another thread's
// memory: where its text lies in the block, and its parse ahead (positions that do not fit 32
// bits are left to the reader).
struct LineFeed::Packed {
  uint32_t text = 0;  // its text in the block, without blanks and tabs at either end
  uint16_t size = 0;
  uint8_t kind = 0;  // parsed ahead: TrackLine::Kind + 1; 0: not
  uint8_t open_data : 1 = 0;
  uint8_t moves_grid : 1 = 0;
  uint32_t next = 0;  // where the next line begins in the block
  uint32_t measure = 0;
  uint32_t beat = 0;
  uint32_t tick = 0;
  uint32_t length = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint8_t flags = 0;
  uint8_t off_status = 0;
  uint8_t off_velocity = 0;
  uint8_t channel = 0;
  uint8_t numerator = 0;
  uint8_t denominator_power = 0;
  uint32_t data = 0;  // its event's data in the block's bytes
  uint32_t data_size = 0;
};

struct LineFeed::Chunk {
  uint64_t offset = 0;        // where text[0] lies in the source
  uint64_t first_number = 0;  // the number of its first line
  // Whole lines; the last may lack its end where the text ends. (Not a string: a block is not
  // cleared before it is read into.)
  std::unique_ptr<char[]> text;
  size_t capacity = 0;
  size_t size = 0;
  bool last = false;         // nothing follows it
  bool read_failed = false;  // nothing follows because the source failed
  bool taken = false;        // a parser has it
  bool parsed = false;
  // What the parse makes of it. A line too long, or a Ctrl-Z line, is the last one.
  std::vector<Packed> lines;
  std::vector<uint8_t> bytes;  // the data of the lines parsed, in order
  bool too_long = false;
  bool ctrl_z = false;
};

LineFeed::LineFeed(ByteSource& in, uint64_t offset, uint64_t first_number, std::string buffered,
                   int timebase, TextEncoding encoding, int threads)
    : in_(in),
      timebase_(timebase),
      encoding_(encoding),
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
  read_all_ = reading_now_ = false;
  // The first block is read here: a text that ends in it is parsed here too, without threads.
  reading_ = Reading{std::move(buffered), offset_, first_number_};
  std::shared_ptr<Chunk> first = read_chunk(reading_);
  if (first == nullptr) return;
  if (first->last) {
    parse(*first);
    first->taken = first->parsed = true;
    read_all_ = true;
    chunks_.push_back(std::move(first));
    return;
  }
  chunks_.push_back(std::move(first));
  for (int i = 0; i < threads_; ++i) parsers_.emplace_back([this] { parse_chunks(); });
}

void LineFeed::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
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

std::shared_ptr<LineFeed::Chunk> LineFeed::spare_chunk() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spares_.empty()) {
      std::shared_ptr<Chunk> chunk = std::move(spares_.back());
      spares_.pop_back();
      chunk->offset = chunk->first_number = 0;
      chunk->size = 0;
      chunk->last = chunk->read_failed = chunk->taken = chunk->parsed = false;
      chunk->lines.clear();
      chunk->bytes.clear();
      chunk->too_long = chunk->ctrl_z = false;
      return chunk;
    }
  }
  return std::make_shared<Chunk>();
}

std::shared_ptr<LineFeed::Chunk> LineFeed::read_chunk(Reading& reading) {
  for (;;) {
    std::shared_ptr<Chunk> chunk = spare_chunk();
    const size_t had = reading.carried.size();
    const size_t capacity = had + kBlock;
    if (chunk->capacity < capacity) {
      chunk->text = std::make_unique_for_overwrite<char[]>(capacity);
      chunk->capacity = capacity;
    }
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
      // As LineReader, a line that the fault cut short is not read (unless it is too long
      // already).
      const size_t end = std::string_view(data, filled).rfind('\n');
      const size_t whole = end == std::string_view::npos ? 0 : end + 1;
      if (chunk->read_failed && filled - whole <= kMaxLineLength + 1) chunk->size = whole;
    } else {
      const std::string_view all(data, filled);
      const size_t end = all.rfind('\n');
      if (end != std::string_view::npos) {
        reading.carried.assign(all.substr(end + 1));
        chunk->size = end + 1;
      } else if (filled > kMaxLineLength + 1) {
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

void LineFeed::parse_chunks() {
  // Each thread reads the next block itself when none waits to be parsed, one at a time, so
  // that the block is in its own cache when it parses it.
  const size_t ahead = static_cast<size_t>(threads_) + 2;
  for (;;) {
    std::shared_ptr<Chunk> chunk;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        if (stopping_) return;
        for (const auto& c : chunks_) {
          if (!c->taken) {
            chunk = c;
            break;
          }
        }
        if (chunk != nullptr || read_all_) break;
        if (!reading_now_ && chunks_.size() < ahead) {
          reading_now_ = true;
          lock.unlock();
          chunk = read_chunk(reading_);
          lock.lock();
          reading_now_ = false;
          if (chunk == nullptr) return;  // stopped
          read_all_ = chunk->last;
          chunks_.push_back(chunk);
          changed_.notify_all();
          break;
        }
        changed_.wait(lock);
      }
      if (chunk == nullptr) return;  // all read and taken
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
  std::string message;
  TrackLine line;
  for (const char* p = begin; p < end;) {
    const char* newline = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* line_end = newline != nullptr ? newline : end;
    const char* after = newline != nullptr ? newline + 1 : end;
    size_t length = static_cast<size_t>(line_end - p);
    if (length > 0 && p[length - 1] == '\r') --length;
    Packed packed;
    packed.next = static_cast<uint32_t>(after - begin);
    if (length > kMaxLineLength) {
      chunk.too_long = true;
      chunk.lines.push_back(packed);
      break;
    }
    if (length == 1 && p[0] == '\x1A') {
      chunk.ctrl_z = true;
      chunk.lines.push_back(packed);
      break;
    }
    const std::string_view text = trim_blanks(std::string_view(p, length));
    packed.text = static_cast<uint32_t>(text.data() - begin);
    packed.size = static_cast<uint16_t>(text.size());
    const char first = text.empty() ? '\0' : text[0];
    const size_t data_start = chunk.bytes.size();
    if (((first >= '0' && first <= '9') || first == '+') &&
        parse_track_line(text, timebase_, 0, &line, &chunk.bytes, &message, encoding_) &&
        line.position.measure <= UINT32_MAX && line.position.beat <= UINT32_MAX &&
        line.position.tick <= UINT32_MAX) {
      packed.kind = static_cast<uint8_t>(line.kind + 1);
      packed.open_data = line.open_data;
      packed.moves_grid = line.moves_grid;
      packed.measure = static_cast<uint32_t>(line.position.measure);
      packed.beat = static_cast<uint32_t>(line.position.beat);
      packed.tick = static_cast<uint32_t>(line.position.tick);
      packed.length = line.length;
      packed.status = line.event.status;
      packed.data1 = line.event.data1;
      packed.data2 = line.event.data2;
      packed.flags = line.event.flags;
      packed.off_status = line.off_status;
      packed.off_velocity = line.off_velocity;
      packed.channel = static_cast<uint8_t>(line.channel);
      packed.numerator = static_cast<uint8_t>(line.numerator);
      packed.denominator_power = static_cast<uint8_t>(line.denominator_power);
      packed.data = static_cast<uint32_t>(data_start);
      packed.data_size = static_cast<uint32_t>(chunk.bytes.size() - data_start);
    } else {
      chunk.bytes.resize(data_start);
    }
    chunk.lines.push_back(packed);
    p = after;
  }
}

bool LineFeed::next(const FedLine** line) {
  if (ended_) return false;
  for (;;) {
    if (current_ != nullptr && next_line_ < current_->lines.size()) {
      const Packed& packed = current_->lines[next_line_];
      line_number_ = current_->first_number + next_line_;
      ++next_line_;
      const bool final = next_line_ == current_->lines.size();
      if (final && current_->too_long) {
        error_ = line_too_long(line_number_, kMaxLineLength);
        ended_ = true;
        return false;
      }
      if (final && current_->ctrl_z) {
        ended_ = true;
        return false;
      }
      fed_.text = std::string_view(current_->text.get() + packed.text, packed.size);
      fed_.number = line_number_;
      fed_.next_offset = current_->offset + packed.next;
      fed_.parsed = packed.kind != 0;
      if (fed_.parsed) {
        TrackLine& parsed = fed_.line;
        parsed.kind = static_cast<TrackLine::Kind>(packed.kind - 1);
        parsed.position = Position{packed.measure, packed.beat, packed.tick, 0};
        parsed.event = Event();
        parsed.event.status = packed.status;
        parsed.event.data1 = packed.data1;
        parsed.event.data2 = packed.data2;
        parsed.event.flags = packed.flags;
        parsed.event.size = packed.data_size;
        parsed.length = packed.length;
        parsed.off_status = packed.off_status;
        parsed.off_velocity = packed.off_velocity;
        parsed.channel = packed.channel;
        parsed.open_data = packed.open_data;
        parsed.moves_grid = packed.moves_grid;
        parsed.numerator = packed.numerator;
        parsed.denominator_power = packed.denominator_power;
        fed_.data = std::string_view(
            reinterpret_cast<const char*>(current_->bytes.data()) + packed.data, packed.data_size);
      }
      *line = &fed_;
      return true;
    }
    if (current_ != nullptr && current_->last) {
      if (current_->read_failed) error_ = "read error";
      ended_ = true;
      return false;
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (current_ != nullptr) {
        chunks_.pop_front();
        // Its memory serves again: a block and its lines are too large to be allocated and
        // given back to the system for each block without cost.
        if (spares_.size() < 4) spares_.push_back(std::move(current_));
      }
      changed_.notify_all();
      changed_.wait(lock, [&] { return !chunks_.empty() && chunks_.front()->parsed; });
      current_ = chunks_.front();
    }
    next_line_ = 0;
  }
}

}  // namespace slg
