// The time of the filer's two disk walks on a temporary tree made for the purpose:
//   - list_directory of a directory of 750 entries in the full form (half of the names fit 8.3,
//     half need aliases, as in a directory of songs with long names);
//   - scan_tree of a drive of 1000 directories, once nested (9 x 10 x 10) and once flat.
// Each is repeated and the median and the fastest run are printed, in milliseconds.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filer/directory_tree.h"
#include "filer/listing.h"

using namespace quon;

namespace {

void make_file(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) close(fd);
}

void report(const char* what, int runs, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-52s median %8.2f ms   fastest %8.2f ms   (%d runs)\n", what, ms[ms.size() / 2],
              ms.front(), runs);
}

DosMachine machine_on(const std::string& dir) {
  DosMachine machine;
  std::string error;
  if (start_dos_machine(machine, ("A=" + dir).c_str(), dir, error) != 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  return machine;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/quon-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string root = pattern;

  // 750 entries: 20 directories, 365 8.3 names, 365 long names.
  std::string songs = root + "/songs";
  std::filesystem::create_directories(songs);
  for (int i = 0; i < 20; ++i)
    std::filesystem::create_directory(songs + "/DIR" + std::to_string(i));
  for (int i = 0; i < 365; ++i) make_file(songs + "/S" + std::to_string(i) + ".MID");
  for (int i = 0; i < 365; ++i) make_file(songs + "/My Song number " + std::to_string(i) + ".mid");
  {
    DosMachine machine = machine_on(songs);
    std::string text(kListTextLength, ' ');
    std::vector<int> codes(kListingLimit + 1);
    int count = 0, trapped = 0;
    report("list_directory, 750 entries, mask *.*", 20, [&] {
      list_directory(machine, kFullForm, "A:\\*.*", 3, 0, kListingLimit, text, codes, count,
                     trapped);
    });
    if (count != 750) std::printf("  (listed %d)\n", count);
    report("list_directory, 750 entries, mask *.mid", 20, [&] {
      list_directory(machine, kFullForm, "A:\\*.mid", 5, 0, kListingLimit, text, codes, count,
                     trapped);
    });
  }

  // 1000 directories with the root: 9 x 10 x 10 nested, and 999 in one directory.
  std::string nested = root + "/nested";
  for (int a = 0; a < 9; ++a) {
    for (int b = 0; b < 10; ++b) {
      for (int c = 0; c < 10; ++c) {
        std::filesystem::create_directories(nested + "/A" + std::to_string(a) + "/B" +
                                            std::to_string(b) + "/C" + std::to_string(c));
      }
    }
  }
  std::string flat = root + "/flat";
  for (int i = 0; i < 999; ++i)
    std::filesystem::create_directories(flat + "/D" + std::to_string(i));
  for (const auto& [name, dir] : {std::pair{"nested 9 x 10 x 10", nested}, {"flat 999", flat}}) {
    DosMachine machine = machine_on(dir);
    TreeTable table;
    int trapped = 0;
    std::string what = std::string("scan_tree, 1000 directories, ") + name;
    report(what.c_str(), 5, [&] { scan_tree(machine, 1, kTreeLimit, table, trapped); });
    if (table.count != 1000) std::printf("  (scanned %d)\n", table.count);
  }

  std::filesystem::remove_all(root);
  return 0;
}
