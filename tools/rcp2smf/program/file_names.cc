/*
 * Derives file names from a song's path: the SMF to write and the places where a control file may
 * lie. Apart from resolving the song's links for the latter, it works on the text of the paths.
 */
#include "file_names.h"

#include <limits.h>
#include <stdlib.h>

#include "tools/output/file_names.h"

namespace rcp {
namespace {

// Where the extension's dot is, or npos when the name has none.
size_t extension_dot(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // The dot must come after the name's first character, so neither ".rcp" nor "a.b/song" has an
  // extension.
  return dot != std::string::npos && dot > name_start ? dot : std::string::npos;
}

// Digits are ignored but one letter is required: "G36" is upper case, "36" and an empty text are
// not.
bool is_upper_case(const std::string& text) {
  bool letter = false;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return false;
    letter = letter || (c >= 'A' && c <= 'Z');
  }
  return letter;
}

}  // namespace

std::string smf_path_for(const std::string& song_path) {
  size_t dot = extension_dot(song_path);
  if (dot == std::string::npos) return song_path + ".mid";
  return song_path.substr(0, dot) + (is_upper_case(song_path.substr(dot + 1)) ? ".MID" : ".mid");
}

bool has_extension(const std::string& path, const std::string& extension) {
  size_t dot = extension_dot(path);
  return dot != std::string::npos &&
         tool_output::same_ignoring_case(std::string_view(path).substr(dot + 1), extension);
}

std::vector<std::string> control_file_candidates(const std::string& song_path,
                                                 const std::string& name) {
  // The header may give a DOS path ("A:\SC55.GSD"): its last part is the file's name.
  size_t cut = name.find_last_of("\\/:");
  std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  std::vector<std::string> candidates;
  // A name such as "A:\" leaves nothing after the cut, and the dots would name directories.
  if (base.empty() || base == "." || base == "..") return candidates;
  candidates.push_back(tool_output::directory_of(song_path) + base);
  // When the song is a link, its target's directory is the second choice. The buffer from realpath
  // must be freed; on failure only the first candidate remains.
  char* real = realpath(song_path.c_str(), nullptr);
  if (real != nullptr) {
    std::string beside_target = tool_output::directory_of(real) + base;
    free(real);
    if (beside_target != candidates.front()) candidates.push_back(beside_target);
  }
  return candidates;
}

}  // namespace rcp
