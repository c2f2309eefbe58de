/*
 * Finds the converter for a song by the extension of its path and runs it in memory.
 * converted_kind takes the extension in upper case and looks for it as a whole word in each row's
 * list; the row it returns is what convert_song needs. The rows are static, so pointers to them
 * stay good and can be compared.
 */
#include "tools/quon-view/converted_kinds.h"

#include <array>
#include <cctype>

#include "libs/mm2/mm2smf_row.h"
#include "libs/rcp/rcp2smf_row.h"
#include "libs/sng/sng2smf_row.h"

namespace quon {

namespace {

// A converter that quon ships joins with one row here (and its library in CMakeLists.txt).
const std::array<ConvertedKind, 3> kConvertedKinds = {{
    {"RCP", " RCP MCP R36 G36 G18", &rcp::kRcp2smf},
    {"SNG", " SNG", &sng::kSng2smf},
    {"MM2", " MM2 MMC SEQ", &mm2::kMm2smf},
}};

// The extension of a path in upper case, or nothing.
std::string extension_of(std::string_view path) {
  // Only the last part of the path counts, or the dot in dir.rcp/SONG would give an extension.
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

bool list_holds(std::string_view list, std::string_view extension) {
  if (extension.empty()) return false;
  for (size_t at = list.find(extension); at != std::string_view::npos;
       at = list.find(extension, at + 1)) {
    size_t end = at + extension.size();
    // The blank before is required, so a list has to begin with one; the end of the list serves as
    // the blank after. G3 is found within G36 but refused, as a 6 follows.
    if (at > 0 && list[at - 1] == ' ' && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

}  // namespace

const ConvertedKind* converted_kind(std::string_view path) {
  std::string extension = extension_of(path);
  for (const ConvertedKind& kind : kConvertedKinds) {
    if (list_holds(kind.extensions, extension)) return &kind;
  }
  return nullptr;
}

std::span<const ConvertedKind> converted_kinds() {
  return kConvertedKinds;
}

bool convert_song(const ConvertedKind& kind, const std::string& path, std::string_view bytes,
                  std::string& smf, converter::Report& report) {
  converter::SongInput input{path, bytes};
  converter::CommandLine defaults;  // as the program converts with no option
  try {
    // Only running out of memory is turned into a reported failure; other exceptions pass on to
    // the caller.
    return kind.converter->convert(input, defaults, smf, report);
  } catch (const std::bad_alloc&) {
    return report.fail("out of memory");
  }
}

}  // namespace quon
