#include "libs/converter/converter_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "libs/converter/output_names.h"
#include "libs/converter/song_file.h"
#include "libs/output/escaped_name.h"
#include "libs/output/file_names.h"
#include "libs/output/messages.h"
#include "libs/output/output_file.h"
#include "libs/output/program_status.h"

namespace converter {
namespace {

void say(const ConverterRow& row, const std::string& line) {
  fprintf(stderr, "%s: %s\n", row.program, line.c_str());
}

// What became of one song.
struct SongOutcome {
  bool written = false;
  std::string shown;    // the song as messages name it
  std::string message;  // when not written: the line said after "PROGRAM: "
  std::string reason;   // the same without the song's name, for the report line
};

// A song as messages name it: escaped, so that each message is one line whatever a name holds.
std::string shown_name(const std::string& path) {
  return path == "-" ? "(standard input)" : tool_output::escaped_name(path);
}

// Converts one song and places its SMF; what became of it, warnings in `report`.
SongOutcome convert_one(const ConverterRow& row, const CommandLine& line, const std::string& given,
                        Report& report) {
  SongOutcome outcome;
  outcome.shown = shown_name(given);
  auto refuse = [&](std::string reason, std::string message) {
    outcome.reason = std::move(reason);
    outcome.message = std::move(message);
    return outcome;
  };
  auto refuse_song = [&](const std::string& reason) {
    return refuse(reason, outcome.shown + ": " + reason);
  };
  std::string input = given;
  if (given != "-") {
    input = tool_output::find_ignoring_case(given);
    if (input.empty()) return refuse_song(std::strerror(ENOENT));
    outcome.shown = shown_name(input);
  }
  std::string bytes;
  std::string error;
  if (!read_song_file(input, row.largest_song, bytes, error)) return refuse_song(error);
  std::string smf;
  if (!row.convert(SongInput{input, bytes}, line, smf, report)) return refuse_song(report.error);
  std::string().swap(bytes);

  std::string output = line.output;
  if (output.empty()) output = input == "-" ? "-" : smf_path_for(input);
  tool_output::OutputTarget target;
  if (std::string problem = tool_output::find_output_target(row.program, output, target);
      !problem.empty()) {
    const std::string name = tool_output::escaped_name(target.name);
    return refuse(name + ": " + problem, name + ": " + problem);
  }
  if (input != "-" && tool_output::replaces(target, input)) {
    const std::string refused =
        tool_output::about_file(target.name, tool_output::kReplacesTheInput);
    return refuse(refused, refused);
  }
  if (std::string problem = tool_output::write_output(row.program, target, smf); !problem.empty()) {
    return refuse(problem, problem);
  }
  outcome.written = true;
  return outcome;
}

// convert_one, where a fault that the reader did not foresee (an exception) ends the song and
// not the run: the songs after it are converted all the same.
SongOutcome convert_or_fail(const ConverterRow& row, const CommandLine& line,
                            const std::string& given, Report& report) {
  std::string fault;
  try {
    return convert_one(row, line, given, report);
  } catch (const std::bad_alloc&) {
    fault = "there is not enough memory to convert it";
  } catch (const std::exception& error) {
    fault = std::string("its conversion failed (") + error.what() + ")";
  }
  SongOutcome failed;
  failed.shown = shown_name(given);
  failed.reason = fault;
  failed.message = failed.shown + ": " + fault;
  return failed;
}

// Converts one song and says what became of it; true when its SMF was written.
bool convert_file(const ConverterRow& row, const CommandLine& line, const std::string& given) {
  Report report;
  SongOutcome outcome = convert_or_fail(row, line, given, report);
  if (line.report) {
    Report said = report;
    if (!outcome.written) said.error = outcome.reason;
    say(row, outcome.shown + ": " + report_line(outcome.written, said));
    return outcome.written;
  }
  for (const std::string& warning : report.warnings)
    say(row, outcome.shown + ": warning: " + warning);
  if (!outcome.written) say(row, outcome.message);
  return outcome.written;
}

int run_command_line(const ConverterRow& row, int argc, char** argv) {
  CommandLine line;
  const std::string usage = usage_text(row.program, row.summary, row.options, row.notes);
  if (std::string error = parse_command_line(argc, argv, row.options, line); !error.empty()) {
    fprintf(stderr, "%s: %s\n%s", row.program, error.c_str(), usage.c_str());
    return 2;
  }
  if (line.help) {
    fputs(usage.c_str(), stdout);
    return tool_output::checked_standard_output(row.program, 0);
  }
  if (line.version) {
    printf("%s %s\n", row.program, row.version);
    return tool_output::checked_standard_output(row.program, 0);
  }
  tool_output::remove_temporary_on_signals();
  bool all = true;
  for (const std::string& file : line.files) all = convert_file(row, line, file) && all;
  return all ? 0 : 1;
}

}  // namespace

int run_converter(const ConverterRow& row, int argc, char** argv) {
  tool_output::open_standard_descriptors();
  return tool_output::status_of_run(row.program, [&] { return run_command_line(row, argc, argv); });
}

}  // namespace converter
