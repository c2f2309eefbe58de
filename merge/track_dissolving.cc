#include "merge/track_dissolving.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "convert/conversion.h"
#include "host/dos_text_checked.h"
#include "host/processors.h"
#include "libs/pool/ordered_pool.h"
#include "merge/slg_text.h"
#include "merge/song_rescale.h"
#include "merge/track_blocks.h"

namespace quon {

namespace {

// While a format 0 file is split at most 15 files are open: its text, 13 channel pieces and the
// overflow piece.
constexpr int kChannelPieceBudget = 13;
// How many lines go by between two chances for the Stop key.
constexpr int kLinesPerStep = 4096;
// The largest track number the compiler reads after "@MTrk" (nine digits): a track's number is
// only its place among the others, but linking and the pieces' names follow it.
constexpr int kMostTrackNumber = 999'999'999;

std::string channel_line(int channel) {
  return "1|1|000 @CH " + plain_number(channel);
}

// A piece being written: its file and the writer that gathers its lines.
struct Piece {
  DosTextFile file;
  DosLineWriter writer{file};
  bool open() const { return file.file != nullptr; }
};

// One file being dissolved.
struct Dissolving {
  AppState& state;
  UserTalk& talk;
  MergeEntry& entry;
  int position = 0;
  const SongRescale* rescale = nullptr;  // when the file's timebase is not the reference's
  int64_t measure_candidate = 0;
  int64_t latest_tick = 0;  // of a rescaled song: the latest merged tick its lines reach
  int& highest_track;
  std::string failure;  // the first write that failed
  int lines_since_step = 0;
  SongFactGatherer* facts = nullptr;  // when the options need the song's facts
  int64_t line_number = 0;  // of the last line read, where the text is read from its start

  bool next_line(DosLineReader& reader, std::string_view& raw) {
    if (!reader.next(raw)) return false;
    ++line_number;
    return true;
  }

  std::string piece_path(const std::string& name) const { return state.temp_dir + name; }

  bool create(const std::string& name, Piece& piece) {
    if (DosError status = dos_create_text(state.machine, piece_path(name), piece.file)) {
      failure =
          piece_path(name) + " : cannot be created (DOS error " + std::to_string(status) + ")";
      return false;
    }
    return true;
  }
  void finish(Piece& piece) {
    if (!piece.open()) return;
    std::string path = piece.file.host_path;
    std::string error = piece.writer.finish();
    if (!error.empty() && failure.empty()) failure = path + " : " + error;
  }
  void pace() {
    if (++lines_since_step >= kLinesPerStep) {
      lines_since_step = 0;
      talk.between_steps();
    }
  }
  // Writes a line of a track: a position line rescaled where it must be, its measure noted.
  void write_track_line(Piece& piece, std::string_view line, const LineShape& shape,
                        std::string& out) {
    if (!shape.is_position()) {
      piece.writer.put(line);
      if (facts != nullptr) facts->line(line);
      return;
    }
    int32_t measure = whole_number(shape.leading);
    std::string_view written = line;
    if (rescale != nullptr) {
      const SongRescale::RescaledLine rescaled = rescale->rescale_position_line(line, out);
      measure = rescaled.measure;
      latest_tick = std::max(latest_tick, rescaled.latest_tick);
      written = out;
    }
    piece.writer.put(written);
    if (facts != nullptr) facts->line(written);
    talk.show_measure(measure);
    measure_candidate = std::max<int64_t>(measure_candidate, measure);
  }
  void start_track(int track) {
    if (facts != nullptr) facts->start_track(track);
  }
  // Before the first line of the song's first track: the meter it starts in where its own does
  // not count at the reference timebase.
  void start_first_track(Piece& piece) {
    if (rescale == nullptr || !rescale->needs_default_meter()) return;
    piece.writer.put(kDefaultMeterLine);
    if (facts != nullptr) facts->line(kDefaultMeterLine);
  }

