/*
 * Plays one track's records in the order given and writes them as SMF events. The player keeps a
 * running tick, the current channel and the notes still sounding: a record acts at the current
 * tick, then the notes that end within its step are released, and only then does the tick move on.
 * Channel messages, exclusives and texts go to the track's own list, while tempo changes, key
 * signatures and cue points go to the conductor that is passed in. What is left out is counted
 * during play and told afterwards, so the report and the end tick are asked for once play has
 * finished.
 */
#include "libs/rcp/track_conversion.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "libs/rcp/exclusive.h"
#include "libs/rcp/record_step.h"
#include "libs/rcp/text_field.h"
#include "libs/rcp/track_expansion.h"

namespace rcp {
namespace {

std::string hex_byte(int value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[value >> 4 & 15] + kDigits[value & 15];
}

// The data bytes a record carries besides its command: two in RCP and MCP files (gate and
// velocity), five in G36 files (everything after the command byte).
void append_record_data(FileFormat format, const Record& r, std::string& out) {
  // G36 data is put back in the byte order of the file, velocity before step and gate with their
  // low bytes first, so that a text running over several records reads on unbroken.
  if (format == FileFormat::kG36) {
    out += static_cast<char>(r.velocity);
    out += static_cast<char>(r.step & 0xFF);
    out += static_cast<char>(r.step >> 8);
    out += static_cast<char>(r.gate & 0xFF);
    out += static_cast<char>(r.gate >> 8);
  } else {
    out += static_cast<char>(r.gate);
    out += static_cast<char>(r.velocity);
  }
}

// The continuation data that follows record `index`: each continuation record's data bytes.
std::string continuation_data(const Song& song, const Track& track, size_t index) {
  // Reads the stored records, not the played order, and stops at the first record of another kind.
  // A record with no continuation gives an empty string.
  std::string data;
  for (size_t k = index + 1; k < track.records.size() && track.records[k].command == kContinuation;
       ++k) {
    append_record_data(song.format, track.records[k], data);
  }
  return data;
}

// The data of a comment or exclusive record itself and of its continuation records.
std::string comment_data(const Song& song, const Track& track, size_t index) {
  std::string data;
  append_record_data(song.format, track.records[index], data);
  return data + continuation_data(song, track, index);
}

// The padding byte has the same value as the continuation command. Only the run at the end is
// taken off; such a byte within the data stays.
std::string without_padding(std::string data) {
  while (!data.empty() && static_cast<uint8_t>(data.back()) == kContinuation) data.pop_back();
  return data;
}

// The text a key-scan command names.
std::string key_scan_text(int code) {
  // Code 33 gives the 11th track and 40 the 18th; the first nine have the codes 49 to 57 and the
  // 10th has 48.
  if (code >= 33 && code <= 40) return "Show " + std::to_string(code - 22) + "th track";
  if (code >= 49 && code <= 57) {
    static const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th",
                                            "6th", "7th", "8th", "9th"};
    return std::string("Show ") + kOrdinals[code - 49] + " track";
  }
  switch (code) {
    case 12:
      return "Suspend playing";
    case 18:
      return "Increase play bias";
    case 23:
      return "Stop playing";
    case 32:
      return "Show main screen";
    case 48:
      return "Show 10th track";
    case 61:
      return "Mute 1st track";
    default:
      return "Unknown";
  }
}

// What a track passes over or changes, counted as it plays and told once at its end: the text is
// made only then, as a hostile track may pass over thousands of records.
enum class Passed {
  kNoteOutOfKeys,
  kVelocityAbove127,
  kValueAbove127,   // the command
  kUnknownCommand,  // the command
  kEmptyExclusive,  // the exclusive (0: a track exclusive, 1-8: that user exclusive)
  kExclusiveWithoutChannel,
  kExclusiveWithBadByte,
  kTrackExclusiveWithoutData,
  kUserProgramAbove191,
  kChannelChangeOutOfRange,  // the channel
  kTempoChangeByZero,
};

std::string exclusive_name(int exclusive) {
  return exclusive == 0 ? "a track exclusive" : "user exclusive " + std::to_string(exclusive);
}

std::string passed_text(Passed what, int value) {
  switch (what) {
    case Passed::kNoteOutOfKeys:
      return "a note moved out of the keys by the key and play bias is left out";
    case Passed::kVelocityAbove127:
      return "a velocity above 127 is played as 127";
    case Passed::kValueAbove127:
      return "command " + hex_byte(value) + " with a value above 127 is left out";
    case Passed::kUnknownCommand:
      return "command " + hex_byte(value) + " is not known; passed over";
    case Passed::kEmptyExclusive:
      return exclusive_name(value) + " holds no data and is left out";
    case Passed::kExclusiveWithoutChannel:
      return exclusive_name(value) + " names the channel of a track on none and is left out";
    case Passed::kExclusiveWithBadByte:
      return exclusive_name(value) + " holds a byte that is no data and is left out";
    case Passed::kTrackExclusiveWithoutData:
      return "a track exclusive without data is left out";
    case Passed::kUserProgramAbove191:
      return "a user program above 191 is left out";
    case Passed::kChannelChangeOutOfRange:
      return "a channel change to " + std::to_string(value) + " is left out";
    case Passed::kTempoChangeByZero:
      return "a tempo change by 0 is left out";
  }
  // Not reached by any kind above, as each has its case; a new kind needs one too, or its warning
  // has no text.
  return "";
}

// The key is the one sent, after the shift, and the channel the one it was struck on, so that its
// release names the same channel after a channel change. The gate left counts from the current
// tick.
struct SoundingNote {
  int key;
  int channel;
  int64_t gate_left;
};

// The running state of one track as it is played.
class TrackPlayer {
 public:
  TrackPlayer(const Song& song, const Track& track, const TrackSetting& setting, EventList& out,
              Conductor& conductor)
      : song_(song), track_(track), setting_(setting), out_(out), conductor_(conductor) {
    // A negative shift may put the first ticks before 0; the event list counts the events it moves
    // to the start, and report tells of them.
    now_ = setting.start + track.step_shift;
    channel_ = track.channel;
    port_ = track.channel < 0 ? 0 : track.channel / 16;
    const bool rhythm = (track.key & 0x80) != 0;
    // The low seven bits are a signed number: 0x3F is 63 up, 0x40 is 64 down and 0x7F is 1 down.
    // The top bit marks a rhythm track, which takes neither its key nor the song's play bias.
    int key = track.key & 0x7F;
    if (key >= 0x40) key -= 0x80;
    shift_ = rhythm || song.format == FileFormat::kMcp ? 0 : song.play_bias + key;
  }

