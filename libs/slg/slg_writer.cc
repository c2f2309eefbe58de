#include "libs/slg/slg_writer.h"

#include <algorithm>
#include <cstring>
#include <future>

#include "libs/pool/work_limits.h"
#include "libs/slg/note_pairing.h"
#include "libs/slg/text_escape.h"
#include "libs/slg/value_names.h"

namespace slg {
namespace {

// Lines stay well below the 255 characters the merge keeps of a rewritten line: at most 32 data
// bytes, or about 100 characters of text, per line; the rest goes on continuation lines.
constexpr size_t kHexPerLine = 32;
constexpr size_t kTextPerLine = 100;

constexpr size_t kFlushSize = 1 << 20;

// Room for a position (three fields of at most ten digits) and for a channel event (the longest
// is a NOTE line with its length and off velocity).
constexpr size_t kPositionSize = 40;
constexpr size_t kChannelEventSize = 64;

const char kHexDigits[] = "0123456789ABCDEF";

const char* const kTextKeywords[10] = {nullptr,       "@TEXT",  "@COPYRIGHT", "@NAME",
                                       "@INSTRUMENT", "@LYRIC", "@MARKER",    "@CUE",
                                       "@PROGNAME",   "@DEVICE"};

// Writes the decimal digits of a value so that they end just before `end`; returns their start.
char* format_digits(uint64_t value, char* end) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  return p;
}

void append_unsigned(uint64_t value, std::string* out) {
  char digits[20];
  char* start = format_digits(value, digits + sizeof digits);
  out->append(start, digits + sizeof digits - start);
}

int digit_count(uint64_t value) {
  int n = 1;
  while (value >= 10) {
    value /= 10;
    ++n;
  }
  return n;
}

// The same on a line being built in a local array (the hot paths: positions and channel events,
// where appending bit by bit to the buffer would cost more than the formatting itself).
// put_padded writes the value right-aligned in `width` characters (wider when it needs more).
char* put_unsigned(uint64_t value, char* p) {
  char* end = p + digit_count(value);
  format_digits(value, end);
  return end;
}

char* put_padded(uint64_t value, int width, char pad, char* p) {
  for (int n = digit_count(value); n < width; ++n) *p++ = pad;
  return put_unsigned(value, p);
}

char* put_text(const char* text, char* p) {
  while (*text != '\0') *p++ = *text++;
  return p;
}

// Key names by number ("C4"), made once.
struct KeyNames {
  char name[128][4];
  uint8_t size[128];
  KeyNames() {
    for (int key = 0; key < 128; ++key) {
      std::string s;
      append_key_name(key, &s);
      memcpy(name[key], s.data(), s.size());
      size[key] = static_cast<uint8_t>(s.size());
    }
  }
};

char* put_key(uint8_t key, char* p) {
  static const KeyNames names;
  memcpy(p, names.name[key], 4);  // the longest, "C#-1"; the rest is written over
  return p + names.size[key];
}

// Tick fields are three digits wide unless the unit they count in needs more.
int tick_width(uint32_t unit) {
  return unit > 1000 ? digit_count(unit - 1) : 3;
}

void append_hex_byte(uint8_t b, std::string* out) {
  out->push_back(kHexDigits[b >> 4]);
  out->push_back(kHexDigits[b & 15]);
}

bool is_beat_line(const Track& track, const Event& e) {
  return e.status == kMeta && e.data1 == kMetaTimeSignature && e.size == 4 &&
         track.bytes[e.offset + 1] <= 31;
}

bool is_tempo_line(const Track& track, const Event& e) {
  if (e.status != kMeta || e.data1 != kMetaTempo || e.size != 3) return false;
  const uint8_t* p = &track.bytes[e.offset];
  return (p[0] | p[1] | p[2]) != 0;
}

char* put_position(const Position& position, char* p) {
  p = put_padded(static_cast<uint64_t>(position.measure), 4, ' ', p);
  *p++ = '|';
  p = put_unsigned(static_cast<uint64_t>(position.beat), p);
  *p++ = '|';
  p = put_padded(static_cast<uint64_t>(position.tick), tick_width(position.beat_ticks), '0', p);
  *p++ = ' ';
  return p;
}

void append_position(const Position& position, std::string& out) {
  char line[kPositionSize];
  out.append(line, static_cast<size_t>(put_position(position, line) - line));
}

void append_line_end(std::string& out) {
  out.append("\r\n");
}

void append_hex(const uint8_t* data, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && i % kHexPerLine == 0) {
      append_line_end(out);
      out.push_back('+');
    }
    out.push_back(' ');
    append_hex_byte(data[i], &out);
  }
}

