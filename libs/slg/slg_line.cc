#include "libs/slg/slg_line.h"

#include <cctype>

#include "libs/output/escaped_name.h"
#include "libs/slg/text_escape.h"
#include "libs/slg/value_names.h"

namespace slg {
namespace {

// Keywords match in any case of the ASCII letters only (never bytes of Shift-JIS text).
char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `keyword` is upper case; a literal's length is known when this is inlined.
bool same_word(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (ascii_upper(word[i]) != keyword[i]) return false;
  }
  return true;
}

// Up to 9 decimal digits from `p` into `value` (so that it fits 32 bits); returns the end.
const char* scan_digits(const char* p, const char* end, int64_t* value) {
  const char* limit = end - p > 9 ? p + 9 : end;
  uint32_t v = 0;
  while (p < limit) {
    uint32_t digit = static_cast<uint32_t>(static_cast<uint8_t>(*p)) - '0';
    if (digit > 9) break;
    v = v * 10 + digit;
    ++p;
  }
  *value = v;
  return p;
}

// Walks through a line, reading fields; the first fault is kept in `error`. It holds pointers
// rather than an index: every line passes through here, and this keeps the loops tight.
class Cursor {
 public:
  Cursor(std::string_view line, std::string* error, TextEncoding encoding = TextEncoding::kShiftJis)
      : begin_(line.data()),
        p_(line.data()),
        end_(line.data() + line.size()),
        error_(error),
        encoding_(encoding) {}

  bool at_end() const { return p_ >= end_; }
  char peek() const { return at_end() ? '\0' : *p_; }
  size_t index() const { return static_cast<size_t>(p_ - begin_); }
  void advance(size_t n) { p_ += n; }
  // The loops work on a local copy of the position, which the compiler keeps in a register
  // (the member would be stored back on every byte).
  void skip_blanks() {
    const char* p = p_;
    while (p < end_ && is_blank(*p)) ++p;
    p_ = p;
  }
  std::string_view rest() const { return std::string_view(p_, static_cast<size_t>(end_ - p_)); }
  std::string_view line() const {
    return std::string_view(begin_, static_cast<size_t>(end_ - begin_));
  }

  bool fail(const std::string& message) {
    *error_ = message;
    return false;
  }
  TextEncoding encoding() const { return encoding_; }

  // The next blank-separated word.
  std::string_view word() {
    skip_blanks();
    const char* start = p_;
    const char* p = start;
    while (p < end_ && !is_blank(*p)) ++p;
    p_ = p;
    return std::string_view(start, static_cast<size_t>(p - start));
  }

  // Decimal digits; false (without a message) when none stand here or more than `max_digits`.
  bool digits(int64_t* value, int max_digits = 12) {
    const char* start = p_;
    const char* limit = end_ - start > max_digits ? start + max_digits : end_;
    const char* p = start;
    int64_t v = 0;
    while (p < limit && is_digit(*p)) v = v * 10 + (*p++ - '0');
    p_ = p;
    if (p < end_ && p == limit && is_digit(*p)) return false;  // one digit too many
    *value = v;
    return p > start;
  }

  // A whole number from `low` to `high` after blanks, as one word.
  bool number(const char* what, int64_t low, int64_t high, int64_t* value) {
    // A quick pass for a short number in range, which almost every one is; all else, the faults
    // too, goes the general way below.
    const char* p = p_;
    while (p < end_ && is_blank(*p)) ++p;
    bool negative = p < end_ && *p == '-';
    if (p < end_ && (*p == '-' || *p == '+')) ++p;
    const char* start = p;
    int64_t v;
    p = scan_digits(p, end_, &v);
    if (negative) v = -v;
    if (p > start && (p == end_ || is_blank(*p)) && v >= low && v <= high) {
      p_ = p;
      *value = v;
      return true;
    }
    return general_number(what, low, high, value);
  }

