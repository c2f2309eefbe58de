// What a marked file is, by the extension that its listing line shows and the switches, and the
// names that the conversion makes of it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/companion_wire.h"  // kListingLineLength
#include "core/app_state.h"

namespace quon {

// Tested in this order; the first that applies wins. kNone: no switched-on stage takes it.
enum class FileKind : int {
  kNone = 0,
  kRcpGroup = 1,  // RCP, MCP
  kSng = 2,       // SNG
  kMm2Group = 3,  // MM2, MMC, SEQ
  kSmf = 4,       // MID
  kSlgText = 5,   // the SLG extension
};

// True when the extension equals one of the codes (as the listing shows them: upper case).
bool extension_is_one_of(std::string_view extension, std::initializer_list<std::string_view> codes);

// `extension` as the listing shows it (upper case, no blanks); the kind needs its switch on.
FileKind file_kind(std::string_view extension, const SwitchSet& switches,
                   std::string_view slg_extension);

// The listing line of a selection entry (1-based; the sign of a negative entry is ignored), or an
// empty view when list_text holds no such line.
std::string_view listing_line(const std::string& list_text, int entry);

// From a listing line: the base name (columns 1-8 without trailing blanks) followed by ".", and
// the extension (columns 10-12 without trailing blanks). The file is base_name + extension.
void listing_file_name(std::string_view line, std::string& base_name, std::string& extension);

// Drops from the selection every file that no switched-on stage can handle, keeping the order of
// the rest. Returns 1 when a file is left, else 0.
int filter_processable(AppState& state);

}  // namespace quon
