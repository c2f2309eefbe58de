// The merge of SMFs in memory, for where the shipped slgc is both the compiler and the merger.
// Each SMF is read into the tracks slgc's library builds, the songs are placed by the merge's own
// placement (merge/song_placement.h: the same decisions as the merge of texts), and the merged
// SMF is written once: the bytes that compiling the merged text would give, without the text and
// without a file for each piece. Every line the text would hold is taken as a number, where the
// text would have it: its position as the text's writer counts it, its ticks rescaled as
// dissolving rescales them (by the one rule of merge/song_rescale.h), its measures raised as
// linking raises them, and the tick the compiler finds for it in the merged bars.
//
// What it does not take on the same way it leaves to the merge of texts, which then tells what
// has to be told: an input that is not an SMF slgc reads, a song the merger would refuse, a
// track whose lines the compiler would have to put in time order itself.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/slg/byte_stream.h"
#include "merge/merge_entry.h"
#include "merge/merge_options.h"

namespace quon {

// One input: the SMF at `path`, or the bytes `smf` where the caller holds it in memory, told by
// `shown_name` (the title of its marker where it has no name of its own); the caller keeps them.
struct MemorySong {
  std::string_view path;
  std::string_view shown_name;
  std::string_view smf = {};  // empty: read from `path`
};

enum class MemoryMergeEnd {
  kWritten,      // the merged SMF went to the sink
  kDeclined,     // left to the merge of texts; what went to the sink is to be thrown away
  kWriteFailed,  // the sink could not be written
};

struct MemoryMergeResult {
  MemoryMergeEnd end = MemoryMergeEnd::kDeclined;
  // What slgc's SMF reader warned of (as its compile would print them), by the input's index,
  // in their order; inputs without a warning have none here.
  std::vector<std::pair<size_t, std::vector<std::string>>> warnings;
  MergeCheck check;  // the entries as placed
  // The merged file's length in bars, as slgc counts it when it writes its text (smf_length.h).
  int64_t bars = 0;
};

// The songs as the merge asks for them, one at a time: a run of thousands of files holds no list
// of them beside the caller's own.
class MemorySongs {
 public:
  virtual ~MemorySongs() = default;
  virtual size_t count() const = 0;
  // Song `index` (from 0), its path made in `path`: the path's view holds while `path` does.
  virtual MemorySong song(size_t index, std::string& path) const = 0;
};

// Merges the songs, as many as there are, one after another (or one song alone, as the merger
// compiles a single text), by `options`; the plan (stop_after_linking, describe_songs) is not
// taken here.
MemoryMergeResult merge_in_memory(const MemorySongs& songs, const MergeOptions& options,
                                  slg::ByteSink& out);
MemoryMergeResult merge_in_memory(const std::vector<MemorySong>& songs, const MergeOptions& options,
                                  slg::ByteSink& out);

}  // namespace quon
