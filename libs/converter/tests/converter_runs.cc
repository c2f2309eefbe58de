/*
 * Runs the converters and quon-merge as child processes in a test's scratch directory, and turns
 * what they wrote into short strings that tests can compare. Refused files go through a pair of
 * functions given the same list: one writes the files and returns the names to pass on, the other
 * builds the expected standard error. Notes are read by way of midicsv_records, which sorts them
 * by time.
 */
#include "libs/converter/tests/converter_runs.h"

#include "libs/converter/tests/midicsv_records.h"

namespace converter_testing {

namespace {

// Each note-on record "tick Note_on_c, channel, key, velocity" as "tick channel key", or
// "tick key" without `channels`.
std::vector<std::string> note_starts(const std::string& path, bool channels) {
  std::vector<std::string> notes;
  // Note-ons of velocity 0 have already been left out there, so each record is a real start.
  for (const std::string& record : midicsv_records(path, {"Note_on_c"})) {
    const std::string tick = record.substr(0, record.find(' '));
    // In "48 Note_on_c, 0, 60, 100" the channel starts at 14 and the key at 17. The channel's
    // length is 17 - 2 - 14 = 1, the 2 being the separator, which gives "48 0 60" or "48 60".
    const size_t channel_at = record.find(", ") + 2;
    const size_t key_at = record.find(", ", channel_at) + 2;
    const std::string channel = record.substr(channel_at, key_at - 2 - channel_at);
    const std::string key = record.substr(key_at, record.find(", ", key_at) - key_at);
    notes.push_back(channels ? tick + " " + channel + " " + key : tick + " " + key);
  }
  return notes;
}

}  // namespace

slg_testing::ProgramResult ConverterProgram::operator()(const std::vector<std::string>& args,
                                                        const slg_testing::ScratchDirectory& dir,
                                                        const std::string& input) const {
  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), args.begin(), args.end());
  return slg_testing::run_program(argv, dir.path(), input);
}

std::vector<std::string> write_refused(const slg_testing::ScratchDirectory& dir,
                                       const std::vector<RefusedFile>& files) {
  std::vector<std::string> names;
  for (const RefusedFile& file : files) {
    slg_testing::write_file(dir.file(file.name), file.bytes);
    names.push_back(file.name);
  }
  return names;
}

std::string refusals_said(const std::string& program, const std::vector<RefusedFile>& files) {
  std::string said;
  // This is the form of a run without -v, for files that are refused without a warning first.
  for (const RefusedFile& file : files)
    said += program + ": " + file.name + ": " + file.reason + "\n";
  return said;
}

std::vector<std::string> notes_in(const std::string& path) {
  return note_starts(path, false);
}

std::vector<std::string> notes_with_channels_in(const std::string& path) {
  return note_starts(path, true);
}

std::string following_smf() {
  const std::string conductor =
      slg_testing::bytes({0, 0xFF, 0x58, 4, 4, 2, 24, 8, 0, 0xFF, 0x2F, 0});
  // Each note is ended by a note-on of velocity 0 after 48 ticks, a quarter. When the song is
  // placed at tick T, its notes therefore start at T and T + 48, and its end is at T + 96.
  const std::string notes = slg_testing::bytes(
      {0, 0x90, 72, 100, 48, 0x90, 72, 0, 0, 0x90, 74, 100, 48, 0x90, 74, 0, 0, 0xFF, 0x2F, 0});
  return slg_testing::smf_file(1, 48, {conductor, notes});
}

slg_testing::ProgramResult merge_into_merged_mid(const std::string& bin_dir,
                                                 const std::vector<std::string>& files,
                                                 const slg_testing::ScratchDirectory& dir) {
  // env sets the variable for this one child, so the test's own environment stays as it is.
  std::vector<std::string> argv = {"env", "QUON_HOME=" + bin_dir, bin_dir + "/quon-merge"};
  argv.insert(argv.end(), files.begin(), files.end());
  argv.insert(argv.end(), {"-o", "merged.mid"});
  return slg_testing::run_program(argv, dir.path());
}

}  // namespace converter_testing
