/*
 * Gathers the extensions from two fixed entries and the space-separated lists of the converter
 * table, then lowers their ASCII letters.
 */
#include "taken_extensions.h"

#include "convert/file_kinds.h"
#include "core/app_state.h"

namespace quon {

std::vector<std::string> taken_extensions() {
  std::vector<std::string> extensions = {"MID", AppState().slg_extension};
  for (const ConverterKind& kind : converter_kinds()) {
    std::string_view list = kind.extensions;
    while (!list.empty()) {
      const size_t start = list.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      // For the last word `end` is npos, and substr() cuts the oversized count at the end of the
      // list.
      const size_t end = list.find(' ', start);
      extensions.emplace_back(list.substr(start, end - start));
      list.remove_prefix(end == std::string_view::npos ? list.size() : end);
    }
  }
  for (std::string& extension : extensions) {
    for (char& c : extension) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return extensions;
}

}  // namespace quon
