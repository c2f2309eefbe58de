#include "merge/track_linking.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "convert/conversion.h"
#include "host/dos_replacing_text.h"
#include "host/dos_text_checked.h"
#include "libs/pool/work_limits.h"
#include "merge/pieces_ahead.h"
#include "merge/slg_text.h"
#include "merge/song_start_lines.h"

namespace quon {

namespace {

constexpr int64_t kRetimeUnit = 48;
constexpr int kLinesPerStep = 4096;

int64_t whole_field(std::string_view line, NumberField field) {
  return whole_number(field_value(line, field));
}

}  // namespace

std::string retime_line(std::string_view line, int timebase, int64_t ratio) {
  if (separator_count(line) < 2 || timebase <= 0 || ratio <= 0) return std::string(line);
  const size_t first = separator_index(line, 1);
  const size_t second = separator_index(line, 2);
  const int64_t tb = timebase;

  const int64_t measure = whole_number(leading_number(line.substr(0, first))) - 1;
  const int64_t beat = whole_number(leading_number(line.substr(first + 1))) - 1;
  const NumberField tick_field = field_after(line, second);
  const int64_t tick = whole_number(field_value(line, tick_field) / static_cast<double>(ratio));

  const int64_t total = (measure * 4 + beat) * kRetimeUnit + tick;
  const int64_t new_measure = total / (tb * 4);
  const int64_t rest = total - tb * new_measure * 4;
  const int64_t new_beat = rest / tb;
  // The tick within its beat, in the reference's units like every other tick of the merge.
  const int64_t new_tick = (rest - new_beat * tb) * ratio;

  std::string text(line);
  if (size_t third = separator_index(line, 3); third != std::string::npos) {
    NumberField beats = field_before(line, third);
    NumberField ticks = field_after(line, third);
    const int64_t length = whole_field(line, beats) * kRetimeUnit +
                           whole_number(field_value(line, ticks) / static_cast<double>(ratio));
    const int64_t new_beats = length / tb;
    const int64_t new_ticks = (length - new_beats * tb) * ratio;
    text = std::string(line.substr(0, beats.begin)) + blank_padded(new_beats, 3) + "|" +
           zero_padded(new_ticks, 3) + std::string(line.substr(ticks.end));
  }
  const size_t rest_from = std::min(tick_field.end, text.size());
  return plain_number(new_measure + 1) + "|" + plain_number(new_beat + 1) + "|" +
         zero_padded(new_tick, 3) + text.substr(rest_from);
}

namespace {

// "@BEAT n/d [clocks 32nds] [default]" as the time signature's bytes ("@META 58 ..."), an event
// that moves no bars: in a merged file of one track, only the meters of the songs' first tracks
// may. False when the line is no meter.
bool beat_as_meta(std::string_view event, std::string& meta) {
  MeterData meter;
  if (!read_meter(event.substr(5), meter) || meter.numerator > 255) return false;
  int power = 0;
  while (power <= 31 && (int64_t{1} << power) != meter.denominator) ++power;
  if (power > 31) return false;
  static const char kHex[] = "0123456789ABCDEF";
  meta = "@META 58";
  for (int64_t byte :
       {meter.numerator, int64_t{power}, int64_t{meter.clocks}, int64_t{meter.notes}}) {
    meta += ' ';
    meta += kHex[(byte >> 4) & 15];
    meta += kHex[byte & 15];
  }
  return true;
}

// One linking of the pieces into the arrange form.
class Linker {
 public:
  Linker(AppState& state, UserTalk& talk, MergeCheck& check, const MergeOptions& options,
         DosLineWriter& out, const std::string& arrange_name, const std::string& written_path)
      : state_(state),
        talk_(talk),
        check_(check),
        options_(options),
        out_(out),
        arrange_name_(arrange_name),
        written_path_(written_path),
        directory_(conversion_directory(state)),
        count_(static_cast<int>(check.entries.size()) - 1),
        one_track_(options.layout == MergedLayout::kOneTrack),
        song_starts_(writes_song_start_lines(options)),
        // Only a song that clamps or follows an exact end has lines to rewrite, and only one
        // track's meters move the bars in a merged file of one track.
        rewrites_(one_track_ || options.song_end != SongEnd::kBar || options.stacks()) {
    for (int position = 1; position <= count_ && first_song_ == 0; ++position) {
      if (check_.entries[position].recorded()) first_song_ = position;
    }
  }

