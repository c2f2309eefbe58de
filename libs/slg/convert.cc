/*
 * Converts between SMF and SLG text by joining a reader to a writer, and tells from a file's first
 * bytes what it is. The public conversions wrap the unguarded ones, turning an exhausted memory
 * into a reported error. On one thread both go header first, then tracks in order, then the
 * writer's finish(), stopping at the first failure. The reader's message is passed on for its
 * faults; a failed write here becomes "write error" with output_failed set.
 */
#include "libs/slg/convert.h"

#include <new>
#include <optional>

#include "libs/pool/ordered_pool.h"
#include "libs/slg/blocks_side_by_side.h"
#include "libs/slg/slg_reader.h"
#include "libs/slg/slg_writer.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/smf_writer.h"

namespace slg {
namespace {

bool smf_to_slg_unguarded(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding,
                          int threads) {
  SmfReader reader(in);
  SmfHeader header;
  if (!reader.read_header(&header)) {
    report->error = reader.error();
    return false;
  }
  SlgWriter writer(out, header, encoding, threads);
  bool ok = writer.write_header();
  Track track;
  if (header.track_count > 0 && !reader.read_track(&track)) {
    report->error = reader.error();
    return false;
  }
  // On threads the next track is read on the pool's one thread while this one is written (the
  // pool, declared after it, is done with it first).
  Track next;
  std::optional<pool::OrderedPool<bool>> reading;
  if (threads > 1) reading.emplace(1);
  for (int i = 0; ok && i < header.track_count; ++i) {
    // Both steps come before the read is queued: from add() until take() the pool's thread is
    // using `next` and `reader`, so nothing here may touch them.
    next = Track();
    writer.take_spare(&next);
    const bool more = i + 1 < header.track_count;
    if (more && reading) reading->add([&] { return reader.read_track(&next); });
    ok = writer.write_track(std::move(track));
    // take() waits even after a failed write, so the queued read is over before `next` is moved
    // from. With 3 tracks, reads are started at i = 0 and 1; at i = 2 nothing is left and `read`
    // is simply true.
    const bool read = !more || (reading ? reading->take().value() : ok && reader.read_track(&next));
    // A failed write wins over a failed read, because without threads that read would not have
    // been tried; the error is the same either way.
    if (ok && !read) {
      report->error = reader.error();
      return false;
    }
    track = std::move(next);
  }
  if (ok) {
    reader.finish();
    ok = writer.finish();
  }
  // Fetched after reader.finish(), so that any warnings it adds are included.
  report->warnings = reader.warnings();
  if (!ok) {
    report->error = "write error";
    report->output_failed = true;
  }
  return ok;
}

bool slg_to_smf_unguarded(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding,
                          int threads) {
  if (threads > 1) return slg_to_smf_side_by_side(in, out, report, encoding, threads);
  SlgReader reader(in, encoding);
  SmfHeader header;
  if (!reader.read_header(&header)) {
    report->error = reader.error();
    return false;
  }
  // Each track is written as its block is read.
  SmfWriter writer(out);
  bool written = writer.write_header(header.format, header.timebase);
  int count = 0;
  while (written && reader.read_track(writer)) ++count;
  // read_track() returns false both at the end of the text and on a fault; only error() tells them
  // apart.
  if (written && !reader.error().empty()) {
    report->error = reader.error();
    report->output_failed = reader.output_failed();
    return false;
  }
  // The count is known only once the text has been read, so finish() gets it rather than
  // write_header().
  if (!written || !writer.finish(count)) {
    report->error = "write error";
    report->output_failed = true;
    return false;
  }
  return true;
}

}  // namespace

bool looks_like_smf(std::string_view first_bytes) {
  // substr() shortens its length to what is there, so fewer than four bytes compare unequal.
  return first_bytes.substr(0, 4) == "MThd";
}

std::string why_not_an_smf(std::string_view first_bytes) {
  if (looks_like_smf(first_bytes)) return {};
  if (first_bytes.empty()) return "it is empty";
  // The size test must come first: for the 6 bytes "RIFFab", substr(8, 4) would throw
  // std::out_of_range.
  if (first_bytes.size() >= 12 && first_bytes.substr(0, 4) == "RIFF" &&
      first_bytes.substr(8, 4) == "RMID") {
    return "it is a RIFF MIDI file (RMID), which holds its SMF in a chunk of its own";
  }
  // SLG text starts with its title ("%MIDIFILE") or its header, after blank lines if any.
  const size_t start = first_bytes.find_first_not_of(" \t\r\n");
  // Text of blanks alone becomes empty and matches none of the prefixes; substr(npos) would throw.
  const std::string_view text = start == std::string_view::npos ? "" : first_bytes.substr(start);
  if (text.starts_with("%") || text.starts_with("@MThd") || text.starts_with("@MTHD")) {
    return "it is SLG text";
  }
  return "it does not begin with \"MThd\"";
}

bool smf_to_slg(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding, int threads) {
  try {
    return smf_to_slg_unguarded(in, out, report, encoding, threads);
  } catch (const std::bad_alloc&) {
    // The sink may already hold part of the output by now.
    report->error = "out of memory";
    return false;
  }
}

bool slg_to_smf(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding, int threads) {
  try {
    return slg_to_smf_unguarded(in, out, report, encoding, threads);
  } catch (const std::bad_alloc&) {
    report->error = "out of memory";
    return false;
  }
}

}  // namespace slg
