#include "libs/slg/slg_reader.h"

#include <algorithm>
#include <cstring>

#include "libs/slg/slg_line.h"

namespace slg {
namespace {

const uint8_t kDefaultMeter[4] = {4, 2, 24, 8};
const uint8_t kDefaultTempo[3] = {0x07, 0xA1, 0x20};  // 500000 microseconds: 120 per minute

// Tick, then seq, as one number: the playing order compares these. The off of a NOTE line has
// the seq right after that of its line, so it counts as if it stood right after that line.
uint64_t order_key(const Event& e) {
  return uint64_t{e.tick} << 32 | e.seq;
}

// For the sort of the events held (each with its line).
constexpr auto kInPlayingOrder = [](const auto& a, const auto& b) {
  return order_key(a.event) < order_key(b.event);
};

std::string too_far_message() {
  return "more than 268435455 ticks after the event before it, which an SMF delta time cannot "
         "span";
}

// Gathers the events of a block into a Track.
class TrackGatherer : public TrackOutput {
 public:
  explicit TrackGatherer(Track& track) : track_(track) {}
  bool begin() override {
    track_.clear();
    return true;
  }
  PutResult put(const Event& event, const uint8_t* data) override {
    Event e = event;
    e.offset = static_cast<uint32_t>(track_.bytes.size());
    track_.bytes.insert(track_.bytes.end(), data, data + e.size);
    track_.events.push_back(e);
    return PutResult::kDone;
  }
  PutResult take_back(Track* events) override {
    *events = std::move(track_);
    track_.clear();
    return PutResult::kDone;
  }
  PutResult end(uint32_t tick, const uint8_t* data, uint32_t size) override {
    track_.end_tick = tick;
    track_.end_offset = static_cast<uint32_t>(track_.bytes.size());
    track_.end_size = size;
    track_.bytes.insert(track_.bytes.end(), data, data + size);
    return PutResult::kDone;
  }