  void play(const std::vector<uint32_t>& played);
  int64_t now() const { return now_; }
  void report(Report& report) const;

 private:
  bool channel_on() const { return channel_ >= 0; }
  int channel_number() const { return channel_ & 0x0F; }
  // The channel an exclusive's 82 puts in: 0-15, or 0-31 where the tracks lie on two ports.
  int exclusive_channel() const {
    return channel_ < 0 ? -1 : setting_.port_meta ? channel_ : channel_number();
  }
  void note(const Record& r);
  // The step is passed by reference, as a track end may lengthen it.
  void command(const Record& r, size_t index, int64_t& step);
  void release(int64_t step);
  void release_all();
  void end_in_order();
  void note_off(const SoundingNote& note, int64_t tick);
  // `exclusive` names it in messages: 0 a track exclusive, 1-8 that user exclusive.
  void exclusive(std::string_view data, int gate, int velocity, int exclusive);
  void channel_message(int status, int data1, int data2);
  // Checks the gate when `values` is 1, the gate and the velocity when it is 2. On false the
  // record is already counted, and the caller only has to drop it.
  bool seven_bit(const Record& r, int values);
  void count(Passed what, int value = 0) { ++counts_[{what, value}]; }

  const Song& song_;
  const Track& track_;
  const TrackSetting& setting_;
  EventList& out_;
  Conductor& conductor_;
  int64_t now_ = 0;
  int channel_ = -1;
  int port_ = 0;  // the port the track's events go to
  int shift_ = 0;
  // The search in note() relies on this order, and each key is in it at most once.
  std::vector<SoundingNote> sounding_;  // in key order
  std::vector<SoundingNote> ending_;    // those released in this step
  std::array<uint8_t, 2> roland_device_ = {0x10, 0x16};
  std::array<uint8_t, 2> roland_base_ = {0x00, 0x10};
  std::array<uint8_t, 2> yamaha_device_ = {0x10, 0x4C};
  std::array<uint8_t, 2> yamaha_base_ = {0x00, 0x00};
  std::map<std::pair<Passed, int>, int> counts_;  // things passed over, by what they are
  std::vector<uint8_t> exclusive_message_;        // its room kept for the next
};

void TrackPlayer::report(Report& report) const {
  const std::string name = "track " + std::to_string(setting_.number) + ": ";
  std::map<std::string, int> by_text;  // told in the order of their texts
  for (const auto& [what, n] : counts_) by_text[passed_text(what.first, what.second)] += n;
  for (const auto& [what, n] : by_text) {
    report.warn(name + what + (n > 1 ? " (" + std::to_string(n) + " times)" : ""));
  }
  if (out_.moved_to_start() > 0) {
    report.warn(name + "its tick shift (ST+ " + std::to_string(track_.step_shift) + ") moves " +
                std::to_string(out_.moved_to_start()) +
                " events before the start; they are placed at its first tick");
  }
}

void TrackPlayer::play(const std::vector<uint32_t>& played) {
  for (uint32_t index : played) {
    // The mark for an added measure end is no index into the records, so it has to be passed over
    // before the lookup.
    if (index == kAddedMeasureEnd) continue;
    const Record& r = track_.records[index];
    int64_t step = played_step(r, song_.format);
    if (r.command < 0x80) {
      note(r);
    } else {
      command(r, index, step);
    }
    // The releases are reckoned from the tick at which the record began, so they come before the
    // tick moves. A note at 0 with step 48 and gate 60 has 12 left after its step and ends at 60,
    // within the next record.
    release(step);
    now_ += step;
  }
  release_all();
}

void TrackPlayer::note(const Record& r) {
  // Nothing is counted for these, and play still lets their step pass, so they serve as rests.
  if (!channel_on() || r.gate == 0 || r.velocity == 0) return;
  // With a play bias of 5 and a track key of -12, key 60 is sent as 53. A key moved out of range
  // is dropped, not folded back by octaves.
  int key = r.command + shift_;
  if (key < 0 || key > 127) {
    count(Passed::kNoteOutOfKeys);
    return;
  }
  int velocity = r.velocity;
  if (velocity > 127) {
    count(Passed::kVelocityAbove127);
    velocity = 127;
  }
  auto it = std::lower_bound(sounding_.begin(), sounding_.end(), key,
                             [](const SoundingNote& s, int k) { return s.key < k; });
  if (it != sounding_.end() && it->key == key) {
    if (it->channel == channel_number()) {  // struck again while it sounds: it sounds on
      // Only the gate starts anew, counted from this record; no second note-on is sent and the new
      // velocity is not used. This is how a gate longer than its step ties notes: gate 49 over
      // step 48, then the same key again.
      it->gate_left = r.gate;
      return;
    }
    note_off(*it, now_);       // a channel change came between: the old note ends here
    it = sounding_.erase(it);  // where the key goes, as each key sounds at most once
  }
  out_.channel(now_, 0x90 | channel_number(), key, velocity);
  // The iterator still marks the place that keeps the key order, whether it came from the search
  // or from the erase.
  sounding_.insert(it, {key, channel_number(), r.gate});
}

void TrackPlayer::note_off(const SoundingNote& note, int64_t tick) {
  // A release is written as a note-on with velocity 0, on the note's own channel and not the
  // track's current one.
  out_.channel(tick, 0x90 | note.channel, note.key, 0);
}

// Each sounding note whose gate ends within this step is released where it ends (a gate equal to
// the step ends before the next record starts; in MCP files such a note sounds on into it). The
// releases go out in the order of their ticks, so that the track stays in playing order.
void TrackPlayer::release(int64_t step) {
  const bool sounds_on_at_equal = song_.format == FileFormat::kMcp;
  size_t kept = 0;
  ending_.clear();
  for (SoundingNote& s : sounding_) {
    // A gate of 48 in a step of 48 ends at the tick of the next record, and its release is written
    // ahead of that record's events. In MCP files it is kept with 0 left, so that the same key can
    // tie onto it; otherwise it ends at the start of the next step that is longer than 0.
    if (s.gate_left < step || (s.gate_left == step && !sounds_on_at_equal)) {
      ending_.push_back(s);
    } else {
      s.gate_left -= step;
      // The notes kept are moved forward in place: the write position never passes the read one,
      // and the key order stays.
      sounding_[kept++] = s;
    }
  }
  sounding_.resize(kept);
  end_in_order();
}

void TrackPlayer::end_in_order() {
  // Few notes end at once: an insertion sort, which keeps the key order of equal ends.
  for (size_t i = 1; i < ending_.size(); ++i) {
    for (size_t k = i; k > 0 && ending_[k].gate_left < ending_[k - 1].gate_left; --k) {
      std::swap(ending_[k], ending_[k - 1]);
    }
  }
  // Needs the tick from before the step, as the gate left is counted from there.
  for (const SoundingNote& s : ending_) note_off(s, now_ + s.gate_left);
}

// Ends what still sounds after the last record, each note at its own tick, and moves the tick to
// the last of them so that the track's end covers every release. An MCP note kept with 0 left ends
// at the current tick.
void TrackPlayer::release_all() {
  int64_t end = now_;
  for (const SoundingNote& s : sounding_) end = std::max(end, now_ + s.gate_left);
  ending_ = sounding_;
  sounding_.clear();
  end_in_order();
  now_ = end;
}

bool TrackPlayer::seven_bit(const Record& r, int values) {
  bool ok = (values < 1 || r.gate < 0x80) && (values < 2 || r.velocity < 0x80);
  if (!ok) count(Passed::kValueAbove127, r.command);
  return ok;
}

void TrackPlayer::channel_message(int status, int data1, int data2) {
  // On a track that is off, the message is dropped without a warning.
  if (channel_on()) out_.channel(now_, status | channel_number(), data1, data2);
}

// Only a message that was made is sent; the other results are counted under the exclusive's
// number, so a warning can name which one it was. The buffer is shared by all calls and
// overwritten by the next.
void TrackPlayer::exclusive(std::string_view data, int gate, int velocity, int exclusive) {
  switch (make_exclusive(data, gate, velocity, exclusive_channel(), exclusive_message_)) {
    case ExclusiveResult::kMade:
      out_.sysex(now_, exclusive_message_);
      break;
    case ExclusiveResult::kEmpty:
      count(Passed::kEmptyExclusive, exclusive);
      break;
    case ExclusiveResult::kNoChannel:
      count(Passed::kExclusiveWithoutChannel, exclusive);
      break;
    case ExclusiveResult::kBadByte:
      count(Passed::kExclusiveWithBadByte, exclusive);
      break;
  }
}

// A record that is dealt with leaves by a return, even when it is dropped. Breaking out of the
// switch leads to the count of unknown commands at the end, so a new case must return.
void TrackPlayer::command(const Record& r, size_t index, int64_t& step) {
  const uint8_t c = r.command;
  if (c >= kUserExclusive1 && c < kUserExclusive1 + 8) {
    const UserExclusive& user = song_.user_exclusives[c - kUserExclusive1];
    // Checked before the memo is written, so that an exclusive left out for its values leaves no
    // text behind. The memo then stands ahead of its message at the same tick.
    if (!seven_bit(r, 2)) return;
    std::string memo = trimmed(user.memo);
    if (!memo.empty()) out_.meta(now_, kMetaText, memo);
    exclusive(user.data, r.gate, r.velocity, c - kUserExclusive1 + 1);
    return;
  }
  // 0xC4 is kept out of this range and goes on to the switch. The messages carry the channel, so a
  // track that is off sends none.
  if ((c >= 0xC0 && c <= 0xCF && c != 0xC4) || c == kMks7) {
    if (channel_on()) {
      out_.sysex(now_, shortcut_message(c, channel_number(), r.gate, r.velocity));
    }
    return;
  }
  switch (c) {
    case kTrackExclusive: {
      if (!seven_bit(r, 2)) return;
      // The data lies wholly in the continuation records; the gate and velocity of this record are
      // handed on as the values to be put in.
      std::string data = continuation_data(song_, track_, index);
      if (data.empty()) {
        count(Passed::kTrackExclusiveWithoutData);
        return;
      }
      exclusive(data, r.gate, r.velocity, 0);
      return;
    }
    case kExternalCommand: {
      const char* kind = r.gate == 0 ? "MCI: " : r.gate == 1 ? "RUN: " : "???: ";
      conductor_.events.meta(now_, kMetaCuePoint,
                             kind + without_padding(continuation_data(song_, track_, index)));
      return;
    }
    // These send nothing: they set the address pairs that later parameter commands of the same
    // maker use. Until then the starting values of the fields hold.
    case kYamahaBase:
    case kYamahaDevice:
    case kRolandBase:
    case kRolandDevice: {
      if (!seven_bit(r, 2)) return;
      auto& pair = c == kYamahaBase     ? yamaha_base_
                   : c == kYamahaDevice ? yamaha_device_
                   : c == kRolandBase   ? roland_base_
                                        : roland_device_;
      pair = {static_cast<uint8_t>(r.gate), static_cast<uint8_t>(r.velocity)};
      return;
    }
    case kYamahaParameter:
    case kYamahaParameterPlain: {
      if (!seven_bit(r, 2)) return;
      std::vector<uint8_t> m = {0xF0,
                                0x43,
                                yamaha_device_[0],
                                yamaha_device_[1],
                                yamaha_base_[0],
                                yamaha_base_[1],
                                static_cast<uint8_t>(r.gate),
                                static_cast<uint8_t>(r.velocity)};
      // The checksum after the address and data, as Yamaha's GS-minded modules take it.
      if (c == kYamahaParameter) m.push_back(roland_checksum(m.data() + 4, 4));
      m.push_back(0xF7);
      out_.sysex(now_, m);
      return;
    }
    case kRolandParameter: {
      if (!seven_bit(r, 2)) return;
      std::vector<uint8_t> m = {0xF0,
                                0x41,
                                roland_device_[0],
                                roland_device_[1],
                                0x12,
                                roland_base_[0],
                                roland_base_[1],
                                static_cast<uint8_t>(r.gate),
                                static_cast<uint8_t>(r.velocity)};
      // Taken over the base, gate and velocity, not the device bytes. For base 00 10, gate 16 and
      // velocity 64 in hex the sum is 138, and the checksum 118 (76) brings it to 256, a multiple
      // of 128.
      m.push_back(roland_checksum(m.data() + 5, 4));
      m.push_back(0xF7);
      out_.sysex(now_, m);
      return;
    }
    case kMcpUserProgram:
      // In the other formats this code counts as an unknown command.
      if (song_.format != FileFormat::kMcp) break;
      if (r.gate >= 192) {
        count(Passed::kUserProgramAbove191);
        return;
      }
      // Programs from 128 to 191 come out as 0 to 63: 130 is sent as 2.
      channel_message(0xC0, r.gate & 0x7F, 0);
      return;
    case kBankLowProgram:
    case kBankHighProgram:
      if (!seven_bit(r, 2)) return;
      // The bank must go out before the program, since a receiver takes up a new bank only at the
      // next program change. The velocity holds the bank and the gate the program.
      channel_message(0xB0, c == kBankHighProgram ? 0 : 32, r.velocity);
      channel_message(0xC0, r.gate, 0);
      return;
    case kKeyScan:
      conductor_.events.meta(now_, kMetaCuePoint, "KeyScan: " + key_scan_text(r.gate));
      return;
    case kChannelChange: {
      if (r.gate > 32) {
        count(Passed::kChannelChangeOutOfRange, r.gate);
        return;
      }
      // Values 1 to 32 are channels 0 to 31, and 0 gives -1, which turns the track off. 17 is
      // channel 16, the first of port 1.
      int channel = r.gate - 1;
      // A port event is written only when the port differs from the last one. Turning the track
      // off keeps the port, so coming back on the same one writes nothing.
      if (channel >= 0 && channel / 16 != port_) {
        port_ = channel / 16;
        out_.port(now_, port_);
      }
      channel_ = channel;
      return;
    }
    case kTempoChange:
      if (r.gate == 0) {
        count(Passed::kTempoChangeByZero);
        return;
      }
      // Only collected with its tick and both values; no tempo event is written here.
      conductor_.tempo_changes.push_back({now_, r.gate, r.velocity});
      return;
    case kChannelPressure:
      if (seven_bit(r, 1)) channel_message(0xD0, r.gate, 0);
      return;
    case kControlChange:
      if (seven_bit(r, 2)) channel_message(0xB0, r.gate, r.velocity);
      return;
    case kProgramChange:
      if (seven_bit(r, 1)) channel_message(0xC0, r.gate, 0);
      return;
    case kPolyPressure:
      if (seven_bit(r, 2)) channel_message(0xA0, r.gate, r.velocity);
      return;
    case kPitchBend:
      // The gate is the low seven bits and the velocity the high seven: 0 and 64 are the centre,
      // 8192.
      if (seven_bit(r, 2)) channel_message(0xE0, r.gate, r.velocity);
      return;
    case kKeySignature:
      conductor_.events.meta(now_, kMetaKeySignature, key_signature_data(r.step & 0xFF));
      return;
    case kComment: {
      // The padding goes first, as blanks in front of it would otherwise not be at the end and
      // would stay.
      std::string text = trimmed(without_padding(comment_data(song_, track_, index)));
      if (!text.empty()) out_.meta(now_, kMetaText, text);
      return;
    }
    case kMeasureEnd:
      return;
    // Raising the step here changes the one in play, so the release that follows covers these
    // notes and the tick moves past them.
    case kTrackEnd: {
      // Held until its longest note has ended.
      for (const SoundingNote& s : sounding_) step = std::max(step, s.gate_left);
      return;
    }
    default:
      break;
  }
  count(Passed::kUnknownCommand, c);
}

}  // namespace