  // Output track T gathers track T of every song, song after song.
  void link_by_tracks() {
    const int first_track = next_track(0);
    start_pieces_ahead();
    for (int track = first_track; track != 0 && failure.empty(); track = next_track(track)) {
      show_track();
      track_open_ = false;
      Songs songs;
      for (int position = 1; position <= count_ && failure.empty(); ++position) {
        if (!songs.next(check_, position)) continue;
        if (track == first_track) write_song_start(songs, track);
        if (check_.entries[position].has_piece(track)) copy_piece(songs, track);
        songs.passed(check_);
      }
      close_track();
    }
  }

  // One track: song after song, each with all its tracks.
  void link_one_track() {
    show_track();
    track_open_ = false;
    Songs songs;
    for (int position = 1; position <= count_ && failure.empty(); ++position) {
      if (!songs.next(check_, position)) continue;
      write_song_start(songs, 1);
      const PieceSet& pieces = check_.entries[position].pieces;
      for (int track = pieces.next_after(0); track != 0 && failure.empty();
           track = pieces.next_after(track)) {
        copy_piece(songs, track);
      }
      songs.passed(check_);
    }
    close_track();
  }

  std::string failure;

 private:
  // Where the pieces need nothing but their measures raised, threads read them ahead: every
  // song has its own meters (nothing is re-timed) and no line is rewritten.
  void start_pieces_ahead() {
    if (options_.linking_threads <= 1 || rewrites_) return;
    std::vector<PieceToCopy> pieces;
    for (int track = next_track(0); track != 0; track = next_track(track)) {
      Songs songs;
      for (int position = 1; position <= count_; ++position) {
        if (!songs.next(check_, position)) continue;
        const MergeEntry& entry = check_.entries[position];
        if (entry.beat_state != BeatState::kMarked) return;
        if (entry.has_piece(track)) {
          pieces.push_back({state_.temp_dir + piece_name(position, track), songs.offset});
        }
        songs.passed(check_);
      }
    }
    if (pieces.size() < 2) return;
    const int threads = std::min<int>(options_.linking_threads, static_cast<int>(pieces.size()));
    ahead_.emplace(state_.machine, std::move(pieces), threads, pool::kPiecesAheadBudget);
  }

  using Songs = SongSequence;

  // The next track after `track` that a recorded song has a piece of, 0 when there is none:
  // a track none has gives the merged file nothing, and its number may be far beyond the last.
  int next_track(int track) const {
    int next = 0;
    for (int position = 1; position <= count_; ++position) {
      const MergeEntry& entry = check_.entries[position];
      if (!entry.recorded()) continue;
      const int after = entry.pieces.next_after(track);
      if (after != 0 && (next == 0 || after < next)) next = after;
    }
    return next;
  }

  void show_track() {
    UserTalk::MergePanel panel;
    panel.directory = directory_;
    panel.file_name = arrange_name_;
    panel.written_path = written_path_;
    panel.work_prefix = state_.temp_dir;
    panel.format_type = panel.reference_format_type = check_.reference.format_type;
    panel.timebase = panel.reference_timebase = check_.reference.timebase;
    talk_.link_track(panel);
  }
  void open_track(int track) {
    if (track_open_) return;
    out_.put("@MTrk " + plain_number(one_track_ ? 1 : track));
    track_open_ = true;
  }
  void close_track() {
    if (!track_open_) return;
    out_.put("@END");
    out_.put("");
  }

  void write_song_start(const Songs& songs, int track) {
    if (!song_starts_) return;
    SongStart start;
    start.song = &check_.entries[songs.position];
    start.previous = songs.previous > 0 ? &check_.entries[songs.previous] : nullptr;
    start.channels_so_far = songs.channels_so_far;
    start.offset = songs.offset;
    start.file_name = input_at(state_, songs.position).shown_name;
    const std::vector<std::string> lines = song_start_lines(start, options_);
    if (lines.empty()) return;
    open_track(track);
    for (const std::string& line : lines) out_.put(line);
  }

