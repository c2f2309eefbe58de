/*
 * Writes an SMF through a buffer to a ByteSink. The calls go write_header(), then for each track
 * begin(), its events in tick order and end(), and last finish(); put_chunk() adds bytes that are
 * ready-made. The track count and the chunk lengths are not known when their place is passed, so
 * zeros are written there and patched later, in the buffer or in the sink. written_ counts the
 * bytes handed to the sink and used_ those in the buffer, and failed_ stays set after the first
 * write error. The append functions run the same writer on a vector in memory.
 */
#include "libs/slg/smf_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "libs/slg/smf_reader.h"

namespace slg {
namespace {

// The buffer is written out in blocks of about this size.
constexpr size_t kBufferSize = 1 << 20;
constexpr size_t kFirstBufferSize = 1 << 16;  // most files are smaller
// A file built in memory is appended to as it goes: its buffer only gathers small writes.
constexpr size_t kAppendBufferSize = 1 << 12;

// Room for the head of an event: a delta time, a status, a meta type and a data length.
constexpr size_t kEventHeadSize = 4 + 1 + 1 + 5;

// Writes the low `n` bytes of the value and returns the end, so that calls can be chained: 480 in
// two bytes is 01 E0.
uint8_t* put_big_endian(uint32_t value, int n, uint8_t* p) {
  for (int i = n - 1; i >= 0; --i) *p++ = static_cast<uint8_t>(value >> (8 * i));
  return p;
}

// A variable-length number at `p`, which has room for five bytes; returns the end.
uint8_t* put_number(uint32_t value, uint8_t* p) {
  if (value < 0x80) {  // most delta times and lengths
    *p = static_cast<uint8_t>(value);
    return p + 1;
  }
  // The 7-bit groups come out lowest first and are then written in reverse, each but the last with
  // its high bit set: 480 gives 60 and 03, written as 83 60. 32 bits need five groups at most.
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = value & 0x7F;
    value >>= 7;
  } while (value > 0);
  while (n > 1) *p++ = bytes[--n] | 0x80;
  *p++ = bytes[0];
  return p;
}

// Appends to a vector in memory.
class AppendSink : public ByteSink {
 public:
  // Offsets are relative to the vector's size at this point, so a writer can patch its own chunk
  // behind data that was there before.
  explicit AppendSink(std::vector<uint8_t>& out) : out_(out), start_(out.size()) {}
  bool write(const void* data, size_t n) override {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), bytes, bytes + n);
    return true;
  }
  bool overwrite(uint64_t offset, const void* data, size_t n) override {
    if (start_ + offset + n > out_.size()) return false;
    memcpy(out_.data() + start_ + offset, data, n);
    return true;
  }

 private:
  std::vector<uint8_t>& out_;
  size_t start_;  // offsets count from here
};

}  // namespace

// The header goes out with a count of 0, and finish() fills in the real one while it is still in
// the buffer.
void append_header_chunk(int format, int track_count, int timebase, std::vector<uint8_t>* out) {
  AppendSink sink(*out);
  SmfWriter writer(sink, kAppendBufferSize);
  writer.write_header(format, timebase);
  writer.finish(track_count);
}

// On false `bad_event` is the index of the event refused, the number of events if the end of track
// is too far off, or the largest size_t for any other fault at the end. `out` may then already
// hold the first part of the chunk.
bool append_track_chunk(const Track& track, std::vector<uint8_t>* out, size_t* bad_event) {
  AppendSink sink(*out);
  SmfWriter writer(sink, kAppendBufferSize);
  writer.begin();
  for (size_t i = 0; i < track.events.size(); ++i) {
    const Event& e = track.events[i];
    if (writer.put(e, track.bytes.data() + e.offset) != PutResult::kDone) {
      *bad_event = i;
      return false;
    }
  }
  switch (writer.end(track.end_tick, track.bytes.data() + track.end_offset, track.end_size)) {
    case PutResult::kDone:
      // end() leaves the last bytes in the buffer; without this they would never reach the vector.
      return writer.flush();
    case PutResult::kTooFar:
      *bad_event = track.events.size();
      return false;
    default:
      *bad_event = static_cast<size_t>(-1);
      return false;
  }
}

void append_number(uint32_t value, std::vector<uint8_t>* out) {
  uint8_t bytes[5];
  out->insert(out->end(), bytes, put_number(value, bytes));
}