  bool general_number(const char* what, int64_t low, int64_t high, int64_t* value) {
    std::string_view w = word();
    if (w.empty()) return fail(std::string(what) + " missing");
    bool negative = w[0] == '-';
    size_t start = (negative || w[0] == '+') ? 1 : 0;
    int64_t v = 0;
    if (start >= w.size() || w.size() - start > 12) return bad_number(what, w);
    for (size_t k = start; k < w.size(); ++k) {
      if (!is_digit(w[k])) return bad_number(what, w);
      v = v * 10 + (w[k] - '0');
    }
    if (negative) v = -v;
    if (v < low || v > high) {
      return fail(std::string(what) + " " + std::string(w) + " is outside " + std::to_string(low) +
                  " to " + std::to_string(high));
    }
    *value = v;
    return true;
  }

  // Raw access for the quick passes over common forms.
  const char* here() const { return p_; }
  const char* end() const { return end_; }
  void jump(const char* p) { p_ = p; }

  // Ticks: digits with an optional fraction (a merge that rescales ticks may leave "7.5"),
  // rounded to the nearest whole tick, halves to the even one.
  bool ticks(int64_t* value) {
    int64_t whole;
    if (!digits(&whole)) return false;
    if (peek() == '.') {
      const char* p = p_ + 1;
      int first = -1;
      bool more = false;
      while (p < end_ && is_digit(*p)) {
        if (first < 0) {
          first = *p - '0';
        } else if (*p != '0') {
          more = true;
        }
        ++p;
      }
      p_ = p;
      if (first > 5 || (first == 5 && (more || whole % 2 == 1))) ++whole;
    }
    *value = whole;
    return true;
  }

  bool end_of_line(const char* after) {
    skip_blanks();
    if (at_end()) return true;
    return fail("unexpected " + quoted_start(rest()) + " after " + after);
  }