void append_text(const uint8_t* data, size_t n, TextEncoding encoding, std::string& out) {
  std::string_view text(reinterpret_cast<const char*>(data), n);
  size_t start = 0;
  do {
    size_t end = text_stretch_end(text, start, kTextPerLine, encoding);
    if (start > 0) {
      append_line_end(out);
      out.push_back('+');
    }
    out.append(" \"");
    append_escaped(text, start, end, &out, encoding);
    out.push_back('"');
    start = end;
  } while (start < n);
}

char* put_channel_event(const Track& track, size_t index, uint32_t partner, int timebase, char* p) {
  const Event& e = track.events[index];
  uint8_t kind = e.status & 0xF0;
  int channel = (e.status & 0x0F) + 1;
  *p++ = static_cast<char>('0' + channel / 10);
  *p++ = static_cast<char>('0' + channel % 10);
  *p++ = ':';
  auto key_and_value = [&](const char* keyword, uint8_t key, uint8_t value) {
    p = put_key(key, put_text(keyword, p));
    *p++ = ' ';
    p = put_unsigned(value, p);
  };
  switch (kind) {
    case 0x80:
      key_and_value("OFF ", e.data1, e.data2);
      break;
    case 0x90:
      if (partner == kUnpaired) {  // never ended, ended on a line of its own, or a velocity 0
        key_and_value("ON ", e.data1, e.data2);
      } else {
        const Event& off = track.events[partner];
        char* name = p = put_text("NOTE ", p);
        p = put_key(e.data1, p);
        while (p < name + 4) *p++ = ' ';  // "C#-1" is the longest
        p = put_padded(e.data2, 4, ' ', p);
        *p++ = ' ';
        uint32_t length = off.tick - e.tick;
        uint32_t quarter = static_cast<uint32_t>(timebase);
        p = put_padded(length / quarter, 3, ' ', p);
        *p++ = '|';
        p = put_padded(length % quarter, tick_width(quarter), '0', p);
        if ((off.status & 0xF0) == 0x80) {
          p = put_unsigned(off.data2, put_text(" OFF ", p));
        }
      }
      break;
    case 0xA0:
      key_and_value("KEYPRESS ", e.data1, e.data2);
      break;
    case 0xB0:
      p = put_unsigned(e.data1, put_text("CC ", p));
      *p++ = ' ';
      p = put_unsigned(e.data2, p);
      break;
    case 0xC0:
      p = put_unsigned(e.data1, put_text("PROG ", p));
      break;
    case 0xD0:
      p = put_unsigned(e.data1, put_text("CHPRESS ", p));
      break;
    default: {  // 0xE0
      int bend = static_cast<int>(e.data2) * 128 + e.data1 - 8192;
      p = put_text("BEND ", p);
      if (bend < 0) *p++ = '-';
      p = put_unsigned(static_cast<uint64_t>(bend < 0 ? -bend : bend), p);
      break;
    }
  }
  return p;
}

void append_meta_event(const Track& track, const Event& e, TextEncoding encoding,
                       std::string& out) {
  const uint8_t* p = track.bytes.data() + e.offset;
  uint8_t type = e.data1;
  switch (type) {
    case 0x00:
      if (e.size != 2) break;
      out.append("@SEQNO ");
      append_unsigned(p[0] * 256u + p[1], &out);
      return;
    case 0x20:
      if (e.size != 1 || p[0] > 15) break;
      out.append("@CHPREFIX ");
      append_unsigned(p[0] + 1u, &out);
      return;
    case 0x21:
      if (e.size != 1) break;
      out.append("@PORT ");
      append_unsigned(p[0], &out);
      return;
    case kMetaTempo:
      if (!is_tempo_line(track, e)) break;
      out.append("@TEMPO ");
      append_bpm((p[0] << 16) | (p[1] << 8) | p[2], &out);
      return;
    case 0x54:
      if (e.size != 5) break;
      out.append("@SMPTE");
      for (int i = 0; i < 5; ++i) {
        out.push_back(' ');
        append_unsigned(p[i], &out);
      }
      return;
    case kMetaTimeSignature:
      if (!is_beat_line(track, e)) break;
      out.append("@BEAT ");
      append_unsigned(p[0], &out);
      out.push_back('/');
      append_unsigned(1ULL << p[1], &out);
      if (p[2] != 24 || p[3] != 8) {
        out.push_back(' ');
        append_unsigned(p[2], &out);
        out.push_back(' ');
        append_unsigned(p[3], &out);
      }
      return;
    case 0x59: {
      if (e.size != 2 || p[1] > 1) break;
      int sharps = static_cast<int8_t>(p[0]);
      const char* tonic = key_signature_tonic(sharps, p[1] == 1);
      if (tonic == nullptr) break;
      out.append("@KEY ");
      out.append(tonic);
      out.append(p[1] == 1 ? " minor" : " major");
      return;
    }
    case 0x7F:
      out.append("@SEQSPEC");
      append_hex(p, e.size, out);
      return;
    default:
      if (type >= 1 && type <= 9) {
        out.append(kTextKeywords[type]);
        append_text(p, e.size, encoding, out);
        return;
      }
      break;
  }
  // Anything else keeps its type and bytes: texts of the other text types as a text.
  out.append("@META ");
  append_hex_byte(type, &out);
  if (type >= 1 && type <= 0x0F) {
    append_text(p, e.size, encoding, out);
  } else {
    append_hex(p, e.size, out);
  }
}

