// slgc: compiles a Standard MIDI File into SLG text and SLG text back into an SMF.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_line.h"
#include "file_names.h"
#include "libs/output/file_names.h"
#include "libs/output/messages.h"
#include "libs/output/output_file.h"
#include "libs/output/program_status.h"
#include "libs/pool/work_limits.h"
#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"

namespace {

int complain(const std::string& message) {
  tool_output::tell("slgc", message);
  return 1;
}

int run(const slg::Options& options) {
  // The input, found without regard to letter case.
  std::string input = options.input;
  FILE* in = stdin;
  if (input != "-") {
    std::string found = tool_output::find_ignoring_case(input);
    if (found.empty()) return complain(tool_output::about_file(input, ENOENT));
    input = found;
    struct stat info;
    if (stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      return complain(tool_output::about_file(input, tool_output::kIsADirectory));
    }
    in = fopen(input.c_str(), "rb");
    if (in == nullptr) return complain(tool_output::about_file(input, errno));
  }
  const std::string shown = input == "-" ? "(standard input)" : input;

  // What it is decides which way to go.
  slg::FileSource file_source(in);
  char first[slg::kKindBytes];
  size_t got = file_source.read(first, sizeof first);
  slg::PrefixedSource source(std::string(first, got), file_source);
  bool to_smf = !slg::looks_like_smf(std::string_view(first, got));

  // The output: beside the input unless named; an existing one under another letter case is
  // the one replaced.
  std::string output = options.output;
  if (output.empty()) output = input == "-" ? "-" : slg::output_path_for(input, to_smf);
  tool_output::OutputTarget target;
  if (std::string error = tool_output::find_output_target("slgc", output, target); !error.empty()) {
    return complain(tool_output::about_file(target.name, error));
  }
  if (target.kind == tool_output::OutputTarget::kFile) {
    if (input != "-" && tool_output::replaces(target, input)) {
      // Its own name is the SMF's that its text would compile into: it was meant as an SMF.
      if (options.output.empty() && to_smf) {
        const std::string why = slg::why_not_an_smf(std::string_view(first, got));
        return complain(tool_output::about_file(
            shown, "is not an SMF (" + why + ")" +
                       (why == "it is SLG text" ? "; -o names the SMF to compile it into" : "")));
      }
      return complain(tool_output::about_file(target.name, tool_output::kReplacesTheInput));
    }
    if (to_smf && !options.force) {
      return complain(tool_output::about_file(target.name, "exists; use -f to replace it"));
    }
  }

  // Written whole or not at all, so that a refused input writes nothing anywhere.
  tool_output::OutputFile out("slgc");
  if (std::string error = out.open(target); !error.empty()) return complain(error);
  slg::FileSink sink(out.file());
  slg::Report report;
  // The work spreads over a few threads where the processors it may use leave some to spare.
  const int threads = pool::tool_threads(pool::usable_processors());
  bool ok = to_smf ? slg::slg_to_smf(source, sink, &report, options.encoding, threads)
                   : slg::smf_to_slg(source, sink, &report, options.encoding, threads);
  if (in != stdin) fclose(in);
  for (const std::string& warning : report.warnings) {
    tool_output::tell("slgc", tool_output::about_file(shown, "warning: " + warning));
  }
  if (!ok) {
    if (report.output_failed) {
      return complain("cannot write " + target.name + ": " + strerror(sink.error_number()));
    }
    return complain(tool_output::about_file(shown, report.error));
  }
  if (std::string error = out.commit(); !error.empty()) return complain(error);
  return 0;
}

int run_command_line(int argc, char** argv) {
  slg::Options options;
  std::string error;
  if (!slg::parse_command_line(argc, argv, &options, &error)) {
    fprintf(stderr, "slgc: %s\n%s", error.c_str(), slg::kUsage);
    return 2;
  }
  if (options.help) {
    fputs(slg::kUsage, stdout);
    return tool_output::checked_standard_output("slgc", 0);
  }
  if (options.version) {
    printf("slgc %s\n", SLGC_VERSION);
    return tool_output::checked_standard_output("slgc", 0);
  }
  tool_output::remove_temporary_on_signals();
  return run(options);
}

}  // namespace

int main(int argc, char** argv) {
  tool_output::open_standard_descriptors();
  return tool_output::status_of_run("slgc", [&] { return run_command_line(argc, argv); });
}
