// quon-merge: the merge of quon for scripts.

#include <cstdio>

#include "merge_options.h"
#include "merge_run.h"

int main(int argc, char** argv) {
  quon::MergeOptions options;
  std::string wrong = quon::parse_merge_options(argc, argv, options);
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
  return quon::run_merge(options, argv[0]);
}
