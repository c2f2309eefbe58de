#include "smf_length.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "libs/slg/meter_grid.h"
#include "libs/slg/track.h"

namespace quon {

namespace {

// The bytes of a file in order, through a buffer.
class Bytes {
 public:
  explicit Bytes(std::FILE* file) : file_(file), buffer_(1 << 16) {}
  // False at the end of the file.
  bool next(uint8_t& byte) {
    if (at_ == filled_) {
      filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
      at_ = 0;
      if (filled_ == 0) return false;
    }
    byte = buffer_[at_++];
    ++taken_;
    return true;
  }
  bool number(int bytes, uint32_t& value) {
    value = 0;
    for (int i = 0; i < bytes; ++i) {
      uint8_t byte = 0;
      if (!next(byte)) return false;
      value = value << 8 | byte;
    }
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  bool quantity(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t byte = 0;
      if (!next(byte)) return false;
      value = value << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool skip(uint64_t count) {
    uint8_t byte = 0;
    for (uint64_t i = 0; i < count; ++i) {
      if (!next(byte)) return false;
    }
    return true;
  }
  uint64_t taken() const { return taken_; }

 private:
  std::FILE* file_;
  std::vector<uint8_t> buffer_;
  size_t filled_ = 0;
  size_t at_ = 0;
  uint64_t taken_ = 0;
};

// The events of one track chunk of `length` bytes: its end (the latest tick met), and, for the
// first track, its meters applied to the grid.
bool read_track(Bytes& in, uint32_t length, bool conductor, int timebase, slg::MeterGrid& grid,
                uint32_t& end) {
  const uint64_t chunk_end = in.taken() + length;
  uint64_t tick = 0;
  uint8_t running = 0;
  while (in.taken() < chunk_end) {
    uint32_t delta = 0;
    if (!in.quantity(delta)) return false;
    tick += delta;
    if (tick > slg::kMaxTick) return false;
    end = std::max(end, static_cast<uint32_t>(tick));
    uint8_t status = 0;
    if (!in.next(status)) return false;
    if (status == slg::kMeta) {
      uint8_t type = 0;
      uint32_t size = 0;
      if (!in.next(type) || !in.quantity(size)) return false;
      if (conductor && type == slg::kMetaTimeSignature && size == 4) {
        uint8_t numerator = 0, power = 0;
        if (!in.next(numerator) || !in.next(power) || !in.skip(2)) return false;
        if (power <= 31 && slg::MeterGrid::moves_grid(timebase, numerator, power)) {
          grid.apply(static_cast<uint32_t>(tick), numerator, power);
        }
      } else if (!in.skip(size)) {
        return false;
      }
      if (type == slg::kMetaEndOfTrack) break;
      continue;
    }
    if (status == slg::kSysex || status == slg::kPacket) {
      uint32_t size = 0;
      if (!in.quantity(size) || !in.skip(size)) return false;
      continue;
    }
    int data = 0;  // data bytes still to read
    if (status < 0x80) {
      if (running == 0) return false;
      data = (running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0 ? 0 : 1;
    } else if (status < 0xF0) {
      running = status;
      data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    } else {
      return false;  // a system message has no place in a file
    }
    if (!in.skip(static_cast<uint64_t>(data))) return false;
  }
  // Whatever the chunk holds after its end of track is passed over.
  return in.taken() <= chunk_end && in.skip(chunk_end - in.taken());
}

}  // namespace

bool smf_bars(const std::string& path, int64_t& bars) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const bool read = smf_bars(file, bars);
  std::fclose(file);
  return read;
}

bool smf_bars(std::FILE* file, int64_t& bars) {
  Bytes in(file);
  uint32_t kind = 0, length = 0, format = 0, tracks = 0, division = 0;
  bool read = in.number(4, kind) && kind == 0x4D546864 && in.number(4, length) && length >= 6 &&
              in.number(2, format) && in.number(2, tracks) && in.number(2, division) &&
              in.skip(length - 6) && division > 0 && (division & 0x8000) == 0;
  const int timebase = static_cast<int>(division);
  slg::MeterGrid grid(read ? timebase : 480);
  uint32_t end = 0;
  for (uint32_t track = 0; read && track < tracks;) {
    if (!in.number(4, kind) || !in.number(4, length)) break;  // fewer tracks than it says
    if (kind != 0x4D54726B) {
      read = in.skip(length);  // a chunk of another kind
      continue;
    }
    read = read_track(in, length, track == 0, timebase, grid, end);
    ++track;
  }
  if (!read) return false;
  bars = grid.starts_measure(end) ? grid.position_before_bar(end).measure
                                  : grid.position_of(end).measure;
  return true;
}

}  // namespace quon
