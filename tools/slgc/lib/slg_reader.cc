#include "slg_reader.h"

#include <algorithm>
#include <cstring>

#include "slg_line.h"

namespace slg {
namespace {

std::string_view trim(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  size_t end = line.size();
  while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return line.substr(start, end - start);
}

// Lines that mean nothing wherever they stand: empty ones and ";" comments.
bool is_filler(std::string_view line) {
  return line.empty() || line[0] == ';';
}

// A whole number after a keyword ("@TIMEBASE 480"); -1 when there is none.
int64_t number_after(std::string_view line, size_t keyword_length) {
  std::string_view rest = trim(line.substr(keyword_length));
  if (rest.empty() || rest.size() > 9) return -1;
  int64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

const uint8_t kDefaultMeter[4] = {4, 2, 24, 8};
const uint8_t kDefaultTempo[3] = {0x07, 0xA1, 0x20};  // 500000 microseconds: 120 per minute

// Tick, then seq, as one number: the orders below compare these.
uint64_t order_key(const Event& e) {
  return uint64_t{e.tick} << 32 | e.seq;
}

bool before(const Event& a, const Event& b) {
  return order_key(a) < order_key(b);
}

// Sorts a block's events by tick, then by line, the off of a NOTE line counting as if it stood
// right after the line of its on (odd seq). The writer keeps a note on one line only where this
// gives the file's own order (pair_notes_in_order). Lines normally come in time order; then
// merging the offs in through a small heap of the notes still sounding is much cheaper than
// sorting everything. `sounding` and `ordered` are scratch room, kept by the caller so that their
// memory serves every block.
void put_in_playing_order(std::vector<Event>* events, std::vector<uint64_t>* sounding,
                          std::vector<Event>* ordered) {
  bool lines_in_order = true;
  uint32_t last_tick = 0;
  for (const Event& e : *events) {
    if (e.seq % 2 == 1) continue;
    if (e.tick < last_tick) {
      lines_in_order = false;
      break;
    }
    last_tick = e.tick;
  }
  if (!lines_in_order) {
    std::sort(events->begin(), events->end(), before);
    return;
  }
  // The heap holds the order keys of the offs, the earliest on top. An event read as the k-th of
  // its block has seq 2k, an off seq 2k + 1 with k counted from 0, so an off's seq tells where it
  // stands in `events`: at (seq + 1) / 2.
  const std::vector<Event>& read = *events;
  auto later = [](uint64_t a, uint64_t b) { return a > b; };
  // Every event comes out once: `ordered` is sized first and filled through a pointer.
  sounding->clear();
  ordered->resize(read.size());
  Event* out = ordered->data();
  auto emit_earliest_off = [&] {
    std::pop_heap(sounding->begin(), sounding->end(), later);
    *out++ = read[(static_cast<uint32_t>(sounding->back()) + 1) / 2];
    sounding->pop_back();
  };
  for (const Event& e : read) {
    uint64_t key = order_key(e);
    if (e.seq % 2 == 1) {
      sounding->push_back(key);
      std::push_heap(sounding->begin(), sounding->end(), later);
      continue;
    }
    while (!sounding->empty() && sounding->front() < key) emit_earliest_off();
    *out++ = e;
  }
  while (!sounding->empty()) emit_earliest_off();
  events->swap(*ordered);
}

}  // namespace

uint64_t SlgReader::line_of(const Event& event) const {
  size_t index = event.seq / 2;
  return index < lines_of_events_.size() ? lines_of_events_[index] : lines_.line_number();
}

bool SlgReader::fail(uint64_t line, const std::string& message) {
  error_ = "line " + std::to_string(line) + ": " + message;
  return false;
}

bool SlgReader::next_line(std::string_view* line) {
  if (!lines_.next(line)) {
    if (!lines_.error().empty()) error_ = lines_.error();
    return false;
  }
  *line = trim(*line);
  return true;
}

bool SlgReader::read_header(SmfHeader* header) {
  std::string_view line;
  bool in_header = false;
  int64_t format = -1;
  int64_t timebase = -1;
  while (next_line(&line)) {
    uint64_t at = lines_.line_number();
    if (is_filler(line)) continue;
    if (!in_header) {
      if (line[0] == '%') continue;  // title, such as "%MIDIFILE ARRANGE FORM"
      if (starts_with_keyword(line, "@MTHD") && trim(line.substr(5)).empty()) {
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
    } else if (starts_with_keyword(line, "@END") && trim(line.substr(4)).empty()) {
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
  return fail(lines_.line_number(), in_header ? "the text ends inside the header (no @END)"
                                              : "no \"@MThd\" header: not an SLG text");
}

bool SlgReader::resolve(const Position& position, uint64_t line, uint32_t* tick) {
  if (!grid_.tick_of(position, tick)) return fail(line, "position lies beyond tick 2147483647");
  return true;
}

bool SlgReader::read_track(Track* track) {
  track->clear();
  pending_.clear();
  lines_of_events_.clear();
  std::string_view line;
  // Find the block start.
  uint64_t block_line = 0;
  for (;;) {
    if (!next_line(&line)) return false;  // the end of the text, or a read fault
    block_line = lines_.line_number();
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
  end_line_ = 0;
  ++blocks_read_;
  int channel = 0;        // set by "@CH n"
  bool has_data = false;  // the last event takes continuation lines
  TrackLine parsed;
  std::string message;
  while (next_line(&line)) {
    uint64_t at = lines_.line_number();
    if (is_filler(line)) continue;
    // Block lines begin with "@"; most lines are events and skip both keyword tests.
    if (line[0] == '@' && starts_with_keyword(line, "@END")) {
      if (!trim(line.substr(4)).empty()) return fail(at, "unexpected text after @END");
      end_line_ = at;
      return conductor ? resolve_first_block(track) : finish_block(track);
    }
    if (line[0] == '@' && starts_with_keyword(line, "@MTRK")) {
      return fail(at, "track block of line " + std::to_string(block_line) +
                          " has no @END before this @MTrk");
    }
    if (!parse_track_line(line, header_.timebase, channel, &parsed, &track->bytes, &message,
                          encoding_)) {
      return fail(at, message);
    }
    if (track->bytes.size() > 0x7FFFFFFF) return fail(at, "track holds more than 2 GiB of data");
    switch (parsed.kind) {
      case TrackLine::kChannelHint:
        channel = parsed.channel;
        has_data = false;
        continue;
      case TrackLine::kContinuation:
        if (!has_data) return fail(at, "continuation line (\"+\") after a line without data");
        track->events.back().size += parsed.event.size;
        continue;
      default:
        break;
    }
    if (track->events.size() >= 0x7FFFFFFF) return fail(at, "too many events in one track");
    uint32_t index = static_cast<uint32_t>(track->events.size());
    Event e = parsed.event;
    e.seq = 2 * index;
    has_data = parsed.open_data;
    if (conductor) {
      pending_.push_back({index, parsed.length, parsed.position, parsed.moves_grid,
                          parsed.kind == TrackLine::kNote, static_cast<uint8_t>(parsed.numerator),
                          static_cast<uint8_t>(parsed.denominator_power), at});
    } else if (!resolve(parsed.position, at, &e.tick)) {
      return false;
    }
    track->events.push_back(e);
    lines_of_events_.push_back(at);
    if (parsed.kind == TrackLine::kNote) {
      // The off follows its on at once in `events` while the block is read; both share a line.
      Event off;
      off.status = parsed.off_status;
      off.data1 = e.data1;
      off.data2 = parsed.off_velocity;
      off.seq = e.seq + 1;
      if (!conductor) {
        if (uint64_t{e.tick} + parsed.length > kMaxTick) {
          return fail(at, "the note ends beyond tick 2147483647");
        }
        off.tick = e.tick + parsed.length;
      }
      track->events.push_back(off);
      lines_of_events_.push_back(at);
    }
  }
  if (!error_.empty()) return false;
  return fail(lines_.line_number(), "the text ends inside the track block of line " +
                                        std::to_string(block_line) + " (no @END)");
}

bool SlgReader::resolve_first_block(Track* track) {
  // Time signatures first, each placed by the grid of those before it, then all other lines.
  uint32_t last_meter = 0;
  for (const Pending& p : pending_) {
    if (!p.moves_grid) continue;
    uint32_t tick;
    if (!resolve(p.position, p.line, &tick)) return false;
    if (tick < last_meter) return fail(p.line, "time signature before the one of the line above");
    grid_.apply(tick, p.numerator, p.denominator_power);
    last_meter = tick;
    track->events[p.event].tick = tick;
  }
  for (const Pending& p : pending_) {
    Event& e = track->events[p.event];
    if (!p.moves_grid && !resolve(p.position, p.line, &e.tick)) return false;
    if (p.note) {
      if (uint64_t{e.tick} + p.length > kMaxTick) {
        return fail(p.line, "the note ends beyond tick 2147483647");
      }
      track->events[p.event + 1].tick = e.tick + p.length;
    }
  }
  return finish_block(track);
}

bool SlgReader::finish_block(Track* track) {
  put_in_playing_order(&track->events, &sounding_, &ordered_);
  std::vector<Event>& events = track->events;
  // The end of track lies at the latest @EOT line (or the last event) and takes the data of that
  // line. A default meter or tempo becomes an event only where it changes the one in force.
  uint8_t meter[4];
  uint8_t tempo[3];
  memcpy(meter, kDefaultMeter, 4);
  memcpy(tempo, kDefaultTempo, 3);
  bool meter_known = true;
  bool tempo_known = true;
  size_t kept = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    Event e = events[i];
    const uint8_t* data = track->bytes.data() + e.offset;
    if (e.status == kMeta && e.data1 == kMetaEndOfTrack) {
      end_line_ = lines_of_events_[e.seq / 2];
      track->end_tick = e.tick;
      track->end_offset = e.offset;
      track->end_size = e.size;
      continue;
    }
    if (e.status == kMeta && e.data1 == kMetaTimeSignature) {
      bool same = meter_known && e.size == 4 && memcmp(data, meter, 4) == 0;
      if ((e.flags & kFlagDefault) && same) continue;
      meter_known = e.size == 4;
      if (meter_known) memcpy(meter, data, 4);
    } else if (e.status == kMeta && e.data1 == kMetaTempo) {
      bool same = tempo_known && e.size == 3 && memcmp(data, tempo, 3) == 0;
      if ((e.flags & kFlagDefault) && same) continue;
      tempo_known = e.size == 3;
      if (tempo_known) memcpy(tempo, data, 3);
    }
    events[kept++] = e;
  }
  events.resize(kept);
  ++header_.track_count;
  return true;
}

}  // namespace slg