// What the lines of a file are written with.
struct LineForm {
  int timebase;
  TextEncoding encoding;
};

// An end of track on a bar line, and what shares its tick, is written at the end of the measure
// before, so that the largest measure number of the file is that of its last measure.
Position position_of(uint32_t tick, uint32_t end, const MeterGrid& grid) {
  return tick == end && grid.starts_measure(tick) ? grid.position_before_bar(tick)
                                                  : grid.position_of(tick);
}

// The line of event `i` (and its continuation lines) of a track that ends at `end`.
void append_event_line(const Track& track, size_t i, uint32_t partner, uint32_t end,
                       const MeterGrid& grid, const LineForm& form, std::string& out) {
  const Event& e = track.events[i];
  if (e.status < 0xF0) {
    // Most lines: built whole and appended at once.
    char line[kPositionSize + kChannelEventSize + 2];
    char* p = put_channel_event(track, i, partner, form.timebase,
                                put_position(position_of(e.tick, end, grid), line));
    *p++ = '\r';
    *p++ = '\n';
    out.append(line, static_cast<size_t>(p - line));
    return;
  }
  append_position(position_of(e.tick, end, grid), out);
  const uint8_t* p = track.bytes.data() + e.offset;
  if (e.status == kMeta) {
    append_meta_event(track, e, form.encoding, out);
  } else if (e.status == kSysex) {
    out.append("@SYSEX F0");
    append_hex(p, e.size, out);
  } else {
    out.append("@PACKET");
    append_hex(p, e.size, out);
  }
  append_line_end(out);
}

// The lines of events [from, to).
std::string event_lines(const Track& track, const std::vector<uint32_t>& partner, size_t from,
                        size_t to, uint32_t end, const MeterGrid& grid, const LineForm& form) {
  std::string out;
  out.reserve((to - from) * 32);
  for (size_t i = from; i < to; ++i) {
    if (partner[i] != kEndsNote) append_event_line(track, i, partner[i], end, grid, form, out);
  }
  return out;
}

}  // namespace

SlgWriter::SlgWriter(ByteSink& out, const SmfHeader& header, TextEncoding encoding, int threads)
    : out_(out), header_(header), encoding_(encoding), grid_(header.timebase), threads_(threads) {}

bool SlgWriter::write_header() {
  buffer_.append("%MIDIFILE\r\n@MThd\r\n@FORMAT ");
  append_unsigned(static_cast<uint64_t>(header_.format), &buffer_);
  buffer_.append("\r\n@TIMEBASE ");
  append_unsigned(static_cast<uint64_t>(header_.timebase), &buffer_);
  buffer_.append("\r\n@END\r\n");
  return flush_if_full();
}