 private:
  bool bad_number(const char* what, std::string_view w) {
    return fail(std::string(what) + " " + quoted_start(w) + " is not a number");
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::string* error_;
  TextEncoding encoding_;
};

bool read_position(Cursor& c, Position* position) {
  int64_t measure, beat, tick;
  if (!c.digits(&measure)) return c.fail("measure number too long");
  c.skip_blanks();
  if (c.peek() != '|') return c.fail("\"|\" expected after the measure");
  c.advance(1);
  c.skip_blanks();
  if (!c.digits(&beat)) return c.fail("beat number expected after the first \"|\"");
  c.skip_blanks();
  if (c.peek() != '|') return c.fail("\"|\" expected after the beat");
  c.advance(1);
  c.skip_blanks();
  if (!c.ticks(&tick)) return c.fail("tick number expected after the second \"|\"");
  if (!c.at_end() && !is_blank(c.peek())) return c.fail("blank expected after the tick");
  if (measure < 1) return c.fail("measure 0: measures count from 1");
  if (beat < 1) return c.fail("beat 0: beats count from 1");
  position->measure = measure;
  position->beat = beat;
  position->tick = tick;
  return true;
}

// The common form of a position, "12|3|045" with no blanks, fraction or zero, in a quick pass
// that leaves the cursor alone when it does not apply; read_position reads all others and words
// the faults.
bool read_plain_position(Cursor& c, Position* position) {
  const char* p = c.here();
  const char* end = c.end();
  int64_t field[3];
  for (int f = 0; f < 3; ++f) {
    const char* start = p;
    p = scan_digits(p, end, &field[f]);
    if (p == start) return false;
    if (f < 2) {
      if (p == end || *p != '|') return false;
      ++p;
    }
  }
  if (p < end && !is_blank(*p)) return false;
  if (field[0] < 1 || field[1] < 1) return false;
  position->measure = field[0];
  position->beat = field[1];
  position->tick = field[2];
  c.jump(p);
  return true;
}

bool read_key(Cursor& c, int* key) {
  std::string_view w = c.word();
  if (w.empty()) return c.fail("key missing");
  if (!parse_key(w, key)) {
    return c.fail("key " + quoted_start(w) + " is not a key name or 0 to 127");
  }
  return true;
}

// A length: quarter notes, "|", ticks ("  1|240").
bool read_length(Cursor& c, int timebase, uint32_t* length) {
  c.skip_blanks();
  // A quick pass for the common form without blanks around "|" or a fraction; all else, the
  // faults too, goes the general way below.
  const char* p = c.here();
  const char* end = c.end();
  int64_t field[2];
  for (int f = 0; f < 2; ++f) {
    const char* start = p;
    p = scan_digits(p, end, &field[f]);
    if (p == start) break;
    if (f == 0 && p < end && *p == '|') {
      ++p;
    } else if (f == 1 && (p == end || (*p != '.' && !is_digit(*p)))) {
      int64_t total = field[0] * timebase + field[1];
      if (total <= kMaxTick) {
        c.jump(p);
        *length = static_cast<uint32_t>(total);
        return true;
      }
    } else {
      break;
    }
  }
  int64_t beats, ticks;
  if (!c.digits(&beats)) return c.fail("note length (quarters|ticks) expected");
  c.skip_blanks();
  if (c.peek() != '|') return c.fail("\"|\" expected in the note length");
  c.advance(1);
  c.skip_blanks();
  if (!c.ticks(&ticks)) return c.fail("ticks expected after \"|\" in the note length");
  int64_t total = beats * timebase + ticks;
  if (beats > kMaxTick || total > kMaxTick) return c.fail("note length too long");
  *length = static_cast<uint32_t>(total);
  return true;
}

// Data: hex bytes ("F0 41") and quoted texts, in any mix, to the end of the line.
bool read_data(Cursor& c, std::vector<uint8_t>* bytes, std::string* error) {
  for (;;) {
    c.skip_blanks();
    if (c.at_end()) return true;
    std::string_view rest = c.rest();
    if (rest[0] == '"') {
      size_t position = c.index();
      if (!read_quoted(c.line(), &position, bytes, error, c.encoding())) return false;
      c.advance(position - c.index());
      continue;
    }
    if (rest.size() >= 2 && hex_value(rest[0]) >= 0 && hex_value(rest[1]) >= 0 &&
        (rest.size() == 2 || is_blank(rest[2]) || rest[2] == '"')) {
      bytes->push_back(static_cast<uint8_t>(hex_value(rest[0]) * 16 + hex_value(rest[1])));
      c.advance(2);
      continue;
    }
    return c.fail(quoted_start(rest) +
                  ": data are bytes in hex (two digits each) or texts in quotes");
  }
}

// The words "default" may follow a meter or tempo.
bool read_default_mark(Cursor& c, TrackLine* out, const char* after) {
  c.skip_blanks();
  if (c.at_end()) return true;
  std::string_view w = c.word();
  if (!same_word(w, "DEFAULT")) {
    return c.fail("unexpected " + quoted_start(w) + " after " + after);
  }
  out->event.flags |= kFlagDefault;
  return c.end_of_line(after);
}

// The channel events, by their keyword.
enum ChannelForm {
  kNoteForm,
  kOnForm,
  kOffForm,
  kKeypressForm,
  kCcForm,
  kProgForm,
  kChpressForm,
  kBendForm,
  kNoChannelForm
};

// Which channel event a keyword names; the first letter picks the candidates so that most lines
// compare against one name only.
ChannelForm channel_form(std::string_view keyword) {
  if (keyword.empty()) return kNoChannelForm;
  switch (ascii_upper(keyword[0])) {
    case 'N':
      return same_word(keyword, "NOTE") ? kNoteForm : kNoChannelForm;
    case 'O':
      if (same_word(keyword, "ON")) return kOnForm;
      return same_word(keyword, "OFF") ? kOffForm : kNoChannelForm;
    case 'K':
      return same_word(keyword, "KEYPRESS") ? kKeypressForm : kNoChannelForm;
    case 'C':
      if (same_word(keyword, "CC")) return kCcForm;
      return same_word(keyword, "CHPRESS") ? kChpressForm : kNoChannelForm;
    case 'P':
      return same_word(keyword, "PROG") ? kProgForm : kNoChannelForm;
    case 'B':
      return same_word(keyword, "BEND") ? kBendForm : kNoChannelForm;
    default:
      return kNoChannelForm;
  }
}

bool read_channel_event(Cursor& c, ChannelForm which, int channel, int timebase, TrackLine* out) {
  Event& e = out->event;
  uint8_t ch = static_cast<uint8_t>(channel - 1);
  int key;
  int64_t a, b;
  if (which == kNoteForm) {
    if (!read_key(c, &key) || !c.number("velocity", 1, 127, &a)) return false;
    if (!read_length(c, timebase, &out->length)) return false;
    out->kind = TrackLine::kNote;
    e.status = 0x90 | ch;
    e.data1 = static_cast<uint8_t>(key);
    e.data2 = static_cast<uint8_t>(a);
    out->off_status = 0x90 | ch;
    out->off_velocity = 0;
    c.skip_blanks();
    if (!c.at_end()) {
      std::string_view w = c.word();
      if (!same_word(w, "OFF")) {
        return c.fail("unexpected " + quoted_start(w) + " after the note length");
      }
      if (!c.number("off velocity", 0, 127, &b)) return false;
      out->off_status = 0x80 | ch;
      out->off_velocity = static_cast<uint8_t>(b);
    }
    return c.end_of_line("the note");
  }
  if (which == kBendForm) {
    if (!c.number("bend", -8192, 8191, &a)) return false;
    e.status = 0xE0 | ch;
    e.data1 = static_cast<uint8_t>((a + 8192) & 0x7F);
    e.data2 = static_cast<uint8_t>((a + 8192) >> 7);
    return c.end_of_line("BEND");
  }
  struct Form {
    const char* name;
    uint8_t kind;
    bool key;    // the first value is a key
    int values;  // data bytes
  };
  // Indexed by ChannelForm from kOnForm.
  static const Form kForms[] = {{"ON", 0x90, true, 2},       {"OFF", 0x80, true, 2},
                                {"KEYPRESS", 0xA0, true, 2}, {"CC", 0xB0, false, 2},
                                {"PROG", 0xC0, false, 1},    {"CHPRESS", 0xD0, false, 1}};
  const Form& form = kForms[which - kOnForm];
  e.status = form.kind | ch;
  if (form.key) {
    if (!read_key(c, &key)) return false;
    a = key;
  } else if (!c.number(form.values == 2 ? "controller" : "value", 0, 127, &a)) {
    return false;
  }
  e.data1 = static_cast<uint8_t>(a);
  if (form.values == 2) {
    if (!c.number("value", 0, 127, &b)) return false;
    e.data2 = static_cast<uint8_t>(b);
  }
  return c.end_of_line(form.name);
}

void set_meta(Event& e, uint8_t type, std::vector<uint8_t>* bytes, const uint8_t* data, size_t n) {
  e.status = kMeta;
  e.data1 = type;
  e.offset = static_cast<uint32_t>(bytes->size());
  e.size = static_cast<uint32_t>(n);
  bytes->insert(bytes->end(), data, data + n);
}

bool read_beat(Cursor& c, int timebase, TrackLine* out, std::vector<uint8_t>* bytes) {
  c.skip_blanks();
  int64_t numerator, denominator;
  if (!c.digits(&numerator, 4) || c.peek() != '/') return c.fail("meter n/d expected after @BEAT");
  c.advance(1);
  if (!c.digits(&denominator, 11)) return c.fail("meter n/d expected after @BEAT");
  if (numerator > 255) return c.fail("meter numerator above 255");
  int power = 0;
  while (power <= 31 && (int64_t{1} << power) != denominator) ++power;
  if (power > 31) return c.fail("meter denominator must be a power of two up to 2^31");
  if (!c.at_end() && !is_blank(c.peek())) return c.fail("blank expected after the meter");
  uint8_t data[4] = {static_cast<uint8_t>(numerator), static_cast<uint8_t>(power), 24, 8};
  c.skip_blanks();
  if (is_digit(c.peek())) {
    int64_t clocks, notes;
    if (!c.number("MIDI clocks per click", 0, 255, &clocks) ||
        !c.number("32nd notes per quarter", 0, 255, &notes))
      return false;
    data[2] = static_cast<uint8_t>(clocks);
    data[3] = static_cast<uint8_t>(notes);
  }
  set_meta(out->event, kMetaTimeSignature, bytes, data, 4);
  out->numerator = static_cast<int>(numerator);
  out->denominator_power = power;
  out->moves_grid = MeterGrid::moves_grid(timebase, out->numerator, power);
  return read_default_mark(c, out, "the meter");
}

// What the readers of the lines that are not channel events work on.
struct LineParts {
  Cursor& c;
  int timebase;
  TrackLine* out;
  std::vector<uint8_t>* bytes;
  std::string* error;
};

// The data of an event to the end of the line, which continuation lines may lengthen.
bool read_open_data(LineParts& p) {
  p.out->open_data = true;
  Event& e = p.out->event;
  if (!read_data(p.c, p.bytes, p.error)) return false;
  e.size = static_cast<uint32_t>(p.bytes->size() - e.offset);
  return true;
}

// Meta events whose data are only bytes or texts: the text events and @SEQSPEC.
bool read_data_meta(LineParts& p, uint8_t type) {
  set_meta(p.out->event, type, p.bytes, nullptr, 0);
  return read_open_data(p);
}

bool read_any_meta(LineParts& p, uint8_t) {
  std::string_view w = p.c.word();
  if (w.size() != 2 || hex_value(w[0]) < 0 || hex_value(w[1]) < 0)
    return p.c.fail("meta type (two hex digits) expected after @META");
  uint8_t type = static_cast<uint8_t>(hex_value(w[0]) * 16 + hex_value(w[1]));
  if (type == kMetaEndOfTrack) return p.c.fail("the end of track is written @EOT");
  return read_data_meta(p, type);
}

bool read_end_of_track(LineParts& p, uint8_t) {
  p.out->kind = TrackLine::kEndOfTrack;
  return read_data_meta(p, kMetaEndOfTrack);
}

bool read_sysex(LineParts& p, uint8_t status) {
  Event& e = p.out->event;
  e.status = status;
  e.offset = static_cast<uint32_t>(p.bytes->size());
  if (!read_open_data(p)) return false;
  if (status == kSysex) {
    if (e.size == 0 || (*p.bytes)[e.offset] != 0xF0)
      return p.c.fail("a sysex begins with F0 (F7 packets are written @PACKET)");
    p.bytes->erase(p.bytes->begin() + e.offset);  // the F0 is the status, not data
    --e.size;
  }
  return true;
}

bool read_beat_line(LineParts& p, uint8_t) {
  return read_beat(p.c, p.timebase, p.out, p.bytes);
}

bool read_tempo(LineParts& p, uint8_t) {
  std::string_view w = p.c.word();
  uint32_t microseconds;
  if (!parse_bpm(w, &microseconds)) {
    return p.c.fail("tempo " + quoted_start(w) + " is not beats per minute from 3.58 to 60000000");
  }
  uint8_t data[3] = {static_cast<uint8_t>(microseconds >> 16),
                     static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)};
  set_meta(p.out->event, kMetaTempo, p.bytes, data, 3);
  return read_default_mark(p.c, p.out, "the tempo");
}

bool read_key_signature(LineParts& p, uint8_t) {
  std::string_view tonic = p.c.word();
  std::string_view mode = p.c.word();
  bool minor = same_word(mode, "MINOR");
  if (!minor && !same_word(mode, "MAJOR")) return p.c.fail("@KEY needs a tonic and major or minor");
  int sharps;
  if (!parse_key_signature_tonic(tonic, minor, &sharps)) {
    Cursor number(tonic, p.error);
    int64_t value;
    if (!number.number("key signature", -7, 7, &value)) return false;
    sharps = static_cast<int>(value);
  }
  uint8_t data[2] = {static_cast<uint8_t>(static_cast<int8_t>(sharps)),
                     static_cast<uint8_t>(minor ? 1 : 0)};
  set_meta(p.out->event, 0x59, p.bytes, data, 2);
  return p.c.end_of_line("the key signature");
}

bool read_smpte(LineParts& p, uint8_t) {
  uint8_t data[5];
  for (uint8_t& b : data) {
    int64_t a;
    if (!p.c.number("SMPTE field", 0, 255, &a)) return false;
    b = static_cast<uint8_t>(a);
  }
  set_meta(p.out->event, 0x54, p.bytes, data, 5);
  return p.c.end_of_line("the SMPTE offset");
}

bool read_sequence_number(LineParts& p, uint8_t) {
  int64_t a;
  if (!p.c.number("sequence number", 0, 65535, &a)) return false;
  uint8_t data[2] = {static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)};
  set_meta(p.out->event, 0x00, p.bytes, data, 2);
  return p.c.end_of_line("the sequence number");
}

