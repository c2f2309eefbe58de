/*
 * Turns a directory search into fixed-width text lines with a parallel entry code for each, and
 * turns such a line back into a name. One search fills a list of entries; the mask and the
 * attributes then decide which of them are written, subdirectories ahead of files. The line, its
 * code and its host name share one index, which is the running count. Reading a name back relies
 * on the same columns that the line builder fills, so the two must change together.
 */
#include "filer/listing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/dos_search.h"

namespace quon {

namespace {

// The two-digit forms of the date and time fields; any year gives its last two digits.
std::string two_digits(int value) {
  // The remainder keeps the sign of the value in C++, so -1 stays -1 here and the next step makes
  // it 99; 2024 gives 24.
  value %= 100;
  if (value < 0) value += 100;
  char text[3] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10), 0};
  return text;
}

}  // namespace

std::string listing_name_field(std::string_view dos_name) {
  std::string field(12, ' ');
  if (dos_name == "." || dos_name == "..") {
    field.replace(0, dos_name.size(), dos_name);
    return field;
  }
  // Without a dot the position is npos, so the minimum below takes up to eight characters and the
  // extension columns stay blank.
  size_t dot = dos_name.find('.');  // no second byte of a Shift-JIS character is a dot
  std::string_view base = dos_name.substr(0, std::min<size_t>(dot, 8));
  field.replace(0, base.size(), base);
  if (dot != std::string_view::npos) {
    std::string_view extension = dos_name.substr(dot + 1, 3);
    field[8] = '.';
    field.replace(9, extension.size(), extension);
  }
  return field;
}

// The first attribute that matches wins: system, then hidden, then read-only. A hidden, read-only
// file is therefore 1, and a directory with the same attributes 11.
int entry_code(const DosEntry& entry) {
  int code = entry.attributes & kSystem     ? kSystemFileCode
             : entry.attributes & kHidden   ? kHiddenFileCode
             : entry.attributes & kReadOnly ? kReadOnlyFileCode
                                            : kPlainFileCode;
  if (!(entry.attributes & kDirectory)) return code;
  return code == kPlainFileCode ? kPlainDirectoryCode : code + 10;
}

std::string listing_line(const DosEntry& entry) {
  std::string line = listing_name_field(entry.dos_name);
  line += entry.attributes & kDirectory ? "    <dir>" : format_size_field(entry.size);
  const std::tm& t = entry.modified;
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 come out as "24-01".
  line += "  " + two_digits(t.tm_year + 1900) + "-" + two_digits(t.tm_mon + 1) + "-" +
          two_digits(t.tm_mday) + " " + two_digits(t.tm_hour) + ":" + two_digits(t.tm_min);
  line.resize(kListingLineLength, ' ');
  return line;
}

std::string listed_name(std::string_view text, int index) {
  if (index < 1 || static_cast<size_t>(index) * kListingLineLength > text.size()) return {};
  std::string_view line = text.substr((index - 1) * kListingLineLength, kListingLineLength);
  auto trimmed = [](std::string_view part) {
    size_t end = part.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : part.substr(0, end + 1);
  };
  std::string name(trimmed(line.substr(0, 8)));
  // Offset 9 skips the dot column, so "ABC     .MID" is put together again as "ABC.MID".
  std::string_view extension = trimmed(line.substr(9, 3));
  if (name == "..") return name;
  if (!extension.empty()) name += "." + std::string(extension);
  return name;
}

int list_directory(const DosMachine& machine, int form, std::string_view search_path,
                   int mask_length, int files_only, int limit, std::string& text,
                   std::span<int> codes, int& count, int& trapped_error) {
  std::vector<std::string> host_names;
  return list_directory(machine, form, search_path, mask_length, files_only, limit, text, codes,
                        count, trapped_error, host_names);
}

int list_directory(const DosMachine& machine, int form, std::string_view search_path,
                   int mask_length, int files_only, int limit, std::string& text,
                   std::span<int> codes, int& count, int& trapped_error,
                   std::vector<std::string>& host_names) {
  count = 0;
  host_names.clear();
  // Keeps the write to codes[count] inside the span. The check for a limit below 1 must follow,
  // because write stores an entry before it compares the count.
  limit = std::min<int>(limit, static_cast<int>(codes.size()));
  if (limit < 1) return kListingLimitReached;
  mask_length = std::clamp<int>(mask_length, 0, static_cast<int>(search_path.size()));
  // With "C:\SONGS\*.mid" and 5, the first 9 characters are the directory and the last 5 the mask.
  std::string directory(search_path.substr(0, search_path.size() - mask_length));
  std::string_view mask = search_path.substr(search_path.size() - mask_length);
  const size_t width = form == kFullForm ? kListingLineLength : kNameLineLength;
  if (text.size() < limit * width) text.resize(limit * width, ' ');

  // Writes one entry; false once the limit is reached.
  auto write = [&](const DosEntry& entry) {
    std::string line = form == kFullForm ? listing_line(entry) : entry.dos_name;
    line.resize(width, ' ');
    // The line was brought to exactly the width, so the replacement moves no later line; entry 3
    // in the full form starts at offset 74.
    text.replace(count * width, width, line);
    codes[count] = entry_code(entry);
    host_names.push_back(entry.host_name);
    return ++count < limit;
  };
  // A critical error abandons the whole call, whatever was written.
  auto abandon = [&] {
    count = 0;
    host_names.clear();
    trapped_error = kDosDriveNotReady;
    return kDosDriveNotReady;
  };

  // One read of the directory serves both passes, so they see the same entries. The mask is
  // matched here, never taken as part of a path.
  std::vector<DosEntry> found;
  DosError searched =
      dos_search(machine, directory + "*.*", kDirectory | kReadOnly | kHidden | kSystem, found);
  if (searched == kDosDriveNotReady) return abandon();
  // Running out of entries or finding none is a normal end and goes on to the passes below; other
  // errors return with count still 0.
  if (searched != kDosOk && searched != kDosNoMoreFiles && searched != kDosFileNotFound) {
    return searched;
  }
  if (files_only == 0) {
    // Hidden and system directories stay out, as the DOS search for directories left them out.
    for (const DosEntry& entry : found) {
      if (!(entry.attributes & kDirectory) || !search_admits(kDirectory, entry.attributes))
        continue;
      if (!write(entry)) return kListingLimitReached;
    }
  }
  // Only files set this, so three subdirectories and no matching file give result 2 with a count
  // of 3.
  bool matched = false;
  for (const DosEntry& entry : found) {
    if ((entry.attributes & kDirectory) || !dos_mask_matches(mask, entry.dos_name)) continue;
    matched = true;
    if (!write(entry)) return kListingLimitReached;
  }
  return matched ? kSearchNoMoreFiles : kSearchFileNotFound;
}

}  // namespace quon
