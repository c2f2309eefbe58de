// rcp2smf: converts songs of Recomposer (RCP, R36, G36, G18, MCP) into Standard MIDI Files.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "command_line.h"
#include "file_names.h"
#include "song_conversion.h"
#include "song_reader.h"
#include "tools/output/file_names.h"
#include "tools/output/output_file.h"
#include "tools/output/program_status.h"

namespace {

// Larger than any song of these formats, whose tracks the editors kept in 64 KiB pieces.
constexpr off_t kLargestSong = off_t{256} << 20;

void say(const std::string& line) {
  fprintf(stderr, "rcp2smf: %s\n", line.c_str());
}

// The whole of a file, or of standard input for "-"; empty with `error` set when it cannot be
// read or is no plain file.
std::optional<std::string> read_whole(const std::string& path, std::string& error) {
  FILE* in = stdin;
  if (path != "-") {
    // Looked at before opening, since opening a named pipe could wait forever for a writer.
    // Standard input skips these tests and is held to the limit by the reading loop.
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
      error = strerror(errno);
      return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
      error = S_ISDIR(info.st_mode) ? "is a directory" : "is not a plain file";
      return std::nullopt;
    }
    if (info.st_size > kLargestSong) {
      error = "is too large for a song of these formats";
      return std::nullopt;
    }
    in = fopen(path.c_str(), "rb");
    if (in == nullptr) {
      error = strerror(errno);
      return std::nullopt;
    }
  }
  std::string data;
  struct stat opened;
  // Only a plain file tells its size beforehand; a pipe on standard input lets the string grow as
  // it is read.
  if (fstat(fileno(in), &opened) == 0 && S_ISREG(opened.st_mode)) {
    data.reserve(static_cast<size_t>(opened.st_size));
  }
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) {
    data.append(buffer, n);
    // Ends an endless input soon after the limit, at most one buffer past it; the size test after
    // the loop then gives the error.
    if (static_cast<off_t>(data.size()) > kLargestSong) break;
  }
  bool failed = ferror(in) != 0;
  // Saved before fclose, which may set errno itself.
  int number = errno;
  if (in != stdin) fclose(in);
  if (failed) {
    error = strerror(number);
    return std::nullopt;
  }
  if (static_cast<off_t>(data.size()) > kLargestSong) {
    error = "is too large for a song of these formats";
    return std::nullopt;
  }
  return data;
}

// Converts one song; true when its SMF was written.
bool convert_file(const std::string& given, const rcp::Options& options) {
  std::string input = given;
  if (given != "-") {
    input = tool_output::find_ignoring_case(given);
    if (input.empty()) {
      say(given + ": no such file");
      return false;
    }
  }
  const std::string shown = input == "-" ? "(standard input)" : input;
  std::string error;
  std::optional<std::string> bytes = read_whole(input, error);
  if (!bytes) {
    say(shown + ": " + error);
    return false;
  }
  rcp::Report report;
  // The exits from here on go through this, so warnings gathered before a failure are still
  // printed, ahead of the error.
  auto finish = [&](bool ok, const std::string& message) {
    for (const std::string& warning : report.warnings) say(shown + ": warning: " + warning);
    if (!ok) say(message);
    return ok;
  };
  rcp::Song song;
  // The name gives the hint that a song is an MCP; standard input has no name and gets kAny.
  rcp::NameHint hint = rcp::has_extension(input, "MCP") ? rcp::NameHint::kMcp : rcp::NameHint::kAny;
  if (!rcp::read_song(*bytes, hint, song, report))
    return finish(false, shown + ": " + report.error);

  rcp::ConversionOptions conversion;
  conversion.keep_muted = options.keep_muted;
  // Standard input has no directory beside which control files could be looked for.
  conversion.control_files = options.control_files && input != "-";
  auto read_control_file = [&](const std::string& name) -> std::optional<std::string> {
    for (const std::string& candidate : rcp::control_file_candidates(input, name)) {
      std::string found = tool_output::find_ignoring_case(candidate);
      std::string ignored;
      if (!found.empty()) {
        // A candidate that is found but cannot be read is passed over for the next one. When none
        // can be read, the conversion is told that there is no such file.
        if (auto data = read_whole(found, ignored)) return data;
      }
    }
    return std::nullopt;
  };
  std::string smf;
  if (!rcp::convert_song(song, conversion, read_control_file, smf, report)) {
    return finish(false, shown + ": " + report.error);
  }

  std::string output = options.output;
  // A song from standard input goes to standard output unless -o names a place.
  if (output.empty()) output = input == "-" ? "-" : rcp::smf_path_for(input);
  tool_output::OutputTarget target;
  if (std::string problem = tool_output::find_output_target("rcp2smf", output, target);
      !problem.empty()) {
    return finish(false, target.name + ": " + problem);
  }
  // Must come before the writing. A song that is itself named SONG.MID gets SONG.MID as its output
  // name, and the conversion would overwrite its own source.
  if (target.kind == tool_output::OutputTarget::kFile && input != "-" &&
      tool_output::same_file(input, target.path)) {
    return finish(false, target.name + ": would replace the song itself");
  }
  if (std::string problem = tool_output::write_output("rcp2smf", target, smf); !problem.empty()) {
    return finish(false, problem);
  }
  return finish(true, "");
}

}  // namespace

namespace {

int run_command_line(int argc, char** argv) {
  rcp::Options options;
  if (std::string error = rcp::parse_command_line(argc, argv, options); !error.empty()) {
    fprintf(stderr, "rcp2smf: %s\n%s", error.c_str(), rcp::kUsage);
    // The exit status is 2 for a bad command line, 1 when at least one song failed and 0 when all
    // were written.
    return 2;
  }
  if (options.help) {
    fputs(rcp::kUsage, stdout);
    return tool_output::checked_standard_output("rcp2smf", 0);
  }
  if (options.version) {
    printf("rcp2smf %s\n", RCP2SMF_VERSION);
    return tool_output::checked_standard_output("rcp2smf", 0);
  }
  // Set up before the first song, so that it is in place by the time an output is written.
  tool_output::remove_temporary_on_signals();
  bool all = true;
  // The call stands left of && so that it runs even after a failure: one bad song does not keep
  // the later ones from being converted.
  for (const std::string& file : options.files) all = convert_file(file, options) && all;
  return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  tool_output::open_standard_descriptors();
  return tool_output::status_of_run("rcp2smf", [&] { return run_command_line(argc, argv); });
}
