// What the merge knows about each input while it runs, and the names of its files.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "merge/song_facts.h"
#include "merge/song_placement.h"

namespace quon {

// Whether a file's track 1 (format 0: its channel 1) carries a time signature.
enum class BeatState {
  kNone,      // none was met while dissolving
  kMarked,    // a line of it holds "@beat"
  kInserted,  // none was met, and linking has inserted one (its measures are re-timed)
};

// One per input position. A file whose timebase is above 0 was recorded by the check and takes
// part in dissolving and linking.
// A set of track (or channel) numbers from 0: the first 64 in place, so that thousands of songs
// of a few tracks each hold nothing more; then bits up to the most tracks an SMF holds, and the
// few numbers beyond one by one, so that a text's "@MTrk 999999999" costs no more than its piece.
class PieceSet {
 public:
  bool has(int track) const {
    if (track < 0) return false;
    if (track < 64) return (low_ >> track & 1) != 0;
    if (rest_ == nullptr) return false;
    if (track < kBitsUpTo) {
      const size_t at = static_cast<size_t>(track - 64);
      return at < rest_->bits.size() && rest_->bits[at];
    }
    return std::binary_search(rest_->far.begin(), rest_->far.end(), track);
  }
  void note(int track) {
    if (track < 0) return;
    if (track < 64) {
      low_ |= uint64_t{1} << track;
      return;
    }
    if (rest_ == nullptr) rest_ = std::make_unique<Rest>();
    if (track < kBitsUpTo) {
      const size_t at = static_cast<size_t>(track - 64);
      if (at >= rest_->bits.size()) rest_->bits.resize(at + 1);
      rest_->bits[at] = true;
      return;
    }
    std::vector<int>& far = rest_->far;
    const auto at = std::lower_bound(far.begin(), far.end(), track);
    if (at == far.end() || *at != track) far.insert(at, track);
  }
  // The smallest number in the set above `track`; 0 when there is none.
  int next_after(int track) const {
    int from = std::max(track + 1, 0);
    if (from < 64) {
      const uint64_t above = low_ >> from << from;
      if (above != 0) return std::countr_zero(above);
      from = 64;
    }
    if (rest_ == nullptr) return 0;
    for (size_t at = static_cast<size_t>(from - 64); at < rest_->bits.size(); ++at) {
      if (rest_->bits[at]) return static_cast<int>(at) + 64;
    }
    const auto far = std::upper_bound(rest_->far.begin(), rest_->far.end(), track);
    return far != rest_->far.end() ? *far : 0;
  }
  bool empty() const { return low_ == 0 && rest_ == nullptr; }
  bool operator==(const PieceSet& other) const {
    if (low_ != other.low_ || (rest_ == nullptr) != (other.rest_ == nullptr)) return false;
    return rest_ == nullptr || (rest_->bits == other.rest_->bits && rest_->far == other.rest_->far);
  }
  void clear() {
    low_ = 0;
    rest_.reset();
  }

 private:
  static constexpr int kBitsUpTo = 65536;
  struct Rest {
    std::vector<bool> bits;  // 64 to kBitsUpTo - 1
    std::vector<int> far;    // beyond, in increasing order
  };
  uint64_t low_ = 0;
  std::unique_ptr<Rest> rest_;
};

struct MergeEntry {
  int format_type = 0;
  int timebase = 0;
  int64_t last_measure = 0;  // the largest measure met while dissolving
  BeatState beat_state = BeatState::kNone;
  // By track (or channel): dissolving wrote a piece of it into the work directory, so linking
  // knows the pieces without looking for them.
  PieceSet pieces;
  SongPlacement placement;  // where the song starts and what the next song's start asks of it
  // Learnt while dissolving, when the options need them; without them an entry has none (no
  // notes, meters, channels or title) and costs no more than its fixed fields, for runs of
  // thousands of files.
  std::unique_ptr<SongFacts> learnt_facts;
  const SongFacts& facts() const;
  SongFacts& learn_facts();
  bool recorded() const { return timebase > 0; }
  bool has_piece(int track) const { return pieces.has(track); }
  void note_piece(int track) { pieces.note(track); }
};

// The format and timebase of the merged file: the largest over the recorded files, the format
// never below 1.
struct MergeReference {
  int format_type = 1;
  int timebase = 0;
};

// What the check hands on to the merge.
struct MergeCheck {
  std::vector<MergeEntry> entries;  // 1..N, one per input in order; slot 0 unused
  MergeReference reference;
  int found_count = 0;    // inputs whose SLG text exists
  int last_found = 0;     // the position of the last of them
  int highest_track = 0;  // set by dissolving: the largest track or channel met
};

// The input at a position (1-based).
inline const EngineInput& input_at(const AppState& state, int position) {
  return state.inputs[static_cast<size_t>(position - 1)];
}
// The SLG text of a position: base name + "." + the SLG extension.
std::string merge_text_name(const AppState& state, int position);
// The arrange-form text: merged_name + "." + the SLG extension.
std::string arrange_form_name(const AppState& state);

}  // namespace quon
