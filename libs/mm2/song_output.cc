/*
 * Passes a song's tracks into one SMF as they come, through the fade where one is set. add_track
 * and finish look at fade_ alone, so set_endless_end must run before the first add_track: a track
 * added earlier would go in without its fade.
 */
#include "libs/mm2/song_output.h"

namespace mm2 {

void SongOutput::set_endless_end(int64_t end, const std::vector<int64_t>& bar_starts) {
  // Zero or fewer bars means that no fade was asked: fade_ stays empty and nothing is reported.
  if (options_.fade_bars <= 0) return;
  if (end < 0) {
    report_.warn("it has no repeat without end, so --fade changes nothing");
    return;
  }
  fade_ = converter::fade_over_bars(bar_starts, end, options_.fade_bars, timebase_);
}

std::optional<int64_t> SongOutput::fade_end() const {
  if (!fade_) return std::nullopt;
  return fade_->end;
}

bool SongOutput::add_track(const slg::Track& track, const std::string& what) {
  const std::string failure = what + " holds events too far apart for a MIDI file";
  if (!fade_) return assembly_.add_track(track, failure, report_);
  return assembly_.add_track(converter::faded_track(track, *fade_), failure, report_);
}

bool SongOutput::finish(const slg::Track& conductor, std::string& smf) {
  const std::string failure = "its conductor track holds events too far apart for a MIDI file";
  if (!fade_) return assembly_.finish(conductor, timebase_, failure, smf, report_);
  return assembly_.finish(converter::faded_track(conductor, *fade_), timebase_, failure, smf,
                          report_);
}

}  // namespace mm2