bool read_channel_prefix(LineParts& p, uint8_t) {
  int64_t a;
  if (!p.c.number("channel", 1, 16, &a)) return false;
  uint8_t data[1] = {static_cast<uint8_t>(a - 1)};
  set_meta(p.out->event, 0x20, p.bytes, data, 1);
  return p.c.end_of_line("the channel prefix");
}

bool read_port(LineParts& p, uint8_t) {
  int64_t a;
  if (!p.c.number("port", 0, 255, &a)) return false;
  uint8_t data[1] = {static_cast<uint8_t>(a)};
  set_meta(p.out->event, 0x21, p.bytes, data, 1);
  return p.c.end_of_line("the port");
}

bool read_channel_hint(LineParts& p, uint8_t) {
  int64_t a;
  if (!p.c.number("channel", 1, 16, &a)) return false;
  p.out->kind = TrackLine::kChannelHint;
  p.out->channel = static_cast<int>(a);
  return p.c.end_of_line("@CH");
}

// The lines that are not channel events, by their keyword.
struct MetaForm {
  std::string_view name;
  bool (*read)(LineParts& p, uint8_t value);
  uint8_t value;  // the meta type, or the status of a sysex form
};
const MetaForm kMetaForms[] = {
    {"@TEXT", read_data_meta, 0x01},
    {"@COPYRIGHT", read_data_meta, 0x02},
    {"@NAME", read_data_meta, 0x03},
    {"@INSTRUMENT", read_data_meta, 0x04},
    {"@LYRIC", read_data_meta, 0x05},
    {"@MARKER", read_data_meta, 0x06},
    {"@CUE", read_data_meta, 0x07},
    {"@PROGNAME", read_data_meta, 0x08},
    {"@DEVICE", read_data_meta, 0x09},
    {"@SEQSPEC", read_data_meta, 0x7F},
    {"@META", read_any_meta, 0},
    {"@SYSEX", read_sysex, kSysex},
    {"@PACKET", read_sysex, kPacket},
    {"@EOT", read_end_of_track, 0},
    {"@BEAT", read_beat_line, 0},
    {"@TEMPO", read_tempo, 0},
    {"@KEY", read_key_signature, 0},
    {"@SMPTE", read_smpte, 0},
    {"@SEQNO", read_sequence_number, 0},
    {"@CHPREFIX", read_channel_prefix, 0},
    {"@PORT", read_port, 0},
    {"@CH", read_channel_hint, 0},
};

