/*
 * Decides from a record's command code and the file format alone whether the command is known and
 * how long it lasts. played_step relies on is_known_command, so a code made known there also
 * starts to take up time.
 */
#include "libs/rcp/record_step.h"

namespace rcp {

bool is_known_command(uint8_t command, FileFormat format) {
  if (command >= kUserExclusive1 && command < kUserExclusive1 + 8) return true;
  if (command >= kDx7Function && command <= 0xCF) return command != 0xC4;
  switch (command) {
    case kTrackExclusive:
    case kExternalCommand:
    case kYamahaBase:
    case kYamahaDevice:
    case kYamahaParameter:
    case kYamahaParameterPlain:
    case kMks7:
    case kRolandBase:
    case kRolandParameter:
    case kRolandDevice:
    case kBankLowProgram:
    case kBankHighProgram:
    case kKeyScan:
    case kChannelChange:
    case kTempoChange:
    case kChannelPressure:
    case kControlChange:
    case kProgramChange:
    case kPolyPressure:
    case kPitchBend:
    case kKeySignature:
    case kComment:
    case kMeasureEnd:
    case kTrackEnd:
      return true;
    case kMcpUserProgram:
      return format == FileFormat::kMcp;
    default:
      return false;
  }
}

int64_t played_step(const Record& record, FileFormat format) {
  const uint8_t c = record.command;
  if (c < 0x80) return record.step;
  // These four are known commands, so they must be caught before the next line, which would give
  // them their step.
  if (c == kKeySignature || c == kComment || c == kMeasureEnd || c == kTrackEnd) return 0;
  return is_known_command(c, format) ? record.step : 0;
}

}  // namespace rcp
