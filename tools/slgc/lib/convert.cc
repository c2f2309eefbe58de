#include "convert.h"

#include <new>

#include "slg_reader.h"
#include "slg_writer.h"
#include "smf_reader.h"
#include "smf_writer.h"

namespace slg {
namespace {

bool smf_to_slg_unguarded(ByteSource& in, ByteSink& out, Report* report) {
  SmfReader reader(in);
  SmfHeader header;
  if (!reader.read_header(&header)) {
    report->error = reader.error();
    return false;
  }
  SlgWriter writer(out, header);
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
  report->warnings = reader.warnings();
  if (!ok) {
    report->error = "write error";
    report->output_failed = true;
  }
  return ok;
}

bool slg_to_smf_unguarded(ByteSource& in, ByteSink& out, Report* report, int threads) {
  SlgReader reader(in, threads);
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
  if (written && !reader.error().empty()) {
    report->error = reader.error();
    report->output_failed = reader.output_failed();
    return false;
  }
  if (!written || !writer.finish(count)) {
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

bool smf_to_slg(ByteSource& in, ByteSink& out, Report* report) {
  try {
    return smf_to_slg_unguarded(in, out, report);
  } catch (const std::bad_alloc&) {
    report->error = "out of memory";
    return false;
  }
}

bool slg_to_smf(ByteSource& in, ByteSink& out, Report* report, int threads) {
  try {
    return slg_to_smf_unguarded(in, out, report, threads);
  } catch (const std::bad_alloc&) {
    report->error = "out of memory";
    return false;
  }
}

}  // namespace slg
