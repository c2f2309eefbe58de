/*
 * Reads a song's bytes, converts it and hands the outcome with its report to the test library; a
 * failed read skips the conversion, so that the SMF handed on is then empty.
 */
#include "libs/rcp/tests/conversion_check.h"

namespace rcp_testing {

Converted convert(const std::string& file, const rcp::ConversionOptions& options,
                  const rcp::ControlFileReader& control_files, rcp::NameHint hint) {
  rcp::Song song;
  rcp::Report report;
  std::string smf;
  rcp::ControlFileReader none = [](const std::string&) { return std::optional<std::string>(); };
  const bool done =
      rcp::read_song(file, hint, song, report) &&
      rcp::convert_song(song, options, control_files ? control_files : none, smf, report);
  return converter_testing::read_back(done, report, std::move(smf));
}

}  // namespace rcp_testing
