// slgc_smfgen: writes a test SMF to standard output or a file.
//   slgc_smfgen random SEED [OUT]                   one file of the random test corpus
//   slgc_smfgen large TRACKS EVENTS_PER_TRACK [OUT]  a large file for benchmarks
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libs/slg/tests/random_smf.h"

int main(int argc, char** argv) {
  std::string data;
  int next = 0;
  if (argc >= 3 && strcmp(argv[1], "random") == 0) {
    data = slg_testing::random_smf(strtoull(argv[2], nullptr, 10));
    next = 3;
  } else if (argc >= 4 && strcmp(argv[1], "large") == 0) {
    data = slg_testing::large_smf(atoi(argv[2]), atoi(argv[3]), 1);
    next = 4;
  } else {
    fprintf(stderr,
            "usage: slgc_smfgen random SEED [OUT]\n"
            "       slgc_smfgen large TRACKS EVENTS_PER_TRACK [OUT]\n");
    return 2;
  }
  FILE* out = next < argc ? fopen(argv[next], "wb") : stdout;
  if (out == nullptr || fwrite(data.data(), 1, data.size(), out) != data.size()) {
    fprintf(stderr, "slgc_smfgen: cannot write\n");
    return 1;
  }
  return fclose(out) == 0 ? 0 : 1;
}