  // Starts the piece of a track: false when it cannot be created.
  bool open_track(int track, Piece& piece);
  // Copies the lines of a track block into its piece, up to the line that ends the block; false
  // when the text ended first.
  bool copy_track(DosLineReader& reader, int track, Piece& piece);
  bool split_by_tracks(DosTextFile& text);
  bool split_by_channels(DosTextFile& text);
};

bool Dissolving::open_track(int track, Piece& piece) {
  start_track(track);
  std::string name = piece_name(position, track);
  talk.dissolve_piece(name, track);
  talk.between_steps();
  if (!create(name, piece)) return false;
  entry.note_piece(track);
  if (track == 1) start_first_track(piece);
  return true;
}

bool Dissolving::copy_track(DosLineReader& reader, int track, Piece& piece) {
  std::string_view raw;
  std::string out;
  bool have_line;
  while ((have_line = next_line(reader, raw))) {
    pace();
    std::string_view line = without_leading_blanks(raw);
    if (track == 1 && contains_keyword(line, "@beat")) entry.beat_state = BeatState::kMarked;
    LineShape shape = shape_of(line, rescale != nullptr ? 3 : 2);
    if (ends_track_block(line, shape)) break;
    write_track_line(piece, line, shape, out);
  }
  return have_line;
}

bool Dissolving::split_by_tracks(DosTextFile& text) {
  DosLineReader reader(text);
  std::string_view raw;
  Piece piece;  // one track at a time; its buffer serves them all
  bool have_line = next_line(reader, raw);
  while (have_line) {
    std::string_view line = without_leading_blanks(raw);
    if (!opens_track_block(line)) {
      have_line = next_line(reader, raw);
      continue;
    }
    int track = track_header_number(line);
    if (track > kMostTrackNumber) {
      failure = merge_text_name(state, position) + " : line " + std::to_string(line_number) +
                ": @MTrk needs a track number from 1 to " + std::to_string(kMostTrackNumber);
      return false;
    }
    highest_track = std::max(highest_track, track);
    if (track < 1) {  // track 0 (or a number that is none) is not taken
      have_line = next_line(reader, raw);
      continue;
    }
    if (!open_track(track, piece)) return false;
    have_line = copy_track(reader, track, piece);
    finish(piece);
    if (!failure.empty()) return false;
    if (have_line) have_line = next_line(reader, raw);
  }
  return true;
}

bool Dissolving::split_by_channels(DosTextFile& text) {
  std::array<Piece, 17> slots;  // 1..16 channel pieces, 0 the overflow piece
  std::array<bool, 17> had_piece{};
  int channel_pieces = 0;
  auto close_all = [&] {
    for (Piece& piece : slots) finish(piece);
  };
  auto open_channel = [&](int channel) {
    if (!create(piece_name(position, channel), slots[channel])) return false;
    entry.note_piece(channel);
    had_piece[channel] = true;
    ++channel_pieces;
    slots[channel].writer.put(channel_line(channel));
    if (channel == 1) start_first_track(slots[channel]);
    return true;
  };

  DosLineReader reader(text);
  std::string_view raw;
  std::string out;
  bool overflow_used = false;
  bool in_track = false;
  while (reader.next(raw)) {
    std::string_view line = without_leading_blanks(raw);
    if (!in_track) {
      if (!starts_with_keyword(line, "@mtrk")) continue;
      in_track = true;
      start_track(track_header_number(line));
      talk.dissolve_piece(format0_label(position), 0);
      talk.between_steps();
      // A second track of the file goes on into the pieces that are open. Channel 1's piece
      // takes the lines of no channel (tempo, meters, names): it is linked even where the song
      // plays on no channel.
      if (!had_piece[1] && !open_channel(1)) break;
      highest_track = std::max(highest_track, 1);
      continue;
    }
    pace();
    int channel = 1;
    if (int marked = channel_mark(line); marked != 0) {
      channel = marked;
      highest_track = std::max(highest_track, marked);
      if (!overflow_used && !had_piece[marked]) {
        if (channel_pieces < kChannelPieceBudget) {
          if (!open_channel(marked)) break;
        } else {
          if (!create(overflow_piece_name(position), slots[0])) break;
          overflow_used = true;
        }
      }
    }
    if (channel == 1 && contains_keyword(line, "@beat")) entry.beat_state = BeatState::kMarked;
    Piece& target = had_piece[channel] ? slots[channel] : slots[0];
    LineShape shape = shape_of(line, rescale != nullptr ? 3 : 2);
    if (!shape.is_position() && starts_with_keyword(line, "@end")) {
      in_track = false;
    } else {
      write_track_line(target, line, shape, out);
    }
  }
  close_all();
  if (!failure.empty() || !overflow_used) return failure.empty();

  // The channels beyond the budget, from the overflow piece into pieces of their own.
  DosTextFile overflow;
  const std::string overflow_path = piece_path(overflow_piece_name(position));
  if (dos_open_text(state.machine, overflow_path, overflow) != kDosOk) {
    failure = overflow_path + " : cannot be read";
    return false;
  }
  DosLineReader overflow_reader(overflow);
  while (overflow_reader.next(raw)) {
    pace();
    int channel = channel_mark(raw);
    if (channel == 0) channel = 1;
    if (!had_piece[channel]) {
      // Reopened only when its piece was never made: nothing written before is replaced.
      if (!open_channel(channel)) break;
    } else if (!slots[channel].open()) {
      failure = overflow_path + " : a line of channel " + std::to_string(channel) +
                " has no piece to go to";
      break;
    }
    talk.dissolve_overflow_line(whole_number(leading_number(raw)));
    slots[channel].writer.put(raw);
  }
  dos_close(overflow);
  close_all();
  dos_delete_file(state.machine, overflow_path);
  return failure.empty();
}

}  // namespace

void discard_pieces(const AppState& state) {
  std::string pattern = state.temp_dir + std::string(kPiecePattern);
  dos_delete_matching(state.machine, pattern);
}

namespace {

// A talk that tells nothing: for files dissolved on threads of their own.
class SilentTalk : public UserTalk {
 public:
  int run_tool(const ToolRun&) override { return -1; }
  void between_steps() override {}
  void confirm_overwrite(std::string_view, std::string_view, OverwriteAnswer& answer) override {
    answer = OverwriteAnswer::kSkipAll;
  }
};

// The processors left over for copying track blocks, shared by the files dissolved side by side:
// a file's threads are taken from it and given back when the file is done.
class ThreadBudget {
 public:
  ThreadBudget(const BlockSplitLimits& limits, int spare) : limits_(limits), spare_(spare) {}
  const BlockSplitLimits& limits() const { return limits_; }
  // Up to `wanted` threads, as many as are spare.
  int claim(int wanted) {
    int spare = spare_.load();
    while (spare > 0) {
      const int taken = std::min(spare, wanted);
      if (spare_.compare_exchange_weak(spare, spare - taken)) return taken;
    }
    return 0;
  }
  void give_back(int count) { spare_ += count; }

