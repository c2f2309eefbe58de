/*
 * Turns the control file name from a song's header into the paths to try, in order, without
 * checking that any of them exists.
 */
#include "libs/rcp/control_file_names.h"

#include <limits.h>
#include <stdlib.h>

#include "libs/output/file_names.h"

namespace rcp {

std::vector<std::string> control_file_candidates(const std::string& song_path,
                                                 const std::string& name) {
  // The header may give a DOS path ("A:\SC55.GSD"): its last part is the file's name.
  size_t cut = name.find_last_of("\\/:");
  std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  std::vector<std::string> candidates;
  // A name that ends in a separator leaves nothing after the cut.
  if (base.empty() || base == "." || base == "..") return candidates;
  candidates.push_back(tool_output::directory_of(song_path) + base);
  // Null when the song's path does not resolve; the first candidate then stands alone.
  char* real = realpath(song_path.c_str(), nullptr);
  if (real != nullptr) {
    std::string beside_target = tool_output::directory_of(real) + base;
    free(real);
    if (beside_target != candidates.front()) candidates.push_back(beside_target);
  }
  return candidates;
}

}  // namespace rcp
