/*
 * Collects the encoded chunks of a song's tracks, then puts the header and the conductor track
 * before them. finish() comes after the last add_track(), as the header holds the number of
 * tracks.
 */
#include "libs/converter/smf_assembly.h"

#include "libs/slg/smf_writer.h"

namespace converter {

bool SmfAssembly::add_track(const slg::Track& track, const std::string& failure, Report& report) {
  size_t bad = 0;
  chunk_.clear();
  // Encoded apart first, so a track that fails adds nothing to chunks_.
  if (!slg::append_track_chunk(track, &chunk_, &bad)) return report.fail(failure);
  chunks_.append(chunk_.begin(), chunk_.end());
  ++added_;
  return true;
}

bool SmfAssembly::finish(const slg::Track& conductor, int timebase, const std::string& failure,
                         std::string& smf, Report& report) {
  std::vector<uint8_t> head;
  slg::append_header_chunk(1, added_ + 1, timebase, &head);
  size_t bad = 0;
  if (!slg::append_track_chunk(conductor, &head, &bad)) return report.fail(failure);
  if (added_ + 1 > 0xFFFF) return report.fail("it has more tracks than a MIDI file can hold");
  chunks_.insert(chunks_.begin(), head.begin(), head.end());
  // Hands the bytes over without a copy; the clear() then drops what smf held before.
  smf.swap(chunks_);
  chunks_.clear();
  return true;
}

}  // namespace converter
