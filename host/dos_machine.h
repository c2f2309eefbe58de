// The DOS machine that the system believes it runs on, made of the host's directories.
//
// Drive letters are mounts of host directories (setting QUON_DRIVES, for instance
// "C=/;D=/home/me/midi"); every directory shows its entries under 8.3 names, real ones where a
// host name fits and stable aliases (MYSONG~1.MID) where it does not. Everything above the host
// layer speaks DOS paths ("C:\SONGS\A.MID", "\SONGS\", "A.MID") and reaches the files through the
// procedures here. Host paths (starting with "/") are accepted wherever a path is, so that a
// setting may name a host directory directly.
//
// Results are DOS error numbers (DosError). A drive letter without a mount behaves like a drive
// that is not ready.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quon {

// The DOS error numbers that the file and directory services report.
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosAccessDenied = 5,
  kDosInvalidDrive = 15,
  kDosNoMoreFiles = 18,    // the directory search has gone through every entry
  kDosDriveNotReady = 21,  // the critical error of a drive that cannot be read at all
};

// The 8.3 names handed out so far, per host directory (host/dos_alias_memo.h).
struct DosAliasMemo;
std::shared_ptr<DosAliasMemo> new_dos_alias_memo();

struct DosMachine {
  std::array<std::string, 27> mounts;        // host directory of drive 1..26 (A..Z); empty: none
  int drive_count = 0;                       // highest mounted letter
  int current_drive = 0;                     // 1 = A
  std::array<std::string, 27> current_dirs;  // per drive: "\" or "\SONGS\OLD\" (8.3 names)
  // Per drive: names on it are taken exactly as written, not looked up in the 8.3 view. For a
  // private directory whose every name the program makes itself in the view's form (quon-merge's
  // work directory): no lookup lists a directory, however many files it holds.
  std::array<bool, 27> names_as_written{};
  // Filled through a const machine by every look at a directory, as a cache is; shared by
  // copies, since they see the same disk and must give the same names. Null: numbered afresh.
  std::shared_ptr<DosAliasMemo> aliases = new_dos_alias_memo();
};

// DOS file attribute bits, as the directory search reports them.
enum DosAttribute : uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kDirectory = 0x10,
};

// One entry of a directory in the 8.3 view.
struct DosEntry {
  std::string dos_name;   // 8.3 name in upper case, Shift-JIS ("MYSONG~1.MID", "..")
  std::string host_name;  // the name on disk
  uint8_t attributes = 0;
  uint64_t size = 0;   // bytes; 0 for a directory
  std::tm modified{};  // local time
};

// Sets up the drives from a QUON_DRIVES value (null, empty or only separators: C=/ and the user's
// home as D:, C=/ alone when the home is "/" or unknown) and makes the drive that
// holds `host_cwd` current, with that directory as its current directory (the deepest mount
// wins; no mount holds it: the lowest mounted letter at its root). Returns 0, or 1 with a message
// in `error` for a malformed setting (what is wrong with it; the caller names the setting). Does
// not change the process's working directory.
int start_dos_machine(DosMachine& machine, const char* drives_setting, const std::string& host_cwd,
                      std::string& error);

// The entries of a host directory in the 8.3 view, in the kernel's order, "." and ".." left out,
// with the names the machine has handed out for them. Returns 0, or an errno value when the
// directory cannot be read.
int list_host_directory(const DosMachine& machine, const std::string& host_dir,
                        std::vector<DosEntry>& entries);
// The same with the names numbered afresh, as a new process would show them.
int list_host_directory(const std::string& host_dir, std::vector<DosEntry>& entries);

// The entries of the directory a DOS path (or host path) names, as the DOS directory search gives
// them: ".." first in every directory but a drive's root, then the entries in the kernel's order;
// "." never. Returns 0, 3 when the directory does not exist or the drive has no mount, or 5 when
// it cannot be read.
DosError list_dos_directory(const DosMachine& machine, std::string_view path,
                            std::vector<DosEntry>& entries);

