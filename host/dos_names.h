// The 8.3 names of a host directory: which host names fit as they are, and the VFAT-style
// aliases of those that do not. Pure text work; nothing here touches the disk.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quon {

// The 8.3 name of a host name (UTF-8) that fits one: a base of 1-8 and an extension of 0-3
// Shift-JIS bytes, at most one dot, only characters DOS allowed. Upper case, Shift-JIS. False when
// the name does not fit (also for names that are not UTF-8 or do not convert).
bool dos_name_if_fits(std::string_view host_name, std::string& dos_name);

// The 8.3 names of all entries of one directory, in the order of `host_names`. Names that fit keep
// their own (the first in sorted order, when several differ only by letter case); the others get
// aliases numbered in the sorted order of their host names, so the result does not depend on the
// order of the input. "." and ".." stay as they are.
std::vector<std::string> dos_names_of_directory(const std::vector<std::string>& host_names);

// What one directory has handed out: the 8.3 name each host name got, and which names are taken.
// Kept for the life of the process, so that a name keeps its 8.3 name while others come and go,
// and a name that has gone keeps its alias from being given to another file.
struct DirectoryAliases {
  std::unordered_map<std::string, std::string> dos_of_host;  // every host name seen
  std::unordered_map<std::string, std::string> host_of_dos;  // every 8.3 name given, and to whom
  std::unordered_map<std::string, int> next_number;          // per alias stem
  std::unordered_map<std::string, int> number_of_base;       // the number a base got first
};

// The 8.3 names of the entries of one directory, in the order of `host_names`, as `given` has
// handed them out; names it has not seen get theirs now and are added to it. With an empty
// record this is dos_names_of_directory. A new name gets its real 8.3 name when nobody holds it,
// or when the name that held it as its own real name has gone (a file named SONG.MID is
// SONG.MID); otherwise an alias with the number its base already has, if that alias is free, or
// else the stem's next number that gives no name already given. Aliases are never given twice.
std::vector<std::string> dos_names_keeping(const std::vector<std::string>& host_names,
                                           DirectoryAliases& given);

// The index in `host_names` of the entry whose 8.3 name is `dos_name` (upper case), or -1: the
// answer dos_names_of_directory gives, found without working out every alias when the name is
// one that no alias can be (ASCII without "~"), as are most names the system asks for.
long find_by_dos_name(const std::vector<std::string>& host_names, const std::string& dos_name);

// A Shift-JIS text with its ASCII letters in upper case; the second byte of a double-byte
// character is never touched.
std::string dos_upper(std::string_view text);

}  // namespace quon
