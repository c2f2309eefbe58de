#include "convert/file_kinds.h"

#include <cstdlib>
#include <initializer_list>

namespace quon {

namespace {

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool extension_is_one_of(std::string_view extension,
                         std::initializer_list<std::string_view> codes) {
  for (std::string_view code : codes) {
    if (extension == code) return true;
  }
  return false;
}

FileKind file_kind(std::string_view extension, const SwitchSet& switches,
                   std::string_view slg_extension) {
  if (extension_is_one_of(extension, {"RCP", "MCP"}) && is_on(switches.rcp))
    return FileKind::kRcpGroup;
  if (extension == "SNG" && is_on(switches.sng)) return FileKind::kSng;
  if (extension_is_one_of(extension, {"MM2", "MMC", "SEQ"}) && is_on(switches.mm2))
    return FileKind::kMm2Group;
  if (extension == "MID" && is_on(switches.compiler)) return FileKind::kSmf;
  if (!extension.empty() && extension == slg_extension && is_on(switches.merger)) {
    return FileKind::kSlgText;
  }
  return FileKind::kNone;
}

std::string_view listing_line(const std::string& list_text, int entry) {
  size_t index = static_cast<size_t>(std::abs(entry));
  if (index == 0 || index * kListingLineLength > list_text.size()) return {};
  return std::string_view(list_text).substr((index - 1) * kListingLineLength, kListingLineLength);
}

void listing_file_name(std::string_view line, std::string& base_name, std::string& extension) {
  base_name = std::string(without_trailing_blanks(line.substr(0, 8))) + ".";
  extension = line.size() > 9 ? std::string(without_trailing_blanks(line.substr(9, 3))) : "";
}

int filter_processable(AppState& state) {
  SelectionList& selection = state.selection;
  int kept = 0;
  for (int i = 1; i <= selection.count && i <= kSelectionLimit; ++i) {
    std::string base_name, extension;
    listing_file_name(listing_line(state.list_text, selection.entries[i]), base_name, extension);
    if (file_kind(extension, state.switches, state.slg_extension) != FileKind::kNone) {
      selection.entries[++kept] = selection.entries[i];
    }
  }
  selection.count = kept;
  return kept > 0 ? 1 : 0;
}

}  // namespace quon
