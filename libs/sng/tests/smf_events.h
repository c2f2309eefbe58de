// An SMF's events as the tests read them, a line each in the words of the song: "192 on 60 100",
// "240 off 60", "0 program 73", "0 control 7 100", "0 bend 8192", "0 tempo 500000",
// "0 meter 3/4", "0 name Melody", "0 sysex F0 7E 7F 09 01 F7", "432 end". Channels go in front
// where they are not the track's first ("2: on 60 100").
#pragma once

#include <string>
#include <vector>

namespace sng_testing {

struct SmfEvents {
  std::string header;  // "format 1, 5 tracks, 48 ticks"
  std::vector<std::vector<std::string>> tracks;
};

// False with `error` when the SMF does not read.
bool read_events(const std::string& smf, SmfEvents& events, std::string& error);

// The lines of one track without its channel events' channel, for a track of one channel.
std::vector<std::string> track_lines(const SmfEvents& events, size_t track);

}  // namespace sng_testing
