/*
 * Gives the demo song, a SongSpec with its default values.
 */
#include "demo_song.h"

namespace rcp_testing {

SongSpec demo_song() {
  SongSpec song;
  return song;
}

}  // namespace rcp_testing