 private:
  const BlockSplitLimits limits_;
  std::atomic<int> spare_;  // claimed and given back by any of the files' threads
};

// How the tracks of a file were dissolved side by side.
enum class BlockSplit {
  kDone,
  kFailed,  // the file's work has the failure
  kInTurn,  // not taken up: the tracks are to be dissolved one after another
};

// The size of an open text in bytes; 0 when it is not known.
int64_t text_size(const DosTextFile& text) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(text.host_path, error);
  return error ? 0 : static_cast<int64_t>(size);
}

// What copying one track block came to.
struct BlockCopied {
  std::string failure;  // empty when its piece was written
  bool piece_made = false;
  bool beat_marked = false;
  int64_t measure = 0;      // the largest measure met
  int64_t latest_tick = 0;  // of a rescaled song
};

// Copies one track block through a reader of its own from the block's offset: the lines are
// those that reading the text from its start gives.
BlockCopied copy_block(const Dissolving& file, const std::string& text_name,
                       const TrackBlock& block) {
  BlockCopied result;
  DosTextFile text;
  if (dos_open_text(file.state.machine, text_name, text) != kDosOk ||
      fseeko(text.file, block.first_line, SEEK_SET) != 0) {
    dos_close(text);
    result.failure = text_name + " : cannot be read.";
    return result;
  }
  DosLineReader reader(text);
  SilentTalk silent;
  MergeEntry learnt;
  int highest = 0;
  Dissolving work{file.state, silent, learnt, file.position, file.rescale, 0, 0, highest, {}, 0};
  Piece piece;
  if (work.open_track(block.track, piece)) {
    work.copy_track(reader, block.track, piece);
    work.finish(piece);
  }
  dos_close(text);
  result.failure = work.failure;
  result.piece_made = learnt.has_piece(block.track);
  result.beat_marked = learnt.beat_state == BeatState::kMarked;
  result.measure = work.measure_candidate;
  result.latest_tick = work.latest_tick;
  return result;
}

// Dissolves a file by its tracks with its blocks copied side by side, what is learnt taken in
// the file's order of blocks as dissolving them in turn would learn it. A track that comes twice
// is left to dissolving in turn: its second block replaces the first's piece.
BlockSplit split_tracks_side_by_side(Dissolving& work, DosTextFile& text,
                                     const std::string& text_name, ThreadBudget& budget) {
  const int claimed = budget.claim(budget.limits().most - 1);
  if (claimed == 0) return BlockSplit::kInTurn;
  std::vector<TrackBlock> headers;
  bool taken_up = find_track_blocks(text, headers);
  std::vector<TrackBlock> blocks;
  for (const TrackBlock& header : headers) {
    if (header.track >= 1) blocks.push_back(header);
    // Refused by dissolving in turn, which tells the line.
    if (header.track > kMostTrackNumber) taken_up = false;
  }
  std::vector<int> tracks;
  for (const TrackBlock& block : blocks) tracks.push_back(block.track);
  std::sort(tracks.begin(), tracks.end());
  if (std::adjacent_find(tracks.begin(), tracks.end()) != tracks.end()) taken_up = false;
  if (!taken_up) {
    budget.give_back(claimed);
    std::clearerr(text.file);
    return std::fseek(text.file, 0, SEEK_SET) == 0 ? BlockSplit::kInTurn : BlockSplit::kFailed;
  }

  // The blocks on the pool, this thread among those that copy them; the first failure in the
  // file's order of blocks stops the rest.
  const int threads = std::clamp(static_cast<int>(blocks.size()) - 1, 0, claimed);
  budget.give_back(claimed - threads);
  BlockSplit split = BlockSplit::kDone;
  {
    pool::OrderedPool<BlockCopied> copies(threads);
    for (const TrackBlock& block : blocks) {
      copies.add([&work, &text_name, &block] { return copy_block(work, text_name, block); });
    }
    for (const TrackBlock& header : headers) {
      work.highest_track = std::max(work.highest_track, header.track);
      if (header.track < 1) continue;
      const BlockCopied result = copies.take().value();
      if (result.piece_made) work.entry.note_piece(header.track);
      if (result.beat_marked) work.entry.beat_state = BeatState::kMarked;
      work.measure_candidate = std::max(work.measure_candidate, result.measure);
      work.latest_tick = std::max(work.latest_tick, result.latest_tick);
      if (!result.failure.empty()) {
        work.failure = result.failure;
        split = BlockSplit::kFailed;
        break;
      }
    }
  }
  budget.give_back(threads);
  return split;
}

// The meters of a text that is to be rescaled, from its first track, before any line is written:
// a line is placed by all the meters of the song. The text is read from its start and left there.
bool learn_first_track(DosTextFile& text, SongRescale& rescale) {
  DosLineReader reader(text);
  std::string_view raw;
  bool in_first_track = false;
  while (reader.next(raw)) {
    std::string_view line = without_leading_blanks(raw);
    if (!in_first_track) {
      in_first_track = opens_track_block(line) && track_header_number(line) == 1;
    } else if (ends_track_block(line, shape_of(line, 2))) {
      break;
    } else {
      rescale.learn_first_track_line(line);
    }
  }
  std::clearerr(text.file);
  return std::fseek(text.file, 0, SEEK_SET) == 0;
}

// An entry before its file is dissolved: nothing learnt of it yet.
void start_entry(MergeEntry& entry) {
  entry.last_measure = 0;
  entry.beat_state = BeatState::kNone;
  entry.pieces.clear();
}

// What dissolving one file came to.
struct FileDissolved {
  std::string failure;  // empty when it was dissolved
  int highest_track = 0;
};

UserTalk::MergePanel file_panel(const AppState& state, const MergeCheck& check,
                                const MergeEntry& entry, const std::string& directory,
                                const std::string& name) {
  UserTalk::MergePanel panel;
  panel.directory = directory;
  panel.file_name = name;
  panel.work_prefix = state.temp_dir;
  panel.format_type = entry.format_type;
  panel.timebase = entry.timebase;
  panel.reference_format_type = check.reference.format_type;
  panel.reference_timebase = check.reference.timebase;
  return panel;
}

// Dissolves the recorded file at `position` into its pieces; its SLG text stays.
FileDissolved dissolve_file(AppState& state, UserTalk& talk, const MergeCheck& check,
                            MergeEntry& entry, int position, const MergeOptions& options,
                            ThreadBudget& budget) {
  FileDissolved result;
  const std::string name = merge_text_name(state, position);
  DosTextFile text;
  if (dos_open_text(state.machine, name, text) != kDosOk) {
    result.failure = name + " : cannot be read.";
    return result;
  }
  Dissolving work{state, talk, entry, position, nullptr, 0, 0, result.highest_track, {}, 0};
  std::optional<SongRescale> rescale;
  if (entry.timebase != check.reference.timebase) {
    rescale.emplace(entry.timebase, check.reference.timebase);
    if (!learn_first_track(text, *rescale)) {
      dos_close(text);
      result.failure = name + " : cannot be read.";
      return result;
    }
    work.rescale = &*rescale;
  }
  std::optional<SongFactGatherer> facts;
  if (options.needs_song_facts()) {
    facts.emplace(entry.learn_facts(), check.reference.timebase);
    work.facts = &*facts;
  }
  // In a merged file of one track, a format 0 file has nothing to be split for.
  const bool by_tracks = entry.format_type == 1 || entry.format_type == 2 ||
                         (entry.format_type == 0 && options.layout == MergedLayout::kOneTrack);
  // Side by side only where nothing is told within a file and no facts are gathered in the order
  // of the lines.
  BlockSplit split = BlockSplit::kInTurn;
  if ((entry.format_type == 1 || entry.format_type == 2) && options.dissolving_threads > 1 &&
      !facts && text_size(text) >= budget.limits().from_bytes) {
    split = split_tracks_side_by_side(work, text, name, budget);
  }
  bool done = true;
  if (split != BlockSplit::kInTurn) {
    done = split == BlockSplit::kDone;
  } else if (by_tracks) {
    done = work.split_by_tracks(text);
  } else if (entry.format_type == 0) {
    done = work.split_by_channels(text);
  }
  if (facts) facts->finish();
  dos_close(text);
  if (!done || !work.failure.empty()) {
    result.failure = work.failure.empty() ? name + " : cannot be dissolved." : work.failure;
    return result;
  }
  // Where the song's lines were placed anew in the merged bars, it ends in the measure of its
  // end there, whatever the measures its lines are written in.
  entry.last_measure = rescale && rescale->bars_differ()
                           ? rescale->last_measure_ending_at(work.latest_tick)
                           : work.measure_candidate;
  return result;
}

}  // namespace

