// quon-merge: the merge of quon for scripts.

#include <cstdio>

#include "libs/output/program_status.h"
#include "merge_command_line.h"
#include "quon_merge_run.h"
#include "taken_extensions.h"

namespace {

int run(int argc, char** argv) {
  quon::MergeCommandLine options;
  std::string wrong = quon::parse_merge_command_line(argc, argv, options);
  if (!wrong.empty()) {
    std::fprintf(stderr, "quon-merge: %s\n%s", wrong.c_str(), quon::kMergeUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(quon::kMergeUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("quon-merge %s\n", QUON_VERSION);
    return 0;
  }
  if (options.extensions) {
    for (const std::string& extension : quon::taken_extensions()) std::puts(extension.c_str());
    return 0;
  }
  return quon::run_quon_merge(options, argv[0]);
}

}  // namespace

int main(int argc, char** argv) {
  tool_output::open_standard_descriptors();
  // The plan, the help and the version are its output: not a line of them may go missing.
  return tool_output::checked_standard_output(
      "quon-merge", tool_output::status_of_run("quon-merge", [&] { return run(argc, argv); }));
}
