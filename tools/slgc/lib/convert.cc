/*
 * Converts between SMF and SLG text in both directions: a reader fills one Track, which is written
 * out before the next is read into it. Faults come back as false with a message in the Report, and
 * output_failed tells a failed write from bad input. The sink may by then hold part of the output,
 * which the caller has to discard. The public functions wrap the unguarded ones to turn a failed
 * allocation into such a message.
 */
#include "convert.h"

#include <new>

#include "slg_reader.h"
#include "slg_writer.h"
#include "smf_reader.h"
#include "smf_writer.h"

namespace slg {
namespace {

bool smf_to_slg_unguarded(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding) {
  SmfReader reader(in);
  SmfHeader header;
  if (!reader.read_header(&header)) {
    report->error = reader.error();
    return false;
  }
  SlgWriter writer(out, header, encoding);
  bool ok = writer.write_header();
  Track track;
  for (int i = 0; ok && i < header.track_count; ++i) {
    if (!reader.read_track(&track)) {
      report->error = reader.error();
      return false;
    }
    ok = writer.write_track(track);
  }
  if (ok) {
    reader.finish();
    ok = writer.finish();
  }
  // Taken after the reader's last call, and handed over even if writing failed; a read error has
  // returned before this.
  report->warnings = reader.warnings();
  if (!ok) {
    report->error = "write error";
    report->output_failed = true;
  }
  return ok;
}

bool slg_to_smf_unguarded(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding) {
  SlgReader reader(in, encoding);
  SmfHeader header;
  if (!reader.read_header(&header)) {
    report->error = reader.error();
    return false;
  }
  std::vector<uint8_t> chunk;
  // The number of tracks is known only at the end of the text, so the header goes out with 0 and
  // is patched below. The sink must therefore be able to overwrite what it has taken.
  append_header_chunk(header.format, 0, header.timebase, &chunk);
  if (!out.write(chunk.data(), chunk.size())) {
    report->error = "write error";
    report->output_failed = true;
    return false;
  }
  Track track;
  int count = 0;
  while (reader.read_track(&track)) {
    chunk.clear();
    size_t bad_event;
    if (!append_track_chunk(track, &chunk, &bad_event)) {
      // This value stands for no single event: the chunk as a whole is too large.
      if (bad_event == static_cast<size_t>(-1)) {
        report->error = "track " + std::to_string(count + 1) + " is too large for an SMF chunk";
      } else {
        // An index past the last event means the end of the track. The limit in the message,
        // 268435455, is 2^28 - 1: a delta time has at most four bytes of 7 bits each.
        uint64_t line = bad_event < track.events.size() ? reader.line_of(track.events[bad_event])
                                                        : reader.end_line();
        report->error = "line " + std::to_string(line) +
                        ": more than 268435455 ticks after the event before it, which an SMF "
                        "delta time cannot span";
      }
      return false;
    }
    if (!out.write(chunk.data(), chunk.size())) {
      report->error = "write error";
      report->output_failed = true;
      return false;
    }
    ++count;
  }
  // read_track gives false both at the end of the text and on a fault; only the error tells them
  // apart.
  if (!reader.error().empty()) {
    report->error = reader.error();
    return false;
  }
  // High byte first, as SMF numbers are: 300 tracks give 1 and 44.
  uint8_t track_count[2] = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
  if (!out.overwrite(kTrackCountOffset, track_count, 2)) {
    report->error = "write error";
    report->output_failed = true;
    return false;
  }
  return true;
}

}  // namespace

bool looks_like_smf(std::string_view first_bytes) {
  return first_bytes.substr(0, 4) == "MThd";
}

std::string why_not_an_smf(std::string_view first_bytes) {
  if (looks_like_smf(first_bytes)) return {};
  if (first_bytes.empty()) return "it is empty";
  if (first_bytes.substr(0, 4) == "RIFF" && first_bytes.substr(8, 4) == "RMID") {
    return "it is a RIFF MIDI file (RMID), which holds its SMF in a chunk of its own";
  }
  // SLG text starts with its title ("%MIDIFILE") or its header, after blank lines if any.
  const size_t start = first_bytes.find_first_not_of(" \t\r\n");
  const std::string_view text = start == std::string_view::npos ? "" : first_bytes.substr(start);
  if (text.starts_with("%") || text.starts_with("@MThd") || text.starts_with("@MTHD")) {
    return "it is SLG text";
  }
  return "it does not begin with \"MThd\"";
}

bool smf_to_slg(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding) {
  try {
    return smf_to_slg_unguarded(in, out, report, encoding);
  } catch (const std::bad_alloc&) {
    report->error = "out of memory";
    return false;
  }
}

bool slg_to_smf(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding) {
  try {
    return slg_to_smf_unguarded(in, out, report, encoding);
  } catch (const std::bad_alloc&) {
    report->error = "out of memory";
    return false;
  }
}

}  // namespace slg