Outcome dissolve_tracks(AppState& state, UserTalk& talk, MergeCheck& check,
                        const MergeOptions& options) {
  return dissolve_tracks(state, talk, check, options, BlockSplitLimits{});
}

Outcome dissolve_tracks(AppState& state, UserTalk& talk, MergeCheck& check,
                        const MergeOptions& options, const BlockSplitLimits& split_limits) {
  if (state.merged_name.empty()) {
    state.aborted = true;
    return Outcome::Done();
  }
  talk.dissolve_start();
  discard_pieces(state);
  check.highest_track = 0;
  const std::string directory = conversion_directory(state);
  const int count = static_cast<int>(check.entries.size()) - 1;
  const int threads = std::min(options.dissolving_threads, count);
  // The processors the threads for files leave are there for the blocks of large ones.
  const int processors =
      split_limits.processors > 0 ? split_limits.processors : usable_processors();
  ThreadBudget budget(split_limits, processors - std::max(threads, 1));
  // Files side by side: each whole on one thread, what each came to taken in their order. The
  // entries are the tasks' own until taken.
  std::atomic<int> begun = 0;  // files begun, counted by the threads
  std::optional<pool::OrderedPool<FileDissolved>> ahead;
  if (threads > 1) {
    ahead.emplace(threads);
    for (int position = 1; position <= count; ++position) {
      ahead->add([&state, &check, &options, &budget, &begun, count, position] {
        MergeEntry& entry = check.entries[static_cast<size_t>(position)];
        start_entry(entry);
        ++begun;
        FileDissolved result;
        SilentTalk silent;
        if (entry.recorded()) {
          result = dissolve_file(state, silent, check, entry, position, options, budget);
        }
        // With no file left to begin, this thread's processor goes to the blocks of the others.
        if (begun == count) budget.give_back(1);
        return result;
      });
    }
  }
  for (int position = 1; position <= count; ++position) {
    MergeEntry& entry = check.entries[position];
    if (!ahead) start_entry(entry);
    const std::string name = merge_text_name(state, position);
    if (entry.recorded()) {
      talk.between_steps();
      talk.dissolve_file(file_panel(state, check, entry, directory, name));
      const FileDissolved dissolved =
          ahead ? ahead->take().value()
                : dissolve_file(state, talk, check, entry, position, options, budget);
      check.highest_track = std::max(check.highest_track, dissolved.highest_track);
      if (!dissolved.failure.empty()) return Outcome::Failed(dissolved.failure);
    }
    if (input_at(state, position).text_made && dos_file_exists(state.machine, name)) {
      dos_delete_file(state.machine, name);
    }
  }
  return Outcome::Done();
}

}  // namespace quon
