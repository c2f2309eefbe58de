#include "merge/track_blocks.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace quon {

namespace {

// Reads this much at a time; a line longer than that grows the buffer.
constexpr size_t kScanBlock = size_t{1} << 20;

// The headers and ends of blocks, read off the lines that start (after blanks) with "@".
struct BlockFinder {
  std::vector<TrackBlock>& blocks;
  bool in_block = false;

  // `line` without its leading blanks and line end; `after`: the offset of the next line.
  void line(std::string_view line, int64_t after) {
    if (!in_block) {
      if (!opens_track_block(line)) return;
      const int track = track_header_number(line);
      blocks.push_back({track, after});
      in_block = track >= 1;
    } else if (ends_track_block(line, shape_of(line, 2))) {
      in_block = false;
    }
  }
};

}  // namespace

bool find_track_blocks(DosTextFile& text, std::vector<TrackBlock>& blocks) {
  blocks.clear();
  if (text.file == nullptr) return false;
  BlockFinder finder{blocks};
  size_t capacity = kScanBlock;
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  int64_t base = 0;  // the offset of buffer[0], always the start of a line
  size_t size = 0;
  size_t from = 0;  // the bytes before it are looked at
  for (bool at_end = false; !at_end;) {
    if (size == capacity) {  // one line fills it all
      auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(larger.get(), buffer.get(), size);
      buffer = std::move(larger);
      capacity *= 2;
    }
    const size_t wanted = capacity - size;
    const size_t got = fread_unlocked(buffer.get() + size, 1, wanted, text.file);
    size += got;
    at_end = got < wanted;
    const char* bytes = buffer.get();
    // Only a line whose first byte after its blanks is "@" can matter, and "@" is rare in the
    // lines of a track: each is found, and taken when blanks alone stand before it on its line.
    while (from < size) {
      const void* found = std::memchr(bytes + from, '@', size - from);
      const size_t at =
          found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - bytes) : size;
      // A line holding only Ctrl-Z before it ends the text, as every reader of the lines ends it.
      if (const void* mark = std::memchr(bytes + from, '\x1A', at - from); mark != nullptr) {
        const size_t mark_at = static_cast<size_t>(static_cast<const char*>(mark) - bytes);
        from = mark_at + 1;
        if (mark_at > 0 && bytes[mark_at - 1] != '\n') continue;
        const size_t after = from < size && bytes[from] == '\r' ? from + 1 : from;
        if (after == size && !at_end) {  // what follows it is still to be read
          from = mark_at;
          break;
        }
        if (after == size || bytes[after] == '\n') return std::ferror(text.file) == 0;
        continue;
      }
      if (found == nullptr) {
        from = size;
        break;
      }
      size_t start = at;
      while (start > 0 && bytes[start - 1] == ' ') --start;
      if (start > 0 && bytes[start - 1] != '\n') {
        from = at + 1;
        continue;
      }
      const void* line_end = std::memchr(bytes + at, '\n', size - at);
      if (line_end == nullptr && !at_end) {  // the rest of the line is still to be read
        from = start;
        break;
      }
      size_t end = line_end != nullptr
                       ? static_cast<size_t>(static_cast<const char*>(line_end) - bytes)
                       : size;
      from = line_end != nullptr ? end + 1 : size;
      if (end > at && bytes[end - 1] == '\r') --end;
      finder.line(std::string_view(bytes + at, end - at), base + static_cast<int64_t>(from));
    }
    if (at_end) break;
    // The last line that has not ended moves to the front.
    size_t keep = 0;
    for (size_t i = size; i > 0; --i) {
      if (bytes[i - 1] == '\n') {
        keep = i;
        break;
      }
    }
    if (keep > 0) {
      std::memmove(buffer.get(), bytes + keep, size - keep);
      size -= keep;
      from = from > keep ? from - keep : 0;
      base += static_cast<int64_t>(keep);
    }
  }
  return std::ferror(text.file) == 0;
}

}  // namespace quon