bool SlgWriter::write_track(Track track) {
  bool conductor = tracks_written_ == 0;
  ++tracks_written_;
  buffer_.append("@MTrk ");
  append_unsigned(static_cast<uint64_t>(tracks_written_), &buffer_);
  append_line_end(buffer_);

  if (conductor) {
    // Every file opens in a meter and a tempo of its own, so that after a merge it does not play
    // on in those of the file before it. Lines marked "default" stand for the SMF defaults.
    bool own_beat = false;
    bool own_tempo = false;
    // A meter of the file's own at its start counts only when it moves the grid: otherwise the
    // file's positions are counted in 4/4, and a merge must know that too.
    for (const Event& e : track.events) {
      if (e.tick > 0) break;
      if (is_beat_line(track, e)) {
        const uint8_t* p = &track.bytes[e.offset];
        own_beat = own_beat || MeterGrid::moves_grid(header_.timebase, p[0], p[1]);
      }
      own_tempo = own_tempo || is_tempo_line(track, e);
    }
    Position start = grid_.position_of(0);
    if (!own_beat) {
      append_position(start, buffer_);
      buffer_.append("@BEAT 4/4 default");
      append_line_end(buffer_);
    }
    if (!own_tempo) {
      append_position(start, buffer_);
      buffer_.append("@TEMPO 120 default");
      append_line_end(buffer_);
    }
  }

  uint32_t end = track.end_tick;
  for (const Event& e : track.events) end = e.tick > end ? e.tick : end;
  if (!conductor && threads_ > 1 && track.events.size() >= pool::kBatchedTrackEvents) {
    return write_side_by_side(std::move(track), end);
  }
  const std::vector<uint32_t> partner = pair_notes_in_order(track.events);
  for (size_t i = 0; i < track.events.size(); ++i) {
    const Event& e = track.events[i];
    if (partner[i] == kEndsNote) continue;
    append_event_line(track, i, partner[i], end, grid_, {header_.timebase, encoding_}, buffer_);
    // The conductor's meters make the grid as they come.
    if (conductor && is_beat_line(track, e)) {
      const uint8_t* p = &track.bytes[e.offset];
      if (MeterGrid::moves_grid(header_.timebase, p[0], p[1])) grid_.apply(e.tick, p[0], p[1]);
    }
    if (!flush_if_full()) return false;
  }
  append_track_end(track, end);
  return flush_if_full();
}

void SlgWriter::take_spare(Track* track) {
  if (spare_ == nullptr) return;
  *track = std::move(*spare_);
  spare_.reset();
}

void SlgWriter::append_track_end(const Track& track, uint32_t end) {
  append_position(position_of(end, end, grid_), buffer_);
  buffer_.append("@EOT");
  append_hex(track.bytes.data() + track.end_offset, track.end_size, buffer_);
  buffer_.append("\r\n@END\r\n\r\n");
}

bool SlgWriter::write_side_by_side(Track track, uint32_t end) {
  // The track's events are paired and formatted on the pool, in batches, each with a grid of its
  // own (a grid keeps where it last looked); the lines before and after them wait in order
  // behind them. Meanwhile the caller reads the next track.
  // One thread more than the batches: the pairing of the track's notes holds one while they
  // wait for it.
  if (!formatting_) formatting_.emplace(threads_ + 1);
  if (!buffer_.empty()) send(Outgoing{std::move(buffer_), nullptr});
  buffer_.clear();
  auto shared = std::make_shared<Track>(std::move(track));
  auto pairing = std::make_shared<std::promise<std::vector<uint32_t>>>();
  std::shared_future<std::vector<uint32_t>> partner = pairing->get_future().share();
  formatting_->add([shared, pairing] {
    try {
      pairing->set_value(pair_notes_in_order(shared->events));
    } catch (...) {
      pairing->set_exception(std::current_exception());  // for the batches to throw in turn
    }
    return Outgoing{};
  });
  size_t from = 0;
  do {
    const size_t to = std::min(from + pool::kBatchEvents, shared->events.size());
    if (!keep_at_most(static_cast<size_t>(threads_) + 1)) return false;
    formatting_->add([shared, partner, from, to, end, grid = grid_,
                      form = LineForm{header_.timebase, encoding_}] {
      return Outgoing{event_lines(*shared, partner.get(), from, to, end, grid, form), nullptr};
    });
    from = to;
  } while (from < shared->events.size());
  append_track_end(*shared, end);
  send(Outgoing{std::move(buffer_), std::move(shared)});
  buffer_.clear();
  return !write_failed_;
}

void SlgWriter::send(Outgoing outgoing) {
  formatting_->add([outgoing = std::move(outgoing)]() mutable { return std::move(outgoing); });
}

bool SlgWriter::keep_at_most(size_t waiting) {
  // What is ready at the front goes out with the first one that has to be waited for.
  while (formatting_ && formatting_->waiting() > 0 &&
         (formatting_->waiting() > waiting || formatting_->next_ready())) {
    Outgoing front = std::move(formatting_->take().value());
    // The last text of a track: its batches are all written, and its memory can serve again.
    if (front.track != nullptr) spare_ = std::move(front.track);
    if (!write_failed_ && !front.text.empty() &&
        !out_.write(front.text.data(), front.text.size())) {
      write_failed_ = true;
    }
  }
  return !write_failed_;
}

bool SlgWriter::flush_if_full() {
  if (buffer_.size() < kFlushSize) return !write_failed_;
  return finish();
}

bool SlgWriter::finish() {
  keep_at_most(0);
  if (!buffer_.empty() && !write_failed_ && !out_.write(buffer_.data(), buffer_.size())) {
    write_failed_ = true;
  }
  buffer_.clear();
  return !write_failed_;
}

}  // namespace slg
