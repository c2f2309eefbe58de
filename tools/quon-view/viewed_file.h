// A file as quon-view holds it: for an SMF its bytes and the map of its picture, for a song of a
// converted kind the same of the SMF its conversion made in memory, for any other file its text.
#pragma once

#include <string>
#include <vector>

#include "base/outcome.h"
#include "tools/quon-view/converted_kinds.h"
#include "tools/quon-view/file_bytes.h"
#include "tools/quon-view/song_map.h"
#include "tools/quon-view/stop_keys.h"
#include "tools/quon-view/text_pages.h"

namespace quon {

struct ViewedFile {
  std::string path;
  std::string name;  // as the screen shows it, in Shift-JIS
  FileBytes bytes;   // an SMF's bytes (mapped when large), or a small text's
  const ConvertedKind* converted = nullptr;  // the kind a song was converted from into `bytes`
  std::vector<std::string> warnings;         // what its conversion changed or left out
  bool smf = false;                          // it begins as an SMF does
  SongMap song;                              // read when it is an SMF the reader takes
  TextPages text;                            // any other file's text, once it is read
  bool text_read = false;                    // `text` holds it (else it is made from `bytes`)
  std::string trouble;  // why it cannot be shown: it cannot be read, or the SMF is refused
  bool left = false;    // the user left it while it was being read
};

// Of a file whose path and bytes are in place: whether it is an SMF, and its map or its trouble.
void map_viewed_file(ViewedFile& file, const StopAsked& stop = {});

}  // namespace quon
