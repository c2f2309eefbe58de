// A file as quon-view holds it: its bytes, and for an SMF the map of its picture.
#pragma once

#include <string>

#include "base/outcome.h"
#include "tools/quon-view/song_map.h"

namespace quon {

struct ViewedFile {
  std::string path;
  std::string name;     // as the screen shows it, in Shift-JIS
  std::string bytes;    // the whole file
  bool smf = false;     // it begins as an SMF does
  SongMap song;         // read when it is an SMF the reader takes
  std::string trouble;  // why it cannot be shown: it cannot be read, or the SMF is refused
};

// Reads a file; an unreadable file or a refused SMF is kept with its trouble, to be shown.
ViewedFile read_viewed_file(const std::string& path);

// Of a file whose path and bytes are in place: whether it is an SMF, and its map or its trouble.
void map_viewed_file(ViewedFile& file);

}  // namespace quon
