/*
 * Decides by the bytes whether a file is an SMF and, if so, reads its song map, noting a stop or a
 * trouble.
 */
#include "tools/quon-view/viewed_file.h"

#include "libs/output/messages.h"
#include "libs/slg/convert.h"

namespace quon {

void map_viewed_file(ViewedFile& file, const StopAsked& stop) {
  file.smf = slg::looks_like_smf(file.bytes.view());
  if (!file.smf) return;
  Reading reading = Reading::kDone;
  Outcome mapped = read_song_map(file.bytes.view(), file.song, stop, reading);
  file.left = reading == Reading::kStopped;
  // Asked after the reading but before its outcome, so a change outranks any error the reader met.
  if (file.bytes.changed()) {
    file.trouble = tool_output::about_file(file.path, kChangedWhileRead);
  } else if (!mapped.ok() && !file.left)
    file.trouble =
        tool_output::about_file(file.path, "is an SMF that cannot be read: " + mapped.message());
}

}  // namespace quon
