// The directory listing: one directory of a drive, one fixed-width line and one entry code per
// entry, written straight into the caller's buffers. It is the filer's only way of asking for the
// contents of a directory.
//
// Full form (the file list): the subdirectories first, then the files that match the mask, each
// as a 37-character line
//   columns  1-12  the 8.3 name: base from column 1, "." in column 9 and the extension from 10
//   columns 13-21  "    <dir>", or the size right-aligned (format_size_field)
//   columns 22-23  blanks
//   columns 24-31  the date of last change, yy-mm-dd (local time)
//   column  32     blank
//   columns 33-37  the time of last change, hh:mm
// Name form (the tree's file check window): only the matching files, each as its 8.3 name with
// its dot, padded with blanks to 14 characters.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/companion_wire.h"
#include "host/dos_machine.h"

namespace quon {

// The forms of list_directory.
constexpr int kFullForm = 0;
constexpr int kNameForm = 1;  // any value but 0 is the name form
constexpr int kNameLineLength = 14;

// The most entries the file list lists, and its text of 751 lines (the last one only for the
// overflow line the file list adds).
constexpr int kListingLimit = 750;
constexpr int kListTextLength = (kListingLimit + 1) * kListingLineLength;

// Entry codes: below 10 a file, 11-19 a directory, 20 and above a message line of the file list;
// the code modulo 10 is the colour (native numbering).
constexpr int kPlainFileCode = 7;        // white
constexpr int kReadOnlyFileCode = 4;     // green
constexpr int kHiddenFileCode = 1;       // blue
constexpr int kSystemFileCode = 3;       // magenta
constexpr int kPlainDirectoryCode = 15;  // cyan; any other directory is its file code + 10
inline bool is_file_code(int code) {
  return code < 10;
}
inline bool is_directory_code(int code) {
  return code > 10 && code < 20;
}
inline bool is_message_code(int code) {
  return code >= 20;
}

// Search results the callers tell apart.
constexpr int kListingLimitReached = 0;
constexpr int kSearchFileNotFound = 2;
constexpr int kSearchPathNotFound = 3;
constexpr int kSearchNoMoreFiles = 18;

// Lists the directory that `search_path` names. `search_path` is the directory path (ending in "\")
// followed by the mask, whose length is `mask_length` ("C:\SONGS\" and "*.mid", mask_length 5); the
// mask is only matched against names, never taken as part of the path. With files_only 0 every
// subdirectory comes first whatever the mask ("..", never "."; hidden and system directories are
// not listed, as the DOS search did not return them), then the files matching the mask (hidden and
// system ones included); with any other value only the files. Entries come in the view's directory
// order. Line i goes to text[(i - 1) * width ...] (37 or 14 characters; the text grows when it is
// too short, lines after the last one written are left alone), its entry code to codes[i - 1]; at
// most `limit` entries (and no more than codes holds).
//
// Returns the result: 0 when the limit stopped the listing (without asking whether more entries
// exist), else the code of the last search step: 18 (no more files) or 2 (nothing matched) for a
// complete listing, 3 when the directory does not exist, 5 when it cannot be read. `count` gets the
// number of entries written.
//
// A drive that is not ready (a letter without a mount, a mount whose directory is missing, an I/O
// error) is the critical error that the screens trap: count stays 0, `trapped_error` is set to 21
// (kDosDriveNotReady) and the result is 21 as well. `trapped_error` is left alone otherwise, so a
// screen passes its own error state.
int list_directory(const DosMachine& machine, int form, std::string_view search_path,
                   int mask_length, int files_only, int limit, std::string& text,
                   std::span<int> codes, int& count, int& trapped_error);
// The same, and the host's own name of each entry written into host_names (entry i at i - 1, the
// vector emptied first), for a screen that shows what an 8.3 name stands for.
int list_directory(const DosMachine& machine, int form, std::string_view search_path,
                   int mask_length, int files_only, int limit, std::string& text,
                   std::span<int> codes, int& count, int& trapped_error,
                   std::vector<std::string>& host_names);

// The 12-column 8.3 layout of a name ("ABC.MID" gives "ABC     .MID", ".." gives ".." and ten
// blanks).
std::string listing_name_field(std::string_view dos_name);

// The 37-character line and the entry code of one entry in the view.
std::string listing_line(const DosEntry& entry);
int entry_code(const DosEntry& entry);

// The 8.3 name that line `index` (1-based) of a full-form text stands for: the base (columns 1-8)
// and, when columns 10-12 hold one, "." and the extension.
std::string listed_name(std::string_view text, int index);

}  // namespace quon
