// The lines the merge writes into the first track where a song begins, before the song's own
// lines there: the clean seam after the song before (sounding notes released, then every channel
// the songs so far used reset), the meter that starts the song's bars inside the last bar of a
// song that ended exactly, and the song's marker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "merge/merge_entry.h"
#include "merge/merge_options.h"

namespace quon {

// Whether the options write any such line.
bool writes_song_start_lines(const MergeOptions& options);

struct SongStart {
  const MergeEntry* song = nullptr;      // the song that begins
  const MergeEntry* previous = nullptr;  // the song before it, or none for the first
  uint32_t channels_so_far = 0;          // bit c: a song before it (any) used channel c
  int64_t offset = 0;                    // the measures before its first bar
  std::string_view file_name;            // its name, the marker's title when it has none
};

// The lines, in the order written, positions in the merged file's measures.
std::vector<std::string> song_start_lines(const SongStart& start, const MergeOptions& options);

// The title of a song, as its marker carries it: the bytes of its first track's name, else its
// file name without the directories.
std::string song_title(const SongFacts& facts, std::string_view file_name);

}  // namespace quon
