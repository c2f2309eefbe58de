/*
 * Track chunks are encoded one after another as tracks are added, and only finish() puts the
 * header and the conductor's chunk in front of them, because the header needs the final count: the
 * tracks added and one for the conductor.
 */
#include "smf_assembly.h"

#include "tools/slgc/lib/smf_writer.h"

namespace converter {

bool SmfAssembly::add_track(const slg::Track& track, const std::string& failure, Report& report) {
  size_t bad = 0;
  if (!slg::append_track_chunk(track, &chunks_, &bad)) return report.fail(failure);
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
  // The caller's string is first touched here, so a failure above leaves it as it was.
  smf.clear();
  smf.reserve(head.size() + chunks_.size());
  smf.append(head.begin(), head.end());
  smf.append(chunks_.begin(), chunks_.end());
  return true;
}

}  // namespace converter