bool read_meta_event(Cursor& c, std::string_view keyword, int timebase, TrackLine* out,
                     std::vector<uint8_t>* bytes, std::string* error) {
  LineParts parts{c, timebase, out, bytes, error};
  for (const MetaForm& form : kMetaForms) {
    if (same_word(keyword, form.name)) return form.read(parts, form.value);
  }
  return c.fail("unknown event " + quoted_start(keyword));
}

}  // namespace

std::string quoted_start(std::string_view text) {
  // Control bytes stay out of the terminal that shows the message.
  return '"' + tool_output::escaped_text(text.substr(0, 20)) + '"';
}

std::string_view trim_blanks(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && is_blank(text[start])) ++start;
  size_t end = text.size();
  while (end > start && is_blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

bool starts_with_keyword(std::string_view line, std::string_view keyword) {
  if (line.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (ascii_upper(line[i]) != keyword[i]) return false;
  }
  return true;
}

int64_t number_after(std::string_view line, size_t keyword_length) {
  std::string_view rest = trim_blanks(line.substr(keyword_length));
  if (rest.empty() || rest.size() > 9) return -1;
  int64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool parse_track_line(std::string_view line, int timebase, int channel, TrackLine* out,
                      std::vector<uint8_t>* bytes, std::string* error, TextEncoding encoding) {
  // Field by field: every line passes here, and clearing the whole record at once (with a copy
  // of a cleared one) costs more than the parse of a short line.
  out->kind = TrackLine::kEvent;
  out->position = Position();
  out->event = Event();
  out->length = 0;
  out->off_status = 0;
  out->off_velocity = 0;
  out->channel = 0;
  out->open_data = false;
  out->moves_grid = false;
  out->numerator = 0;
  out->denominator_power = 0;
  Cursor c(line, error, encoding);
  c.skip_blanks();
  if (c.peek() == '+') {
    c.advance(1);
    out->kind = TrackLine::kContinuation;
    out->event.offset = static_cast<uint32_t>(bytes->size());
    if (!read_data(c, bytes, error)) return false;
    out->event.size = static_cast<uint32_t>(bytes->size() - out->event.offset);
    return true;
  }
  if (!is_digit(c.peek())) {
    return c.fail(quoted_start(c.rest()) + " is not an event line (measure|beat|tick event)");
  }
  if (!read_plain_position(c, &out->position) && !read_position(c, &out->position)) return false;
  c.skip_blanks();
  // A channel mark: one or two digits and ":".
  int marked = 0;
  std::string_view rest = c.rest();
  size_t digits = 0;
  while (digits < rest.size() && digits < 3 && is_digit(rest[digits])) ++digits;
  if (digits > 0 && digits < rest.size() && rest[digits] == ':') {
    if (digits > 2) return c.fail("channel mark of more than two digits");
    marked = rest[0] - '0';
    if (digits == 2) marked = marked * 10 + (rest[1] - '0');
    if (marked < 1 || marked > 16) {
      return c.fail("channel " + std::to_string(marked) + " is outside 1 to 16");
    }
    c.advance(digits + 1);
  }
  std::string_view keyword = c.word();
  if (keyword.empty()) return c.fail("event missing after the position");
  ChannelForm which = channel_form(keyword);
  if (which != kNoChannelForm) {
    int use = marked != 0 ? marked : channel;
    if (use == 0) {
      return c.fail("channel event without a channel (write it as 01:" +
                    std::string(keyword.substr(0, 20)) + ")");
    }
    return read_channel_event(c, which, use, timebase, out);
  }
  if (marked != 0) {
    if (keyword[0] != '@') {
      return c.fail("unknown channel event " + quoted_start(keyword));
    }
    return c.fail(quoted_start(keyword) + " takes no channel mark");
  }
  return read_meta_event(c, keyword, timebase, out, bytes, error);
}

}  // namespace slg