SmfWriter::SmfWriter(ByteSink& out) : SmfWriter(out, kBufferSize) {}

// A large buffer starts at 64 KiB and grows on demand, while one of 4 KiB has its full size at
// once.
SmfWriter::SmfWriter(ByteSink& out, size_t buffer_size)
    : out_(out),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(std::min(buffer_size, kFirstBufferSize))),
      full_size_(buffer_size),
      capacity_(std::min(buffer_size, kFirstBufferSize)) {}

// Doubles up to full_size_ and no further, so the result can still be short of `n`; room() then
// flushes. For 70000 bytes, 65536 becomes 131072.
void SmfWriter::grow(size_t n) {
  size_t capacity = capacity_;
  while (capacity < n && capacity < full_size_) capacity *= 2;
  capacity = std::min(capacity, full_size_);
  auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
  if (used_ > 0) memcpy(grown.get(), buffer_.get(), used_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

// The buffer counts as empty afterwards even if the write failed, and each later call returns
// false without writing.
bool SmfWriter::flush() {
  if (used_ > 0 && !failed_) {
    failed_ = !out_.write(buffer_.get(), used_);
    written_ += used_;
  }
  used_ = 0;
  return !failed_;
}

// Returns a place for `n` bytes, or null after a write error. used_ is not moved: the caller adds
// what it really wrote. The pointer holds only until the next call, which may replace the buffer.
uint8_t* SmfWriter::room(size_t n) {
  if (used_ + n > capacity_ && capacity_ < full_size_) grow(used_ + n);
  if (used_ + n > capacity_ && !flush()) return nullptr;
  if (n > capacity_) {  // an end of track with more data than the buffer holds
    // The old contents are not copied: a need above the capacity has always led to the flush
    // above, so nothing is in the buffer here.
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(n);
    capacity_ = n;
  }
  return buffer_.get() + used_;
}

// `offset` counts from the start of the output and `n` is at most 4. A field is never split
// between sink and buffer, because each head is put in the buffer whole and flush() sends all of
// it.
void SmfWriter::patch_big_endian(uint64_t offset, uint32_t value, int n) {
  uint8_t bytes[4];
  put_big_endian(value, n, bytes);
  if (offset >= written_) {
    memcpy(buffer_.get() + (offset - written_), bytes, static_cast<size_t>(n));
  } else if (!failed_ && !out_.overwrite(offset, bytes, static_cast<size_t>(n))) {
    failed_ = true;
  }
}

bool SmfWriter::write_header(int format, int timebase) {
  uint8_t* p = room(14);
  if (p == nullptr) return false;
  p = put_big_endian(0x4D546864, 4, p);  // "MThd"
  p = put_big_endian(6, 4, p);
  p = put_big_endian(static_cast<uint32_t>(format), 2, p);
  p = put_big_endian(0, 2, p);
  p = put_big_endian(static_cast<uint32_t>(timebase), 2, p);
  used_ += 14;
  return true;
}

bool SmfWriter::begin() {
  uint8_t* p = room(8);
  if (p == nullptr) return false;
  chunk_start_ = position();
  p = put_big_endian(0x4D54726B, 4, p);  // "MTrk"
  put_big_endian(0, 4, p);               // the length, filled in at the end
  used_ += 8;
  // Deltas count from tick 0 in each track, and its first channel message must carry a status
  // byte.
  tick_ = 0;
  running_ = 0;
  return true;
}

PutResult SmfWriter::put_any(const Event& e, const uint8_t* data) {
  // The subtraction is unsigned, so an event earlier than the last one is refused as well: tick 10
  // after 20 wraps to 4294967286. Nothing has been written or changed at this point.
  if (e.tick - tick_ > kMaxDelta) return PutResult::kTooFar;
  const bool channel = e.status < 0xF0;
  // Long data go straight after the head rather than through the buffer.
  const bool inline_data = channel || e.size <= full_size_ / 4;
  uint8_t* p = room(kEventHeadSize + (inline_data && !channel ? e.size : 0));
  if (p == nullptr) return PutResult::kFailed;
  uint8_t* start = p;
  p = put_number(e.tick - tick_, p);
  tick_ = e.tick;
  if (channel) {
    // A status equal to the last one is left out, so a second 0x90 in a row starts with its data
    // bytes.
    if (e.status != running_) *p++ = e.status;
    running_ = e.status;
    *p++ = e.data1;
    if (channel_data_count(e.status) == 2) *p++ = e.data2;
    used_ += static_cast<size_t>(p - start);
    return PutResult::kDone;
  }
  running_ = 0;  // sysex and meta events end running status
  *p++ = e.status;
  if (e.status == kMeta) *p++ = e.data1;
  p = put_number(e.size, p);
  if (inline_data) {
    if (e.size > 0) memcpy(p, data, e.size);
    used_ += static_cast<size_t>(p - start) + e.size;
    return PutResult::kDone;
  }
  // The head has to be counted first, so that the flush in write_through() sends it ahead of its
  // data.
  used_ += static_cast<size_t>(p - start);
  return write_through(data, e.size) ? PutResult::kDone : PutResult::kFailed;
}

// Reads the events put since begin() back into `events` and cuts them off the sink, leaving the
// chunk's head in place. The track can then be put again from tick 0. It must come before end(),
// whose event would be taken as part of the body.
PutResult SmfWriter::take_back(Track* events) {
  // read_back() can only give what has reached the sink.
  if (!flush()) return PutResult::kFailed;
  const uint64_t body = chunk_start_ + 8;
  const uint64_t size = written_ - body;
  if (size > 0xFFFFFFFF) return PutResult::kTooLarge;
  // The events come back through the SMF reader, as an SMF chunk of their own.
  std::string chunk(8 + size, '\0');
  uint8_t* head = reinterpret_cast<uint8_t*>(chunk.data());
  put_big_endian(0x4D54726B, 4, head);
  put_big_endian(static_cast<uint32_t>(size), 4, head + 4);
  if (size > 0 && !out_.read_back(body, size, chunk.data() + 8)) {
    failed_ = true;
    return PutResult::kFailed;
  }
  MemorySource source(chunk);
  SmfReader reader(source);
  // The body has no end-of-track event yet, which the reader accepts with a warning that is
  // dropped here. The sink is truncated only once the events have been read.
  if (!reader.read_track(events) || !out_.truncate(body)) {
    failed_ = true;
    return PutResult::kFailed;
  }
  chunk = {};
  written_ = body;
  tick_ = 0;
  running_ = 0;
  return PutResult::kDone;
}

PutResult SmfWriter::end(uint32_t tick, const uint8_t* data, uint32_t size) {
  // The end cannot come before the last event: a tick of 100 after an event at 480 gives an end at
  // 480, with a delta of 0.
  const uint32_t end = tick > tick_ ? tick : tick_;
  if (end - tick_ > kMaxDelta) return PutResult::kTooFar;
  uint8_t* p = room(kEventHeadSize + size);
  if (p == nullptr) return PutResult::kFailed;
  uint8_t* start = p;
  p = put_number(end - tick_, p);
  *p++ = kMeta;
  *p++ = kMetaEndOfTrack;
  p = put_number(size, p);
  if (size > 0) memcpy(p, data, size);
  used_ += static_cast<size_t>(p - start) + size;
  // The length leaves out the chunk's own type and length fields, which take 8 bytes.
  const uint64_t length = position() - chunk_start_ - 8;
  if (length > 0xFFFFFFFF) return PutResult::kTooLarge;
  patch_big_endian(chunk_start_ + 4, static_cast<uint32_t>(length), 4);
  return failed_ ? PutResult::kFailed : PutResult::kDone;
}

// The bytes go out as given, and tick_, running_ and chunk_start_ are not touched.
bool SmfWriter::put_chunk(const uint8_t* data, size_t size) {
  // Like the long data of an event, a large chunk goes straight to the sink.
  if (size <= full_size_ / 4) {
    uint8_t* p = room(size);
    if (p == nullptr) return false;
    if (size > 0) memcpy(p, data, size);
    used_ += size;
    return true;
  }
  return write_through(data, size);
}

bool SmfWriter::write_through(const void* data, size_t size) {
  // What is buffered comes earlier in the file, so it has to go out first.
  if (!flush()) return false;
  failed_ = !out_.write(data, size);
  written_ += size;
  return !failed_;
}

bool SmfWriter::finish(int track_count) {
  patch_big_endian(kTrackCountOffset, static_cast<uint32_t>(track_count), 2);
  return flush();
}

}  // namespace slg