  // The line to write for a position line of a song in place of its measure raised by the
  // offset, or nullptr when that is all it takes.
  const std::string* rewritten(const Songs& songs, int track, std::string_view line,
                               const LineShape& shape) {
    MergeEntry& entry = check_.entries[songs.position];
    const SongPlacement& placement = entry.placement;
    if (placement.stacked) return stacked_line(entry, line);
    const SongPlacement* before = placement_before(songs);
    const bool moves_meter = before != nullptr && before->cut && track == 1;
    const bool meta_meter = one_track_ && track != 1;
    if (!placement.clamps && !moves_meter && !meta_meter) return nullptr;

    int64_t fields[3];
    size_t after = 0;
    if (!position_fields(line, fields, after)) return nullptr;
    const auto [measure, beat, tick] = fields;
    const std::string_view after_tick = line.substr(after);
    const std::string_view event = without_leading_blanks(after_tick);
    const bool meter = starts_with_word(event, "@beat");
    std::string_view event_text = after_tick;
    bool changed = false;
    if (meta_meter && meter && beat_as_meta(event, meta_)) {
      meta_.insert(0, " ");
      event_text = meta_;
      changed = true;
    }
    if (placement.clamps &&
        entry.facts().meters.tick_of(measure, beat, tick) > placement.clamp_tick) {
      if (!starts_with_word(event, "@eot")) ++entry.placement.clamped_lines;
      line_ = plain_number(songs.offset + placement.span + placement.gap + 1) + "|1|000";
      line_ += event_text;
      return &line_;
    }
    if (moves_meter && meter && measure == 1 && beat == 1 && tick == 0) {
      line_ = cut_position(*before, songs.offset);
      line_ += event_text;
      return &line_;
    }
    if (!changed) return nullptr;
    line_ = plain_number(measure + songs.offset);
    line_ += line.substr(shape.first, after - shape.first);
    line_ += event_text;
    return &line_;
  }

  // A line of a song stacked on the first: its tempo and meters are left out (drop_line_), its
  // position is placed by its tick in the first song's bars, and its channel moved where the
  // placement moves it.
  const std::string* stacked_line(MergeEntry& entry, std::string_view line) {
    int64_t fields[3];
    size_t after = 0;
    if (!position_fields(line, fields, after)) return nullptr;
    const std::string_view after_tick = line.substr(after);
    const std::string_view event = without_leading_blanks(after_tick);
    if (starts_with_word(event, "@beat") || starts_with_word(event, "@tempo")) {
      ++entry.placement.left_out;
      drop_line_ = true;
      return nullptr;
    }
    const SongMeters& bars = check_.entries[first_song_].facts().meters;
    const BarPosition at =
        bars.position_of(entry.facts().meters.tick_of(fields[0], fields[1], fields[2]));
    line_ = plain_number(at.measure) + "|" + plain_number(at.beat) + "|" + zero_padded(at.tick, 3);
    std::string rest(after_tick);
    if (const int channel = channel_mark(line); channel != 0) {
      const int to = entry.placement.moved_channel(channel);
      const size_t mark = rest.find(':');
      if (to != channel && mark != std::string::npos && mark >= 2) {
        rest.replace(mark - 2, 2, zero_padded(to, 2));
      }
    } else if (starts_with_word(event, "@ch")) {
      const int hinted = whole_number(leading_number(event.substr(3)));
      const int to = entry.placement.moved_channel(hinted);
      if (to != hinted) rest = " @CH " + plain_number(to);
    }
    line_ += rest;
    return &line_;
  }

  // Copies one song's piece of a track, its measures raised by the measures before the song.
  void copy_piece(const Songs& songs, int track) {
    if (ahead_ && copy_piece_ahead(songs, track)) return;
    MergeEntry& entry = check_.entries[songs.position];
    const int64_t offset = songs.offset;
    const int64_t ratio =
        std::max(1, whole_number(static_cast<double>(check_.reference.timebase) / entry.timebase));
    const std::string name = piece_name(songs.position, track);
    const std::string piece_path = state_.temp_dir + name;
    talk_.between_steps();
    open_track(track);
    talk_.link_piece(name, track, check_.highest_track);
    DosTextFile piece;
    if (dos_open_text(state_.machine, piece_path, piece) != kDosOk) {
      failure = piece_path + " : cannot be read";
      return;
    }
    reader_.start(piece);
    std::string_view raw;
    while (reader_.next(raw)) {
      if (++lines_since_step_ >= kLinesPerStep) {
        lines_since_step_ = 0;
        talk_.between_steps();
      }
      std::string_view line = raw;
      if (entry.beat_state != BeatState::kMarked) {
        if (track == 1 && entry.beat_state == BeatState::kNone) {
          // A song stacked on the first plays in the first song's meters.
          if (!entry.placement.stacked) out_.put(inserted_meter(songs) + " @BEAT 4/4");
          entry.beat_state = BeatState::kInserted;
          entry.last_measure = entry.last_measure * kRetimeUnit / entry.timebase + 1;
          if (!options_.stacks()) entry.placement.span = entry.last_measure;
        }
        text_ = retime_line(line, entry.timebase, ratio);
        line = text_;
      }
      LineShape shape = shape_of(line, 2);
      if (rewrites_ && shape.is_position() && whole_number(shape.leading) > 0) {
        drop_line_ = false;
        const std::string* other = rewritten(songs, track, line, shape);
        if (drop_line_) continue;
        if (other != nullptr) {
          talk_.show_measure(static_cast<long>(whole_number(leading_number(*other))));
          out_.put(*other);
          continue;
        }
      }
      char digits[24];
      const RaisedLine raised = raised_line(line, shape, offset, digits);
      if (raised.measure != 0) talk_.show_measure(static_cast<long>(raised.measure));
      out_.put(raised.head, raised.rest);
    }
    dos_close(piece);
    dos_delete_file(state_.machine, piece_path);
    if (out_.failed()) failure = arrange_name_ + " : cannot be written";
  }

