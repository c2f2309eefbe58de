// quon-merge: the merge of quon for scripts.

#include <cstdio>
#include <exception>

#include "merge_command_line.h"
#include "quon_merge_run.h"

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
  return quon::run_quon_merge(options, argv[0]);
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever a library throws ends the run with its reason, after the work directory has gone
  // with the unwinding, never as an abort.
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quon-merge: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "quon-merge: an unexpected failure ended the run\n");
  }
  return 1;
}