 private:
  Track& track_;
};

}  // namespace

bool SlgReader::fail(uint64_t line, const std::string& message) {
  error_ = "line " + std::to_string(line) + ": " + message;
  return false;
}

bool SlgReader::fail_too_large() {
  error_ = "track " + std::to_string(header_.track_count + 1) + " is too large for an SMF chunk";
  return false;
}

bool SlgReader::fail_output() {
  error_ = "write error";
  output_failed_ = true;
  return false;
}

SlgReader::SlgReader(ByteSource& in, TextEncoding encoding) : lines_(in), encoding_(encoding) {}

SlgReader::SlgReader(ByteSource& in, const BlockContext& context, TextEncoding encoding)
    : lines_(in),
      encoding_(encoding),
      header_(context.header),
      grid_(context.grid),
      blocks_read_(context.header.track_count),
      last_number_(context.last_number) {
  lines_.count_from(context.line_number);
}

SlgReader::~SlgReader() = default;

bool SlgReader::next_line(std::string_view* line) {
  if (!lines_.next(line)) {
    if (!lines_.error().empty()) error_ = lines_.error();
    line_number_ = lines_.line_number();
    return false;
  }
  line_number_ = lines_.line_number();
  next_offset_ = lines_.next_offset();
  *line = trim_blanks(*line);
  return true;
}

bool SlgReader::read_header(SmfHeader* header) {
  std::string_view line;
  bool in_header = false;
  int64_t format = -1;
  int64_t timebase = -1;
  while (next_line(&line)) {
    uint64_t at = line_number_;
    if (is_filler(line)) continue;
    if (!in_header) {
      if (line[0] == '%') continue;  // title, such as "%MIDIFILE ARRANGE FORM"
      if (starts_with_keyword(line, "@MTHD") && trim_blanks(line.substr(5)).empty()) {
        in_header = true;
        continue;
      }
      return fail(at, "\"@MThd\" header expected before " + quoted_start(line));
    }
    if (starts_with_keyword(line, "@FORMAT")) {
      format = number_after(line, 7);
      if (format < 0 || format > 2) return fail(at, "@FORMAT must be 0, 1 or 2");
    } else if (starts_with_keyword(line, "@TIMEBASE")) {
      timebase = number_after(line, 9);
      if (timebase < 1 || timebase > 32767) return fail(at, "@TIMEBASE must be 1 to 32767");
    } else if (starts_with_keyword(line, "@END") && trim_blanks(line.substr(4)).empty()) {
      if (format < 0) return fail(at, "the header has no @FORMAT line");
      if (timebase < 0) return fail(at, "the header has no @TIMEBASE line");
      header_.format = static_cast<int>(format);
      header_.timebase = static_cast<int>(timebase);
      header_.track_count = 0;
      grid_ = MeterGrid(header_.timebase);
      *header = header_;
      return true;
    } else {
      return fail(at,
                  quoted_start(line) + " does not belong in the header (@FORMAT, @TIMEBASE, @END)");
    }
  }
  if (!error_.empty()) return false;
  return fail(line_number_, in_header ? "the text ends inside the header (no @END)"
                                      : "no \"@MThd\" header: not an SLG text");
}

bool SlgReader::resolve(const Position& position, uint64_t line, uint32_t* tick) {
  if (!grid_.tick_of(position, tick)) return fail(line, "position lies beyond tick 2147483647");
  return true;
}

bool SlgReader::read_track(Track* track) {
  TrackGatherer gatherer(*track);
  return read_track(gatherer);
}

void SlgReader::start_block(bool streaming) {
  streaming_ = streaming;
  redo_ = false;
  out_of_order_ = false;
  last_line_tick_ = 0;
  events_read_ = 0;
  pending_.clear();
  held_.clear();
  held_bytes_.clear();
  sounding_.clear();
  sounding_head_ = 0;
  waiting_ = false;
  waiting_bytes_.clear();
  start_emitting();
  end_bytes_.clear();
}

void SlgReader::start_emitting() {
  memcpy(meter_, kDefaultMeter, 4);
  memcpy(tempo_, kDefaultTempo, 3);
  meter_known_ = true;
  tempo_known_ = true;
  put_count_ = 0;
  has_end_ = false;
}

bool SlgReader::read_track(TrackOutput& out) {
  std::string_view line;
  // Find the block start.
  uint64_t block_line = 0;
  for (;;) {
    if (!next_line(&line)) return false;  // the end of the text, or a read fault
    block_line = line_number_;
    if (is_filler(line) || line[0] == '%') continue;
    if (!starts_with_keyword(line, "@MTRK")) {
      return fail(block_line,
                  quoted_start(line) + " stands outside a track block (@MTrk n ... @END)");
    }
    int64_t number = number_after(line, 5);
    if (number < 1) return fail(block_line, "@MTrk needs a track number from 1");
    if (number <= last_number_) {
      return fail(block_line, "track " + std::to_string(number) + " follows track " +
                                  std::to_string(last_number_) +
                                  "; blocks must come in increasing order");
    }
    if (blocks_read_ == 65535) return fail(block_line, "more than 65535 tracks");
    last_number_ = number;
    break;
  }
  const bool conductor = blocks_read_ == 0;
  ++blocks_read_;
  block_line_ = block_line;
  block_offset_ = next_offset_;
  // The conductor streams too where its lines can be read again should it have to be held.
  start_block(!conductor || lines_.can_restart());
  if (!out.begin()) return fail_output();
  int channel = 0;        // set by "@CH n"
  bool has_data = false;  // the last event takes continuation lines
  const TrackLine& parsed = parsed_;
  std::string message;
  for (;;) {
    if (redo_) {
      if (!read_conductor_again(out)) return false;
      channel = 0;
      has_data = false;
    }
    if (!next_line(&line)) break;
    uint64_t at = line_number_;
    if (is_filler(line)) continue;
    // Block lines begin with "@"; most lines are events and skip both keyword tests.
    if (line[0] == '@' && starts_with_keyword(line, "@END")) {
      if (!trim_blanks(line.substr(4)).empty()) return fail(at, "unexpected text after @END");
      if (conductor && streaming_ && !stream_until(UINT64_MAX, out)) return false;
      if (redo_) continue;  // read again from the start of the block
      return finish_block(at, out);
    }
    if (line[0] == '@' && starts_with_keyword(line, "@MTRK")) {
      return fail(at, "track block of line " + std::to_string(block_line) +
                          " has no @END before this @MTrk");
    }
    // A streaming block's data wait beside the event until its continuation lines are read.
    const bool parsed_streaming = streaming_;
    std::vector<uint8_t>& bytes = streaming_ ? line_bytes_ : held_bytes_;
    if (streaming_) line_bytes_.clear();
    if (!parse_track_line(line, header_.timebase, channel, &parsed_, &bytes, &message, encoding_)) {
      return fail(at, message);
    }
    if (held_bytes_.size() > 0x7FFFFFFF) return fail(at, "track holds more than 2 GiB of data");
    switch (parsed.kind) {
      case TrackLine::kChannelHint:
        channel = parsed.channel;
        has_data = false;
        continue;
      case TrackLine::kContinuation:
        if (!has_data) return fail(at, "continuation line (\"+\") after a line without data");
        if (streaming_) {
          waiting_bytes_.insert(waiting_bytes_.end(), line_bytes_.begin(), line_bytes_.end());
          waiting_event_.event.size += parsed.event.size;
          if (waiting_bytes_.size() > 0x7FFFFFFF) {
            return fail(at, "track holds more than 2 GiB of data");
          }
        } else {
          held_.back().event.size += parsed.event.size;
        }
        continue;
      default:
        break;
    }
    if (events_read_ >= 0x7FFFFFFF) return fail(at, "too many events in one track");
    Event e = parsed.event;
    e.seq = static_cast<uint32_t>(2 * events_read_);
    has_data = parsed.open_data;
    const bool note = parsed.kind == TrackLine::kNote;
    Event off;
    if (note) {
      // The off follows its on at once in the order of the block; both share a line.
      off.status = parsed.off_status;
      off.data1 = e.data1;
      off.data2 = parsed.off_velocity;
      off.seq = e.seq + 1;
    }
    events_read_ += note ? 2 : 1;
    if (conductor && !streaming_) {
      pending_.push_back({static_cast<uint32_t>(held_.size()), parsed.length, parsed.position,
                          parsed.moves_grid, note, static_cast<uint8_t>(parsed.numerator),
                          static_cast<uint8_t>(parsed.denominator_power), at});
      held_.push_back({e, at});
      if (note) held_.push_back({off, at});
      continue;
    }
    if (conductor) {
      // Each line placed by the meters of the lines above it: the same ticks as by all the
      // meters of the block as long as the lines come in time order (a meter changes only the
      // measures from its own on). Anything else, a fault too, has the block read again and
      // held, so that it is placed and told as a held block is.
      if (!grid_.tick_of(parsed.position, &e.tick) || e.tick < last_line_tick_ ||
          (note && uint64_t{e.tick} + parsed.length > kMaxTick)) {
        redo_ = true;
        continue;
      }
      if (parsed.moves_grid) grid_.apply(e.tick, parsed.numerator, parsed.denominator_power);
    } else if (!resolve(parsed.position, at, &e.tick)) {
      return false;
    }
    if (note) {
      if (uint64_t{e.tick} + parsed.length > kMaxTick) {
        return fail(at, "the note ends beyond tick 2147483647");
      }
      off.tick = e.tick + parsed.length;
    }
    if (e.tick < last_line_tick_) out_of_order_ = true;
    last_line_tick_ = e.tick;
    // A default meter or tempo outside the conductor (written by hand) is held with the rest of
    // the block: whether it becomes an event depends on what comes before it in the end.
    if (streaming_ && !conductor && (out_of_order_ || (e.flags & kFlagDefault))) hold_the_rest();
    if (streaming_ && !stream_until(order_key(e), out)) return false;
    if (redo_) continue;
    if (streaming_) {
      waiting_ = true;
      waiting_event_ = {e, at};
      waiting_bytes_.swap(line_bytes_);
      if (note) sound(off, at);
    } else {
      if (parsed_streaming) {  // held from this line on: its data join those held
        e.offset = static_cast<uint32_t>(held_bytes_.size());
        held_bytes_.insert(held_bytes_.end(), line_bytes_.begin(), line_bytes_.end());
      }
      held_.push_back({e, at});
      if (note) held_.push_back({off, at});
    }
  }
  if (!error_.empty()) return false;
  return fail(line_number_, "the text ends inside the track block of line " +
                                std::to_string(block_line) + " (no @END)");
}

bool SlgReader::read_conductor_again(TrackOutput& out) {
  Track discarded;
  if (out.take_back(&discarded) != PutResult::kDone) return fail_output();
  grid_ = MeterGrid(header_.timebase);
  start_block(false);
  if (!lines_.restart(block_offset_, block_line_)) {
    error_ = "read error";
    return false;
  }
  return true;
}

PutResult SlgReader::emit(const Event& e, const uint8_t* data, uint64_t line, TrackOutput& out) {
  if (e.status == kMeta) {
    if (e.data1 == kMetaEndOfTrack) {
      has_end_ = true;
      end_ = {e, line};
      end_.event.offset = 0;
      end_position_ = put_count_;
      end_bytes_.assign(data, data + e.size);
      return PutResult::kDone;
    }
    if (e.data1 == kMetaTimeSignature) {
      bool same = meter_known_ && e.size == 4 && memcmp(data, meter_, 4) == 0;
      if ((e.flags & kFlagDefault) && same) return PutResult::kDone;
      meter_known_ = e.size == 4;
      if (meter_known_) memcpy(meter_, data, 4);
    } else if (e.data1 == kMetaTempo) {
      bool same = tempo_known_ && e.size == 3 && memcmp(data, tempo_, 3) == 0;
      if ((e.flags & kFlagDefault) && same) return PutResult::kDone;
      tempo_known_ = e.size == 3;
      if (tempo_known_) memcpy(tempo_, data, 3);
    }
  }
  PutResult result = out.put(e, data);
  if (result == PutResult::kDone) ++put_count_;
  return result;
}

bool SlgReader::worded(PutResult result, uint64_t line) {
  switch (result) {
    case PutResult::kDone:
      return true;
    case PutResult::kTooFar:
      return fail(line, too_far_message());
    case PutResult::kTooLarge:
      return fail_too_large();
    case PutResult::kFailed:
      break;
  }
  return fail_output();
}

bool SlgReader::emit_worded(const Event& e, const uint8_t* data, uint64_t line, TrackOutput& out) {
  return worded(emit(e, data, line, out), line);
}

bool SlgReader::stream_until(uint64_t key, TrackOutput& out) {
  if (waiting_) {
    switch (emit(waiting_event_.event, waiting_bytes_.data(), waiting_event_.line, out)) {
      case PutResult::kDone:
        waiting_ = false;
        break;
      case PutResult::kTooFar:
        return hold_the_rest();
      default:
        return fail_output();
    }
  }
  while (sounding_head_ < sounding_.size() && sounding_[sounding_head_].key < key) {
    const Sounding& earliest = sounding_[sounding_head_];
    switch (emit(earliest.off, nullptr, earliest.line, out)) {
      case PutResult::kDone:
        if (++sounding_head_ == sounding_.size()) {
          sounding_.clear();
          sounding_head_ = 0;
        }
        break;
      case PutResult::kTooFar:
        return hold_the_rest();
      default:
        return fail_output();
    }
  }
  return true;
}

void SlgReader::sound(const Event& off, uint64_t line) {
  // Most notes end after all those sounding: their place is at the end.
  const uint64_t key = order_key(off);
  size_t at = sounding_.size();
  sounding_.push_back({key, off, line});
  while (at > sounding_head_ && sounding_[at - 1].key > key) {
    sounding_[at] = sounding_[at - 1];
    --at;
  }
  sounding_[at] = {key, off, line};
  // The released ones at the front go once they are half of it.
  if (sounding_head_ >= 64 && 2 * sounding_head_ >= sounding_.size()) {
    sounding_.erase(sounding_.begin(), sounding_.begin() + static_cast<ptrdiff_t>(sounding_head_));
    sounding_head_ = 0;
  }
}

bool SlgReader::hold_the_rest() {
  if (blocks_read_ == 1) {
    redo_ = true;  // the conductor is read again and held from its start
    return true;
  }
  streaming_ = false;
  if (waiting_) {
    Held waiting = waiting_event_;
    waiting.event.offset = static_cast<uint32_t>(held_bytes_.size());
    held_bytes_.insert(held_bytes_.end(), waiting_bytes_.begin(), waiting_bytes_.end());
    held_.push_back(waiting);
    waiting_ = false;
  }
  for (size_t i = sounding_head_; i < sounding_.size(); ++i) {
    held_.push_back({sounding_[i].off, sounding_[i].line});
  }
  sounding_.clear();
  sounding_head_ = 0;
  return true;
}

bool SlgReader::resolve_first_block() {
  // Time signatures first, each placed by the grid of those before it, then all other lines.
  uint32_t last_meter = 0;
  for (const Pending& p : pending_) {
    if (!p.moves_grid) continue;
    uint32_t tick;
    if (!resolve(p.position, p.line, &tick)) return false;
    if (tick < last_meter) return fail(p.line, "time signature before the one of the line above");
    grid_.apply(tick, p.numerator, p.denominator_power);
    last_meter = tick;
    held_[p.event].event.tick = tick;
  }
  for (const Pending& p : pending_) {
    Event& e = held_[p.event].event;
    if (!p.moves_grid && !resolve(p.position, p.line, &e.tick)) return false;
    if (p.note) {
      if (uint64_t{e.tick} + p.length > kMaxTick) {
        return fail(p.line, "the note ends beyond tick 2147483647");
      }
      held_[p.event + 1].event.tick = e.tick + p.length;
    }
  }
  return true;
}

bool SlgReader::finish_block(uint64_t end_line, TrackOutput& out) {
  if (blocks_read_ == 1 && !streaming_ && !resolve_first_block()) return false;
  if (streaming_ && !stream_until(UINT64_MAX, out)) return false;
  if (!streaming_) {
    if (!(out_of_order_ ? put_again_in_order(out) : put_held_in_order(out))) return false;
  }
  // The end of track lies at the latest @EOT line (or the last event) and takes its data.
  const uint64_t line = has_end_ ? end_.line : end_line;
  if (!worded(out.end(has_end_ ? end_.event.tick : 0, end_bytes_.data(),
                      has_end_ ? end_.event.size : 0),
              line)) {
    return false;
  }
  ++header_.track_count;
  return true;
}

bool SlgReader::put_held_in_order(TrackOutput& out) {
  std::sort(held_.begin(), held_.end(), kInPlayingOrder);
  for (const Held& h : held_) {
    if (!emit_worded(h.event, held_bytes_.data() + h.event.offset, h.line, out)) return false;
  }
  return true;
}

bool SlgReader::put_again_in_order(TrackOutput& out) {
  Track taken;
  switch (out.take_back(&taken)) {
    case PutResult::kDone:
      break;
    case PutResult::kTooLarge:
      return fail_too_large();
    default:
      return fail_output();
  }
  struct Placed {
    Event event;
    const uint8_t* data;
    uint64_t line;
  };
  // What went out came in playing order, and at a tick before everything held: an event held
  // was read after it or is the off of a note that began after it. Events held stand in their
  // order among them, and after them at their tick. The end of track that went past the output
  // is at its place among them; no gap between those that went out can be too long now, so
  // their lines are not needed.
  std::vector<Placed> before;
  before.reserve(taken.events.size() + 1);
  for (size_t i = 0; i <= taken.events.size(); ++i) {
    if (has_end_ && end_position_ == i)
      before.push_back({end_.event, end_bytes_.data(), end_.line});
    if (i < taken.events.size()) {
      const Event& e = taken.events[i];
      before.push_back({e, taken.bytes.data() + e.offset, 0});
    }
  }
  std::sort(held_.begin(), held_.end(), kInPlayingOrder);
  std::vector<Placed> held;
  held.reserve(held_.size());
  for (const Held& h : held_)
    held.push_back({h.event, held_bytes_.data() + h.event.offset, h.line});
  std::vector<Placed> merged(before.size() + held.size());
  std::merge(before.begin(), before.end(), held.begin(), held.end(), merged.begin(),
             [](const Placed& a, const Placed& b) { return a.event.tick < b.event.tick; });
  start_emitting();
  // emit() notes the end again: the data of the one noted before stay where `before` points.
  std::vector<uint8_t> end_data;
  end_data.swap(end_bytes_);
  for (const Placed& p : merged) {
    if (!emit_worded(p.event, p.data, p.line, out)) return false;
  }
  return true;
}

}  // namespace slg
