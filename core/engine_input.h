// What one run converts and merges: the files in the order they are taken, each with what the
// steps need to know of it. The file list gathers them from its marks; quon-merge from its
// command line. Neither the conversion nor the merge looks at the listing or the marks.
#pragma once

#include <string>
#include <string_view>

namespace quon {

// What a file is, by its extension and the switches (convert/file_kinds.h decides it).
enum class FileKind : int {
  kNone = 0,  // no switched-on stage takes it
  kRcpGroup = 1,
  kSng = 2,
  kMm2Group = 3,
  kSmf = 4,
  kSlgText = 5,
};

struct EngineInput {
  std::string base_name;  // the DOS base name without its dot ("SONG", "F0001")
  std::string extension;  // the DOS extension without its dot, upper case as listed ("MID")
  FileKind kind = FileKind::kNone;
  // The conversion of this run made its SLG text, so the merge may delete it again; a text the
  // user had is never deleted.
  bool text_made = false;
  // Its converter ran already in this run (convert_foreign_songs): the conversion compiles the
  // SMF it left without converting it again, and where it made that SMF (`smf_made`) deletes it
  // as its own.
  bool converted = false;
  bool smf_made = false;
  std::string shown_name;  // what a message calls the file: the name the user knows it by
};

// The DOS name of the input's base name with another extension ("SONG.SLG").
inline std::string name_with_extension(const EngineInput& input, std::string_view extension) {
  return input.base_name + "." + std::string(extension);
}

}  // namespace quon
