/*
 * Plays an ESEQ byte stream into tracks and hands them on as a Standard MIDI File. play() checks
 * the header, picks the stream's start with find_layout and lets read_stream walk the bytes.
 * Delays move one clock, now_, and messages are written at that clock into their channel's track
 * or the track of exclusives, while meters and tempos gather in plan_. The conductor is made last,
 * from the full plan, and all tracks end at the same tick.
 */
#include "libs/mm2/eseq_conversion.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "libs/converter/byte_view.h"
#include "libs/mm2/bar_lengths.h"
#include "libs/mm2/conductor.h"
#include "libs/mm2/passed_over.h"
#include "libs/mm2/played_track.h"
#include "libs/mm2/song_output.h"
#include "libs/mm2/text_field.h"

namespace mm2 {
namespace {

constexpr size_t kNormalStream = 0x77;
constexpr size_t kUntitledStream = 0x57;
constexpr size_t kLongHeaderStream = 0x7C;
constexpr size_t kSecondVariantStream = 0x200;
constexpr int kChannels = 16;

using converter::hex;
using converter::Report;

struct Layout {
  size_t stream = kNormalStream;
  size_t tempo_byte = 0x33;
  bool titled = true;
  bool length_holds = false;  // the header's length ends in the end mark
};

// The header's length decides between the possible starts: one is taken when the last byte of that
// length, counted from there, is the end mark F2. The Q11V1.00 variant keeps its fixed start
// whatever its length says. The offsets read here need the size check that play() makes first.
Layout find_layout(std::string_view bytes, Report& report) {
  const uint32_t length = converter::ByteView(bytes).u32(0x1F);
  auto ends_there = [&](size_t start) {
    return length > 0 && start + length <= bytes.size() &&
           static_cast<uint8_t>(bytes[start + length - 1]) == 0xF2;
  };
  if (bytes.substr(0x0F, 8) == "Q11V1.00") {
    Layout layout{kSecondVariantStream, 0x33, true, ends_there(kSecondVariantStream)};
    return layout;
  }
  if (ends_there(kNormalStream)) return {kNormalStream, 0x33, true, true};
  if (ends_there(kUntitledStream)) return {kUntitledStream, 0x24, false, true};
  if (ends_there(kLongHeaderStream)) return {kLongHeaderStream, 0x33, true, true};
  report.warn("the stream length in its header (" + std::to_string(length) +
              " bytes) does not end at an end mark; the stream is read from " + hex(kNormalStream) +
              " up to its end mark");
  return {};
}

// Holds the state of one conversion. The clock, the tracks and the plan are not reset, so an
// object serves for a single play().
class EseqPlayer {
 public:
  EseqPlayer(std::string_view bytes, const ReadOptions& options, std::string& smf, Report& report)
      : bytes_(bytes), options_(options), smf_(smf), report_(report) {}
  bool play();

 private:
  uint8_t at(size_t offset) const { return static_cast<uint8_t>(bytes_[offset]); }
  void read_stream(size_t pos, size_t end);
  void channel_message(int status, int data1, int data2);
  void exclusive(std::string_view message);
  void volume_warnings();
  void end_sounding_notes();