// Gives the two data bytes of the SMF key signature: sharps, negative for flats, then 1 for minor.
// Codes 0 to 7 are sharps and 9 to 15 one to seven flats, while 8 gives none again. 0x1A has 10 in
// its low bits, so 8 - 10 = -2, and bit 4 is set: two flats, minor.
std::string key_signature_data(int code) {
  int n = code & 0x0F;
  int sharps = n < 8 ? n : 8 - n;
  return {static_cast<char>(sharps), static_cast<char>(code >> 4 & 1)};
}

bool convert_track(const Song& song, const Track& track, const std::vector<uint32_t>& played,
                   const TrackSetting& setting, EventList& out, Conductor& conductor,
                   int64_t& end_tick, Report& report) {
  // The name and the port are placed at tick 0, whatever start and tick shift the track has, and a
  // blank name writes no event.
  if (std::string name = trimmed(track.name); !name.empty()) out.meta(0, kMetaTrackName, name);
  if (setting.port_meta) {
    out.port(0, track.channel < 0 ? 0 : track.channel / 16);
  }
  TrackPlayer player(song, track, setting, out, conductor);
  player.play(played);
  // Told before the check on length, so that a track that fails still gives its warnings.
  player.report(report);
  end_tick = player.now();
  // The length is looked at only once the whole track has been played; both the event list's own
  // overflow and the last release's tick count.
  if (out.overflowed() || end_tick > slg::kMaxTick) {
    return report.fail("track " + std::to_string(setting.number) +
                       " plays longer than a MIDI file can hold; a loop bomb?");
  }
  return true;
}

}  // namespace rcp
