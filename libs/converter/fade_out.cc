/*
 * Turns a finished track into a faded copy. fade_over_bars() picks the span and the step;
 * faded_track() first finds which channels play, then copies the events and slips the expression
 * steps in between them. On the way it keeps each channel's expression, pedal and sounding notes,
 * which tell what to release and restore at the end. The events must be in ascending tick order,
 * as copying stops at the first one at or past the end.
 */
#include "libs/converter/fade_out.h"

#include <algorithm>
#include <array>

namespace converter {
namespace {

constexpr uint8_t kExpression = 11;
constexpr uint8_t kPedal = 64;
constexpr int kChannels = 16;

struct ChannelState {
  bool plays = false;    // the track sends this channel anything before the end
  int expression = 127;  // the track's own, as it last gave it
  // -1 equals no level, so a channel's first step is sent even at full expression.
  int sent = -1;         // the expression last sent by the fade
  bool pedal = false;
  // Strikes of each key not yet released: a key struck twice needs two note-offs.
  std::array<uint8_t, 128> sounding{};
};

bool is_channel(const slg::Event& e) {
  return e.status >= 0x80 && e.status < 0xF0;
}

}  // namespace

FadeOut fade_over_bars(const std::vector<int64_t>& bar_starts, int64_t end, int bars,
                       int timebase) {
  FadeOut fade;
  fade.end = end;
  // At least 1, as a step of 0 would keep steps_until() from ever ending.
  fade.step = std::max(1, timebase / 4);
  // The bars that begin before the end; the fade starts at the first of the last `bars` of them.
  const size_t before = static_cast<size_t>(
      std::lower_bound(bar_starts.begin(), bar_starts.end(), end) - bar_starts.begin());
  // With bars at 0, 192, 384, 576 and 768 and the end at 768, four begin before it; the last 2
  // start at index 2, tick 384.
  const size_t first = before > static_cast<size_t>(bars) ? before - static_cast<size_t>(bars) : 0;
  fade.start = first < bar_starts.size() ? std::min(bar_starts[first], end) : 0;
  return fade;
}

slg::Track faded_track(const slg::Track& track, const FadeOut& fade) {
  std::array<ChannelState, kChannels> channels;
  // A track that sends nothing from the fade's start on (it ended before) is only cut.
  bool fading = false;
  for (const slg::Event& e : track.events) {
    if (!is_channel(e)) continue;
    if (e.tick < fade.end) channels[e.status & 0x0F].plays = true;
    if (e.tick >= fade.start) fading = true;
  }
  if (!fading) {
    // With no channel marked, neither the steps nor the restoring at the end add anything.
    for (ChannelState& s : channels) s.plays = false;
  }
  slg::Track out;
  // The whole pool is copied, so the offsets in the copied events stay right.
  out.bytes = track.bytes;
  out.events.reserve(track.events.size());
  auto put = [&](slg::Event e) {
    e.seq = static_cast<uint32_t>(out.events.size());
    out.events.push_back(e);
  };
  auto level = [&](int expression, int64_t tick) {
    // A fade from 48 to 96 has 24 of 48 ticks left at 72, so 127 becomes 63.
    const int64_t left = fade.end - std::max(tick, fade.start);
    const int64_t length = std::max<int64_t>(fade.end - fade.start, 1);
    return static_cast<int>(expression * left / length);
  };
  // Kept across the calls of steps_until(), so each step is made once.
  int64_t next_step = fade.start;
  auto steps_until = [&](int64_t tick) {
    for (; next_step <= tick && next_step < fade.end; next_step += fade.step) {
      for (int c = 0; c < kChannels; ++c) {
        ChannelState& s = channels[static_cast<size_t>(c)];
        if (!s.plays) continue;
        const int value = level(s.expression, next_step);
        if (value == s.sent) continue;
        put(slg::channel_message(static_cast<uint32_t>(next_step), static_cast<uint8_t>(0xB0 | c),
                                 kExpression, static_cast<uint8_t>(value)));
        s.sent = value;
      }
    }
  };
  for (const slg::Event& e : track.events) {
    if (e.tick >= fade.end) break;
    // Steps due at this tick go before the event, so a note struck there already has the lowered
    // level.
    steps_until(e.tick);
    slg::Event kept = e;
    if (is_channel(e)) {
      ChannelState& s = channels[e.status & 0x0F];
      const int kind = e.status & 0xF0;
      // A note-on of velocity 0 is a note-off and falls to the next branch. The cap at 255 keeps
      // the count from wrapping to 0.
      if (kind == 0x90 && e.data2 > 0) {
        if (s.sounding[e.data1] < 255) ++s.sounding[e.data1];
      } else if ((kind == 0x80 || kind == 0x90) && s.sounding[e.data1] > 0) {
        --s.sounding[e.data1];
      } else if (kind == 0xB0 && e.data1 == kPedal) {
        s.pedal = e.data2 >= 64;
      } else if (kind == 0xB0 && e.data1 == kExpression) {
        s.expression = e.data2;
        if (e.tick >= fade.start) {
          // Only the copy is scaled; s.expression keeps the track's own value for later steps and
          // for the restoring.
          kept.data2 = static_cast<uint8_t>(level(e.data2, e.tick));
          s.sent = kept.data2;
        }
      }
    }
    put(kept);
  }
  // The steps left after the last copied event; none falls on the end itself.
  steps_until(fade.end - 1);
  // The end: what sounds stops, and the channels are left as the track left them.
  const uint32_t end = static_cast<uint32_t>(std::clamp<int64_t>(fade.end, 0, slg::kMaxTick));
  for (int c = 0; c < kChannels; ++c) {
    ChannelState& s = channels[static_cast<size_t>(c)];
    const uint8_t status = static_cast<uint8_t>(0x90 | c);
    for (int key = 0; key < 128; ++key) {
      for (int n = s.sounding[static_cast<size_t>(key)]; n > 0; --n) {
        put(slg::channel_message(end, status, static_cast<uint8_t>(key), 0));
      }
    }
    if (s.pedal) put(slg::channel_message(end, static_cast<uint8_t>(0xB0 | c), kPedal, 0));
  }
  for (int c = 0; c < kChannels; ++c) {
    const ChannelState& s = channels[static_cast<size_t>(c)];
    // Left alone when the fade sent nothing, or when what it last sent is already the track's own
    // value.
    if (s.plays && s.sent >= 0 && s.sent != s.expression) {
      put(slg::channel_message(end, static_cast<uint8_t>(0xB0 | c), kExpression,
                               static_cast<uint8_t>(s.expression)));
    }
  }
  out.end_tick = std::min(track.end_tick, end);
  out.end_offset = track.end_offset;
  out.end_size = track.end_size;
  return out;
}

}  // namespace converter