  std::string_view bytes_;
  const ReadOptions& options_;
  std::string& smf_;
  Report& report_;
  int tempo_ = 120;
  // Ticks since the start of the song; the delays F3 and F4 alone move it.
  int64_t now_ = 0;
  std::array<PlayedTrack, kChannels> channels_;
  // Set by any channel message, not just by notes, and by an exclusive sent to the channel; a
  // channel without it gets no track.
  std::array<bool, kChannels> used_{};
  PlayedTrack exclusives_;
  int prefix_ = -1;  // the channel the exclusives after a channel prefix go to
  ConductorPlan plan_;
  PassedOver passed_;
  bool ended_ = false;
  bool cut_ = false;
  // For the warning about silent starts: the last volume before each channel's first note.
  std::array<int, kChannels> volume_before_note_;
  std::array<bool, kChannels> noted_{};
  std::array<std::array<uint8_t, 128>, kChannels> sounding_{};  // notes on, by channel and key
};

// data1 must be below 128, as it indexes sounding_; read_stream checks that before it calls. The
// counts kept here let end_sounding_notes close what a cut stream leaves on.
void EseqPlayer::channel_message(int status, int data1, int data2) {
  const int channel = status & 0x0F;
  PlayedTrack& out = channels_[static_cast<size_t>(channel)];
  used_[static_cast<size_t>(channel)] = true;
  out.move_to(now_);
  out.channel_message(status, data1, data2);
  const int kind = status & 0xF0;
  uint8_t& sounding = sounding_[static_cast<size_t>(channel)][static_cast<size_t>(data1)];
  if (kind == 0x90 && data2 > 0) {
    noted_[static_cast<size_t>(channel)] = true;
    // Held at 255 so that the byte does not wrap to 0 and lose the count.
    if (sounding < 255) ++sounding;
  } else if ((kind == 0x80 || kind == 0x90) && sounding > 0) {
    --sounding;
  }
  // Volumes count up to the channel's first note, and the last of them stays; the -1 set in play()
  // means that none came.
  if (kind == 0xB0 && data1 == 7 && !noted_[static_cast<size_t>(channel)]) {
    volume_before_note_[static_cast<size_t>(channel)] = data2;
  }
}

void EseqPlayer::exclusive(std::string_view message) {
  // A prefix holds until another FF record changes it, and it is written again before each
  // exclusive.
  if (prefix_ >= 0) {
    PlayedTrack& out = channels_[static_cast<size_t>(prefix_)];
    used_[static_cast<size_t>(prefix_)] = true;
    out.move_to(now_);
    const char data = static_cast<char>(prefix_);
    out.meta(kMetaChannelPrefix, std::string_view(&data, 1));
    out.sysex(message);
  } else {
    exclusives_.move_to(now_);
    exclusives_.sysex(message);
  }
}

void EseqPlayer::read_stream(size_t pos, size_t end) {
  uint64_t read = 0;
  while (pos < end && !ended_) {
    // Each pass counts, delays and skipped bytes included, so the work is bounded as well as the
    // output. Returning here leaves ended_ false, so play() also closes the notes still sounding.
    if (read++ >= options_.limits.max_played) {
      report_.warn("its stream holds more messages than a song plays; it is stopped");
      return;
    }
    const uint8_t b = at(pos);
    // When a message is short, pos is set to the end, which stops the outer loop even where the
    // caller's `break` leaves just the switch.
    auto need = [&](size_t n) {
      if (end - pos >= n) return true;
      cut_ = true;
      pos = end;
      return false;
    };
    if (b < 0x80) {
      passed_.count("a data byte where a message should begin is passed over");
      ++pos;
      continue;
    }
    if (b < 0xF0) {
      // Program change (C0) and channel pressure (D0) carry one data byte, the other channel
      // messages two.
      const size_t n = (b & 0xF0) == 0xC0 || (b & 0xF0) == 0xD0 ? 2 : 3;
      if (!need(n)) break;
      bool data_ok = at(pos + 1) < 0x80 && (n == 2 || at(pos + 2) < 0x80);
      if (!data_ok) {
        passed_.count("a message broken by a status byte is left out");
        // Just the status byte is skipped. In 90 3E 90 40 40 the 3E is then passed over as a stray
        // data byte, and the second 90 still begins a whole note.
        ++pos;
        continue;
      }
      channel_message(b, at(pos + 1), n == 3 ? at(pos + 2) : 0);
      pos += n;
      continue;
    }
    switch (b) {
      case 0xF0: {
        size_t close = pos + 1;
        while (close < end && at(close) < 0x80) ++close;
        if (close >= end) {
          cut_ = true;
          pos = end;
          break;
        }
        if (at(close) != 0xF7) {
          passed_.count("an exclusive without its end byte F7 is left out");
          // The byte that broke it off is a status byte, so reading goes on there and it can begin
          // the next message.
          pos = close;
          break;
        }
        exclusive(bytes_.substr(pos, close + 1 - pos));
        pos = close + 1;
        break;
      }
      case 0xF1:  // the start marker and its byte
        if (!need(2)) break;
        pos += 2;
        break;
      case 0xF2:
        ended_ = true;
        ++pos;
        break;
      case 0xF3:
        if (!need(2)) break;
        now_ += at(pos + 1);
        pos += 2;
        break;
      case 0xF4:
        if (!need(3)) break;
        // The low seven bits come first: 68 07 is 7 * 128 + 104 = 1000 ticks.
        now_ += int64_t{at(pos + 2)} << 7 | (at(pos + 1) & 0x7F);
        pos += 3;
        break;
      case 0xF6:
        ++pos;
        break;
      case 0xF9: {
        if (!need(3)) break;
        const int numerator = at(pos + 1), power = at(pos + 2);
        pos += 3;
        if (numerator < 1 || power > 6) {
          passed_.count("a bar marker of no meter is passed over");
          break;
        }
        const Meter meter{numerator, 1 << power};
        // A first marker that comes late also counts for the time before it, since the plan's
        // first meter must stand at tick 0.
        if (plan_.meters.empty() && now_ > 0) plan_.meters.push_back({0, meter});
        if (plan_.meters.empty() || !(plan_.meters.back().second == meter)) {
          plan_.meters.push_back({now_, meter});
        }
        break;
      }
      case 0xFB: {
        if (!need(3)) break;
        const int factor = at(pos + 2) << 7 | at(pos + 1);
        pos += 3;
        if (factor == 0) {
          passed_.count("a tempo factor of 0 is passed over");
          break;
        }
        // Factors are thousandths of the header's tempo, not of the tempo in force: at 120, a
        // factor of 500 gives 60 quarter notes a minute, and a later 1000 returns to 120.
        plan_.tempos.push_back({now_, quarter_microseconds(int64_t{tempo_} * factor, 1000)});
        break;
      }
      case 0xFF:
        if (!need(2)) break;
        if (at(pos + 1) < kChannels) {
          prefix_ = at(pos + 1);
        } else {
          passed_.count("a channel prefix of no channel is passed over");
        }
        pos += 2;
        break;
      default:
        passed_.count("the byte " + hex(b) + " is not known; passed over");
        ++pos;
        break;
    }
  }
}

// Where the stream is cut, the notes it leaves sounding end there.
void EseqPlayer::end_sounding_notes() {
  int ended = 0;
  for (int c = 0; c < kChannels; ++c) {
    for (int key = 0; key < 128; ++key) {
      // n is a copy, since channel_message lowers the count itself as each note-off is written.
      for (uint8_t n = sounding_[static_cast<size_t>(c)][static_cast<size_t>(key)]; n > 0; --n) {
        channel_message(0x80 | c, key, 0);
        ++ended;
      }
    }
  }
  if (ended > 0) {
    report_.warn(std::to_string(ended) + (ended == 1 ? " note" : " notes") +
                 " still sounding where it ends " + (ended == 1 ? "is" : "are") + " ended there");
  }
}

void EseqPlayer::volume_warnings() {
  std::string silent;
  for (int c = 0; c < kChannels; ++c) {
    const size_t i = static_cast<size_t>(c);
    if (noted_[i] && volume_before_note_[i] == 0) {
      silent += (silent.empty() ? "" : ", ") + std::to_string(c + 1);
    }
  }
  if (!silent.empty()) {
    report_.warn((silent.find(',') == std::string::npos ? "channel " : "channels ") + silent +
                 ": the volume starts at 0, which keeps a GM module silent (the volume stays as "
                 "the file sets it)");
  }
}

bool EseqPlayer::play() {
  // Past this check the header offsets used below, up to the title's end at 0x57 + 32, lie inside
  // the file.
  if (bytes_.size() < kNormalStream) {
    return report_.fail("the file is cut in its header (" + std::to_string(bytes_.size()) +
                        " bytes of an ESEQ song's " + std::to_string(kNormalStream) + ")");
  }
  volume_before_note_.fill(-1);
  const Layout layout = find_layout(bytes_, report_);
  // A header byte of 91 gives 120 quarter notes a minute.
  tempo_ = at(layout.tempo_byte) + 29;
  if (layout.titled) plan_.title = text_field(bytes_, 0x57, 32);
  plan_.tempos.push_back({0, quarter_microseconds(tempo_, 1)});
  // Even the lowest usual start needs this: a file of just 0x77 bytes passes the first check but
  // has no stream.
  if (layout.stream >= bytes_.size()) {
    return report_.fail("the file ends before its stream, which begins at byte " +
                        std::to_string(layout.stream));
  }
  read_stream(layout.stream, bytes_.size());
  if (!ended_) {
    report_.warn(std::string(cut_ ? "the file is cut in a message" : "the stream has no end mark") +
                 "; it is played as far as it is whole");
    end_sounding_notes();
  }
  passed_.tell("the stream", report_);
  volume_warnings();
  // Without a bar marker the header's own meter is used if its denominator is a power of two up to
  // 64, else the default 4/4 stands. d & (d - 1) is 0 for 8 but 4 for 6.
  if (plan_.meters.empty()) {
    const int n = at(0x34), d = at(0x35);
    Meter shown;
    if (n >= 1 && d >= 1 && d <= 64 && (d & (d - 1)) == 0) shown = {n, d};
    plan_.meters.push_back({0, shown});
  }
  const int64_t end = now_;
  if (end > slg::kMaxTick) return report_.fail("the song plays longer than a MIDI file can hold");
  SongOutput output(options_, kEseqTimebase, report_);
  output.set_endless_end(-1, {});
  output.reserve(bytes_.size() + bytes_.size() / 4);  // delays become delta times
  // Ends each track at the song's end, whatever its last event, and passes a failure on so that
  // play() stops.
  auto keep = [&](PlayedTrack& out, const std::string& what) {
    const slg::Track* track = nullptr;
    if (!out.finish(end, track)) {
      return report_.fail("the song plays longer than a MIDI file can hold");
    }
    return output.add_track(*track, what);
  };
  if (exclusives_.size() > 0 && !keep(exclusives_, "the track of exclusives")) return false;
  for (int c = 0; c < kChannels; ++c) {
    if (!used_[static_cast<size_t>(c)]) continue;
    if (!keep(channels_[static_cast<size_t>(c)], "channel " + std::to_string(c + 1))) return false;
  }
  // A stream that reached its end mark may hold no track and still give its conductor; a cut one
  // is refused.
  if (!ended_ && output.tracks_added() == 0) {
    return report_.fail("the file is cut short before anything of its stream plays");
  }
  converter::EventList conductor;
  return output.finish(make_conductor(plan_, end, conductor), smf_);
}

}  // namespace

bool convert_eseq(std::string_view bytes, const ReadOptions& options, std::string& smf,
                  Report& report) {
  return EseqPlayer(bytes, options, smf, report).play();
}

}  // namespace mm2
