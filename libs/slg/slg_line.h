// Reads one line of a track block of SLG text: a position and an event, a continuation of the
// data of the line before, or the channel hint of a merged format 0 piece.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libs/slg/meter_grid.h"
#include "libs/slg/text_encoding.h"
#include "libs/slg/track.h"

namespace slg {

struct TrackLine {
  enum Kind {
    kEvent,         // `event` at `position`
    kNote,          // `event` is the note-on; its off follows after `length` ticks
    kEndOfTrack,    // the track lasts at least until `position`; `event` holds its data
    kChannelHint,   // "@CH n": channel events without a channel mark are on `channel`
    kContinuation,  // "+ ...": more data for the event of the line before
  };
  Kind kind = kEvent;
  Position position;
  Event event;             // status, data and flags; data bytes appended to the track's bytes
  uint32_t length = 0;     // of a note, in ticks
  uint8_t off_status = 0;  // of a note: 0x8n with off_velocity, or 0x9n with velocity 0
  uint8_t off_velocity = 0;
  int channel = 0;          // of a channel hint, 1 to 16
  bool open_data = false;   // continuation lines may add to the data of the event
  bool moves_grid = false;  // a time signature whose meter moves the grid
  int numerator = 0;
  int denominator_power = 0;
};

// Parses `line` (leading blanks removed; not empty, a comment, or a block line such as "@END").
// `channel` is the channel in force for channel events without a mark (0 for none). Data bytes
// go to the end of `bytes`; texts are read in `encoding`. False with a message on a fault.
bool parse_track_line(std::string_view line, int timebase, int channel, TrackLine* out,
                      std::vector<uint8_t>* bytes, std::string* error,
                      TextEncoding encoding = TextEncoding::kShiftJis);

// The start of a text as messages show it: at most 20 bytes, in double quotes, escaped as every
// tool's messages escape what they quote (tool_output::escaped_text: control bytes as "\x1b").
std::string quoted_start(std::string_view text);

// The blanks between the fields of a line, and at either end of it.
inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The text without blanks and tabs at either end.
std::string_view trim_blanks(std::string_view text);

// Whether `line` begins with `keyword` (ASCII letters in any case).
bool starts_with_keyword(std::string_view line, std::string_view keyword);

// Lines that mean nothing wherever they stand (blanks trimmed): empty ones and ";" comments.
inline bool is_filler(std::string_view line) {
  return line.empty() || line[0] == ';';
}

// A whole number after a keyword ("@TIMEBASE 480"); -1 when there is none.
int64_t number_after(std::string_view line, size_t keyword_length);

}  // namespace slg
