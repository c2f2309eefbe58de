/*
 * Makes the output's path from the input's text alone, without looking at the disk.
 */
#include "file_names.h"

#include <cctype>

namespace slg {
namespace {

bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

std::string output_path_for(const std::string& input_path, bool to_smf) {
  size_t slash = input_path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = input_path.rfind('.');
  // A dot in a directory's name ("dir.x/song") or at the start of the file's (".hidden") begins no
  // extension.
  bool has_extension = dot != std::string::npos && dot > name_start;
  std::string base = has_extension ? input_path.substr(0, dot) : input_path;
  std::string old_extension = has_extension ? input_path.substr(dot + 1) : "";
  std::string extension = to_smf ? "MID" : "SLG";
  bool base_lower = false;
  // Also reached by "song.", whose extension is empty: it gives "song.slg".
  if (old_extension.empty()) {
    bool any_lower = false, any_upper = false;
    for (size_t i = name_start; i < base.size(); ++i) {
      any_lower = any_lower || is_lower(base[i]);
      any_upper = any_upper || is_upper(base[i]);
    }
    // Mixed case, or no letters at all, gives capitals.
    base_lower = any_lower && !any_upper;
  }
  for (size_t i = 0; i < extension.size(); ++i) {
    bool lower = base_lower;
    if (!old_extension.empty()) {
      // The case of the letter at this place, or of the last letter before it.
      lower = false;
      // Other characters leave the case as it was: in "x.m1" the 1 keeps the small m's, which
      // gives "slg".
      for (size_t k = 0; k <= i && k < old_extension.size(); ++k) {
        if (is_lower(old_extension[k])) lower = true;
        if (is_upper(old_extension[k])) lower = false;
      }
    }
    if (lower) extension[i] = static_cast<char>(tolower(static_cast<unsigned char>(extension[i])));
  }
  return base + "." + extension;
}

}  // namespace slg
