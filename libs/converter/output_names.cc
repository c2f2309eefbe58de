/*
 * Derives SMF names from song paths and compares extensions, both by the dot that extension_dot()
 * finds.
 */
#include "libs/converter/output_names.h"

#include "libs/output/file_names.h"

namespace converter {
namespace {

// Where the extension's dot is, or npos when the name has none.
size_t extension_dot(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot in a directory's name or at the start of the file's name begins no extension:
  // "dir.x/SONG" and ".RCP" give npos.
  return dot != std::string::npos && dot > name_start ? dot : std::string::npos;
}

bool is_upper_case(const std::string& text) {
  bool letter = false;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return false;
    letter = letter || (c >= 'A' && c <= 'Z');
  }
  // At least one letter is needed: "123" has none and leads to ".mid", while "R36" leads to
  // ".MID".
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

}  // namespace converter