// True when the 8.3 name matches a DOS wildcard mask ("*.MID", "_TMP_*.*", "A?.*"), letter case
// ignored, "*" and "?" over the 8-character name and the 3-character extension.
bool dos_mask_matches(std::string_view mask, std::string_view dos_name);

// The host path of a DOS path (drive, absolute or relative to the drive's current directory) or
// of a host path. Each component is found case-insensitively, aliases included; components that
// resolve to nothing are kept as written, so the result also names a file that is to be created.
// Returns 0 when every component exists, 2 (file not found) when only the last one is missing,
// 3 (path not found) when a directory is missing or the drive has no mount.
DosError resolve_dos_path(const DosMachine& machine, std::string_view path, std::string& host_path);

// The DOS form of a host path under the mounts ("C:\HOME\ME\MYMUSI~1\"), directories ending in a
// backslash when `host_path` ends in "/"; a drive's root is always "C:\". Returns 0, or 3 when no
// mount holds it or a component of it does not exist.
DosError dos_path_of_host(const DosMachine& machine, const std::string& host_path,
                          std::string& dos_path);

// A host path (UTF-8) as the system's texts (Shift-JIS) write it, whether a mount holds it or
// not: the host path itself, with each name that a text cannot hold exactly (a blank, or a
// character that Shift-JIS lacks or turns into another, as "¥" becomes a backslash) written by
// its 8.3 name, which the view finds again ("/home/josé/" is "/home/JOS~1/"). Returns true when
// the text names exactly that place; false when a name Shift-JIS cannot hold is not on disk, so
// that it has no 8.3 name (the text then holds what converts of it, and must not be taken for
// the path). A missing name that converts exactly is written as it is, blanks and all.
bool system_path_of_host(const DosMachine& machine, const std::string& host_path,
                         std::string& text);

// Files. Each returns 0 or a DOS error number (2 file not found, 3 path not found, 5 access
// denied).
bool dos_file_exists(const DosMachine& machine, std::string_view path);  // files only
DosError dos_delete_file(const DosMachine& machine, std::string_view path);
// Deletes the files that a path with a wildcard mask in its last component names.
DosError dos_delete_matching(const DosMachine& machine, std::string_view pattern);

// Drives and directories, as the operating system's services would do them.
// 1 = A; 15 when it has no mount. Also makes the drive's current directory the process's working
// directory; 3 when that cannot be entered (the drive is selected all the same).
DosError dos_select_drive(DosMachine& machine, int drive);
// Changes the current directory of the drive the path names (a DOS path or a host path under a
// mount), and the process's working directory when that drive is the current one.
DosError dos_change_directory(DosMachine& machine, std::string_view path);
// The current directory of a drive (0 = the current drive) without drive and leading backslash
// ("SONGS\OLD"; "" for the root). Returns 0, or 15 (invalid drive).
DosError dos_current_directory(const DosMachine& machine, int drive, std::string& directory);
// The host directory of the current drive's current directory (where commands and the merge run);
// empty when the current drive has no mount.
std::string dos_current_host_directory(const DosMachine& machine);
// Bytes available to the user on the drive's file system (0 = the current drive); -1 when the
// drive cannot be asked.
int64_t dos_free_space(const DosMachine& machine, int drive);

// Text files in the DOS convention: lines end in CR LF on writing; CR LF or LF on reading.
struct DosTextFile {
  std::FILE* file = nullptr;
  std::string host_path;  // where it is on disk
};
DosError dos_open_text(const DosMachine& machine, std::string_view path, DosTextFile& file);
// Creates or replaces the file; a name that resolves to nothing is created as written.
DosError dos_create_text(const DosMachine& machine, std::string_view path, DosTextFile& file);
// False at the end of the file, or at a line holding only Ctrl-Z, which ends the text.
bool dos_read_line(DosTextFile& file, std::string& line);
void dos_write_line(DosTextFile& file, std::string_view line);
void dos_close(DosTextFile& file);

// A file size in the 9-character field of the directory listing: the digits right-aligned up to
// 999,999,999 bytes, above that one decimal and a unit ("  1234.5M"; M, G, T, P of 1024).
std::string format_size_field(uint64_t size);

}  // namespace quon