  // The next piece as read ahead, written whole; false when it is the linker's to copy.
  bool copy_piece_ahead(const Songs& songs, int track) {
    PiecesAhead::Copied copied = ahead_->take();
    if (copied.copy == PiecesAhead::Copy::kByTheLinker) return false;
    const std::string name = piece_name(songs.position, track);
    const std::string piece_path = state_.temp_dir + name;
    talk_.between_steps();
    open_track(track);
    talk_.link_piece(name, track, check_.highest_track);
    if (copied.copy == PiecesAhead::Copy::kUnreadable) {
      failure = piece_path + " : cannot be read";
      return true;
    }
    out_.put_formed(copied.lines);
    ahead_->give_back(std::move(copied.lines));
    if (copied.last_measure != 0) talk_.show_measure(static_cast<long>(copied.last_measure));
    dos_delete_file(state_.machine, piece_path);
    if (out_.failed()) failure = arrange_name_ + " : cannot be written";
    return true;
  }

  // The placement of the recorded song before this one; nullptr for the first.
  const SongPlacement* placement_before(const Songs& songs) const {
    return songs.previous > 0 ? &check_.entries[songs.previous].placement : nullptr;
  }

  // Where a 4/4 meter is inserted for a song without one: its first bar line, or inside the last
  // bar of a song before it that ended exactly.
  std::string inserted_meter(const Songs& songs) const {
    const SongPlacement* before = placement_before(songs);
    if (before != nullptr && before->cut) {
      return cut_position(*before, songs.offset);
    }
    return plain_number(songs.offset + 1) + "|1|000";
  }

  AppState& state_;
  UserTalk& talk_;
  MergeCheck& check_;
  const MergeOptions& options_;
  DosLineWriter& out_;
  const std::string& arrange_name_;
  const std::string& written_path_;
  const std::string directory_;
  const int count_;
  const bool one_track_;
  const bool song_starts_;
  const bool rewrites_;
  int first_song_ = 0;      // the first recorded song, whose bars a stacked song is placed in
  bool drop_line_ = false;  // the line rewritten is left out
  bool track_open_ = false;
  DosLineReader reader_;
  int lines_since_step_ = 0;
  std::string text_;
  std::string line_;
  std::string meta_;
  std::optional<PiecesAhead> ahead_;
};

}  // namespace

Outcome link_tracks(AppState& state, UserTalk& talk, MergeCheck& check,
                    const MergeOptions& options) {
  talk.link_start();
  place_songs(check, options);
  const std::string arrange_name = arrange_form_name(state);
  const MergeReference& reference = check.reference;
  // Written beside its place and renamed there once whole: an arrange form of that name from
  // before stays as it was until then, and a failure or a kill leaves no part of the new one.
  DosReplacingText arrange;
  if (DosError status = dos_create_replacing_text(state.machine, arrange_name, arrange)) {
    return Outcome::Failed(arrange_name + " : cannot be created (DOS error " +
                           std::to_string(status) + ")");
  }
  DosLineWriter out(arrange.text);
  out.put("%MIDIFILE ARRANGE FORM");
  out.put("@MThd");
  const bool one_track = options.layout == MergedLayout::kOneTrack;
  out.put("@FORMAT " + plain_number(one_track ? 0 : reference.format_type));
  out.put("@TIMEBASE " + plain_number(reference.timebase));
  out.put("@END");

  Linker linker(state, talk, check, options, out, arrange_name, arrange.text.host_path);
  if (one_track) {
    linker.link_one_track();
  } else {
    linker.link_by_tracks();
  }
  std::string failure = linker.failure;
  std::string closing = out.finish();
  if (failure.empty() && !closing.empty()) failure = arrange_name + " : " + closing;
  if (failure.empty() && dos_commit_text(arrange) != kDosOk) {
    failure = arrange_name + " : cannot be put in place";
  }
  if (!failure.empty()) {
    dos_discard_text(arrange);
    return Outcome::Failed(failure);
  }
  return Outcome::Done();
}

}  // namespace quon
