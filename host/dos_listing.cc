#include "host/dos_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_alias_memo.h"
#include "host/dos_machine.h"
#include "host/dos_names.h"
#include "host/dos_paths.h"

namespace quon {

namespace {

// File systems that the kernel makes up (processes, devices, settings): their directories are
// system directories, which the directory search of the tree leaves out.
bool is_pseudo_file_system(const std::string& host_path) {
  // devtmpfs reports the magic number of tmpfs, so /dev is known by its place.
  if (host_path == "/dev") return true;
  struct statfs fs;
  // A path that cannot be asked counts as an ordinary file system, so its directory is not marked
  // as system.
  if (statfs(host_path.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case BINFMTFS_MAGIC:
    case SELINUX_MAGIC:
    case EFIVARFS_MAGIC:
    case NSFS_MAGIC:
    case 0x19800202:  // mqueue
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
      return true;
    default:
      return false;
  }
}

// Below "/" the plain form would give "//dev", which the comparison with "/dev" in list_with_names
// would miss.
std::string joined(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

int read_host_names(const std::string& host_dir, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) return errno;
  // readdir returns null both at the end and on failure; errno tells the two apart only if it was
  // zero before.
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  // Saved first, because closedir may overwrite errno.
  int error = errno;
  closedir(dir);
  return error;
}

namespace {

// `machine` null: the names numbered afresh. A mask keeps only the entries whose 8.3 name it
// matches; the others are not looked at, so that a search of a large directory for a few files
// asks the host only about those.
int list_with_names(const DosMachine* machine, const std::string& host_dir, std::string_view mask,
                    std::vector<DosEntry>& entries) {
  entries.clear();
  std::vector<std::string> names;
  if (int error = read_host_names(host_dir, names)) return error;
  std::vector<std::string> dos_names = machine != nullptr
                                           ? remembered_dos_names(*machine, host_dir, names)
                                           : dos_names_of_directory(names);

  // The directory itself is asked about once, at the first entry kept.
  int dir_fd = -1;
  struct stat dir_stat;
  bool dir_known = false;
  bool dir_is_pseudo = false;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!mask.empty() && !dos_mask_matches(mask, dos_names[i])) continue;
    if (dir_fd < 0) {
      dir_fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir_fd < 0) return errno;
      dir_known = fstat(dir_fd, &dir_stat) == 0;
      dir_is_pseudo = is_pseudo_file_system(host_dir);
    }
    const std::string& name = names[i];
    struct stat st;
    if (fstatat(dir_fd, name.c_str(), &st, 0) != 0 &&
        fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // gone since the directory was read
    }
    DosEntry entry;
    entry.dos_name = dos_names[i];
    entry.host_name = name;
    if (name[0] == '.') entry.attributes |= kHidden;
    if (faccessat(dir_fd, name.c_str(), W_OK, 0) != 0) entry.attributes |= kReadOnly;
    if (S_ISDIR(st.st_mode)) {
      entry.attributes |= kDirectory;
      // Only a mount point can lie on another file system than its parent.
      bool own_file_system = dir_known && st.st_dev != dir_stat.st_dev;
      std::string path = joined(host_dir, name);
      if (dir_is_pseudo || path == "/dev" || (own_file_system && is_pseudo_file_system(path))) {
        entry.attributes |= kSystem;
      }
    } else {
      if (!S_ISREG(st.st_mode) || dir_is_pseudo) entry.attributes |= kSystem;
      entry.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    }
    time_t modified = st.st_mtime;
    localtime_r(&modified, &entry.modified);
    entries.push_back(std::move(entry));
  }
  if (dir_fd >= 0) close(dir_fd);
  return 0;
}

}  // namespace

int list_host_directory(const DosMachine& machine, const std::string& host_dir,
                        std::vector<DosEntry>& entries) {
  return list_with_names(&machine, host_dir, {}, entries);
}

int list_host_directory(const std::string& host_dir, std::vector<DosEntry>& entries) {
  return list_with_names(nullptr, host_dir, {}, entries);
}

int list_host_files_matching(const DosMachine& machine, const std::string& host_dir,
                             std::string_view mask, std::vector<DosEntry>& entries) {
  return list_with_names(&machine, host_dir, mask, entries);
}

DosEntry dos_parent_entry(const std::string& host_dir) {
  DosEntry parent;
  parent.dos_name = parent.host_name = "..";
  parent.attributes = kDirectory;  // as DOS shows it, whatever the parent is
  struct stat parent_stat;
  // If the parent cannot be read, the entry is still returned, with its time left zeroed.
  if (stat(joined(host_dir, "..").c_str(), &parent_stat) == 0) {
    time_t modified = parent_stat.st_mtime;
    localtime_r(&modified, &parent.modified);
  }
  return parent;
}

DosError list_dos_directory(const DosMachine& machine, std::string_view path,
                            std::vector<DosEntry>& entries) {
  entries.clear();
  ResolvedPath place = resolve_path(machine, path);
  struct stat st;
  if (place.status != 0 || stat(place.host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return kDosPathNotFound;
  }
  // Collected apart from the caller's vector, which therefore stays empty on failure and can take
  // ".." first on success.
  std::vector<DosEntry> found;
  if (int error = list_host_directory(machine, place.host_path, found)) {
    // The directory may vanish or be replaced after the stat above; that still reports 3, other
    // failures 5.
    return error == ENOENT || error == ENOTDIR ? kDosPathNotFound : kDosAccessDenied;
  }
  if (!is_drive_root(machine, place)) entries.push_back(dos_parent_entry(place.host_path));
  for (DosEntry& entry : found) entries.push_back(std::move(entry));
  return kDosOk;
}

}  // namespace quon
