#include "host/dos_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "base/sjis.h"
#include "host/dos_alias_memo.h"
#include "host/dos_listing.h"
#include "host/dos_names.h"

namespace quon {

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// The components between separators, Shift-JIS aware; empty ones are kept so that the caller
// sees a trailing separator.
std::vector<std::string_view> dos_components(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_text_lead_byte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) {
      ++i;
    } else if (is_separator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string joined(const std::string& dir, std::string_view name) {
  return (dir == "/" ? "/" : dir + "/") + std::string(name);
}

bool is_directory(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& host_path) {
  struct stat st;
  return lstat(host_path.c_str(), &st) == 0;
}

// The host name a DOS name is created under: its UTF-8 form, or the bytes as they are when they
// are no Shift-JIS text, so nothing the caller wrote is lost.
std::string host_name_as_written(std::string_view dos_name) {
  // ASCII is the same in both, and most names and paths are ASCII alone.
  if (std::all_of(dos_name.begin(), dos_name.end(),
                  [](char c) { return static_cast<uint8_t>(c) < 0x80; })) {
    return std::string(dos_name);
  }
  std::string utf8;
  return utf8_from_sjis(dos_name, utf8) ? utf8 : std::string(dos_name);
}

// The host name of a DOS component in a directory, or false. The 8.3 names come first (letter
// case ignored, aliases included); a host name given exactly is found too, so that names taken
// from a listing's host side also work. A directory that may be entered but not read is asked
// for the name as written.
bool find_in_directory(const DosMachine& machine, const std::string& host_dir,
                       std::string_view component, std::string& host_name, std::string& dos_name) {
  std::string wanted = dos_upper(component);
  // DOS reads "NAME." as "NAME".
  while (wanted.size() > 1 && wanted.back() == '.' && wanted != "..") wanted.pop_back();
  std::string written = host_name_as_written(component);

  std::vector<std::string> names;
  if (int error = read_host_names(host_dir, names)) {
    if (error != EACCES || !exists(joined(host_dir, written))) return false;
    host_name = written;
    if (!dos_name_if_fits(written, dos_name)) dos_name = wanted;
    return true;
  }
  std::vector<std::string> dos_names = remembered_dos_names(machine, host_dir, names);
  for (size_t i = 0; i < names.size(); ++i) {
    if (dos_names[i] == wanted) {
      host_name = names[i];
      dos_name = wanted;
      return true;
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == component || names[i] == written) {
      host_name = names[i];
      dos_name = dos_names[i];
      return true;
    }
  }
  return false;
}

// The host name of a component on a drive whose names are taken as written: the name itself,
// when it is there.
bool find_as_written(const std::string& host_dir, std::string_view component,
                     std::string& host_name, std::string& dos_name) {
  host_name = host_name_as_written(component);
  dos_name = std::string(component);
  return exists(joined(host_dir, host_name));
}

// The host path that a host path of the system's texts names. The text is Shift-JIS like every
// text there; on disk it is UTF-8. Bytes that are not Shift-JIS (a value that could not be
// converted on its way in) stay as they are. A name with "~" that is not on disk is looked up
// among the 8.3 names of its directory, so that a name the texts cannot hold, written by its
// alias (system_path_of_host), finds its place.
std::string host_path_of_text(const DosMachine& machine, std::string_view path) {
  if (path.find('~') == std::string_view::npos) return host_name_as_written(path);
  std::string host_path = "/";
  size_t start = 1;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view component = path.substr(start, slash - start);
    start = slash + 1;
    if (component.empty()) continue;
    std::string host_name = host_name_as_written(component);
    std::string dos_name;
    if (component.find('~') != std::string_view::npos && !exists(joined(host_path, host_name))) {
      find_in_directory(machine, host_path, component, host_name, dos_name);
    }
    host_path = joined(host_path, host_name);
  }
  if (path.back() == '/' && host_path != "/") host_path += '/';
  return host_path;
}

ResolvedPath resolve_host_path(const DosMachine& machine, std::string_view path) {
  ResolvedPath place;
  place.names_directory = path.back() == '/';
  place.host_path = host_path_of_text(machine, path);
  while (place.host_path.size() > 1 && place.host_path.back() == '/') place.host_path.pop_back();
  struct stat st;
  if (stat(place.host_path.c_str(), &st) == 0) {
    place.status = place.names_directory && !S_ISDIR(st.st_mode) ? kDosPathNotFound : kDosOk;
  } else {
    size_t slash = place.host_path.rfind('/');
    std::string parent = slash == 0 ? "/" : place.host_path.substr(0, slash);
    place.status =
        !place.names_directory && is_directory(parent) ? kDosFileNotFound : kDosPathNotFound;
  }
  return place;
}

// A host name the system's texts hold as it is: its Shift-JIS form turns back into the same
// name (CP932 turns "¥" into a backslash), and it has no blank, which would end a command's
// program word.
bool text_holds_exactly(const std::string& host_name, std::string& text) {
  std::string back;
  return host_name.find(' ') == std::string::npos && sjis_from_utf8(host_name, text) &&
         utf8_from_sjis(text, back) && back == host_name;
}

// The 8.3 name the machine gives a host name in a directory; false when the name is not there.
// In a directory that may be entered but not read, only a name that fits 8.3 has one.
bool given_dos_name(const DosMachine& machine, const std::string& host_dir,
                    const std::string& host_name, std::string& dos_name) {
  std::vector<std::string> names;
  if (read_host_names(host_dir, names) != 0) {
    return exists(joined(host_dir, host_name)) && dos_name_if_fits(host_name, dos_name);
  }
  std::vector<std::string> dos_names = remembered_dos_names(machine, host_dir, names);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == host_name) {
      dos_name = dos_names[i];
      return true;
    }
  }
  return false;
}

}  // namespace

ResolvedPath resolve_path(const DosMachine& machine, std::string_view path) {
  ResolvedPath place;
  if (path.find('\0') != std::string_view::npos) return place;  // no host call could name it
  if (!path.empty() && path[0] == '/') return resolve_host_path(machine, path);

  place.drive = machine.current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    place.drive = letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
    path.remove_prefix(2);
  }
  if (place.drive < 1 || place.drive > 26 || machine.mounts[place.drive].empty()) return place;

  // Lexically first: ".." at the root stays at the root, so a path cannot leave its drive.
  std::vector<std::string> wanted;
  if (path.empty() || !is_separator(path[0])) {
    for (std::string_view part : dos_components(machine.current_dirs[place.drive])) {
      if (!part.empty()) wanted.emplace_back(part);
    }
  }
  std::vector<std::string_view> parts = dos_components(path);
  for (std::string_view part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!wanted.empty()) wanted.pop_back();
      continue;
    }
    wanted.emplace_back(part);
  }
  std::string_view last = parts.back();
  place.names_directory = last.empty() || last == "." || last == "..";

  place.host_path = machine.mounts[place.drive];
  // A drive whose names are taken as written is a directory the program made: not looked at.
  const bool as_written = machine.names_as_written[place.drive];
  if (!as_written && !is_directory(place.host_path)) return place;  // a drive that is not ready
  for (size_t i = 0; i < wanted.size(); ++i) {
    std::string host_name;
    std::string dos_name;
    const bool found =
        as_written ? find_as_written(place.host_path, wanted[i], host_name, dos_name)
                   : find_in_directory(machine, place.host_path, wanted[i], host_name, dos_name);
    if (!found) {
      bool is_last = i + 1 == wanted.size();
      place.status = is_last && !place.names_directory ? kDosFileNotFound : kDosPathNotFound;
      for (; i < wanted.size(); ++i) {
        place.host_path = joined(place.host_path, host_name_as_written(wanted[i]));
        place.dos_components.push_back(dos_upper(wanted[i]));
      }
      return place;
    }
    place.host_path = joined(place.host_path, host_name);
    place.dos_components.push_back(dos_name);
    if (i + 1 < wanted.size() && !is_directory(place.host_path)) return place;
  }
  place.status =
      place.names_directory && !is_directory(place.host_path) ? kDosPathNotFound : kDosOk;
  return place;
}

DosError resolve_dos_path(const DosMachine& machine, std::string_view path,
                          std::string& host_path) {
  ResolvedPath place = resolve_path(machine, path);
  host_path = place.host_path;
  return place.status;
}

bool is_drive_root(const DosMachine& machine, const ResolvedPath& place) {
  if (place.drive != 0) return place.dos_components.empty();
  std::vector<std::string> below;
  return place.host_path == "/" ||
         (deepest_mount(machine, normal_host_path(place.host_path), below) != 0 && below.empty());
}

void split_last_component(std::string_view path, std::string_view& directory,
                          std::string_view& last) {
  size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  for (size_t i = start; i < path.size(); ++i) {
    if (is_text_lead_byte(static_cast<uint8_t>(path[i])) && i + 1 < path.size()) {
      ++i;
    } else if (is_separator(path[i])) {
      start = i + 1;
    }
  }
  directory = path.substr(0, start);
  last = path.substr(start);
}

std::string normal_host_path(std::string_view host_path) {
  std::vector<std::string_view> kept;
  size_t start = 0;
  while (start <= host_path.size()) {
    size_t slash = host_path.find('/', start);
    if (slash == std::string_view::npos) slash = host_path.size();
    std::string_view part = host_path.substr(start, slash - start);
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    start = slash + 1;
  }
  std::string out;
  for (std::string_view part : kept) out += "/" + std::string(part);
  return out.empty() ? "/" : out;
}

int deepest_mount(const DosMachine& machine, const std::string& host_path,
                  std::vector<std::string>& below) {
  int best = 0;
  size_t best_length = 0;
  std::string best_rest;
  for (int drive = 1; drive <= 26; ++drive) {
    const std::string& mount = machine.mounts[drive];
    if (mount.empty()) continue;
    // The working directory comes from the kernel without symbolic links; a mount may have them.
    std::string forms[2] = {mount, mount};
    if (char* real = realpath(mount.c_str(), nullptr)) {
      forms[1] = real;
      std::free(real);
    }
    for (const std::string& form : forms) {
      bool holds = form == "/" || host_path == form ||
                   (host_path.compare(0, form.size(), form) == 0 && host_path[form.size()] == '/');
      size_t length = form == "/" ? 0 : form.size();
      if (holds && (best == 0 || length > best_length)) {
        best = drive;
        best_length = length;
        best_rest = host_path.substr(length);
      }
    }
  }
  below.clear();
  for (std::string_view part : dos_components(best_rest)) {
    if (!part.empty()) below.emplace_back(part);
  }
  return best;
}

std::string dos_directory_text(const std::vector<std::string>& dos_components) {
  std::string text = "\\";
  for (const std::string& name : dos_components) text += name + "\\";
  return text;
}

DosError dos_path_of_host(const DosMachine& machine, const std::string& host_path,
                          std::string& dos_path) {
  dos_path.clear();
  if (host_path.empty() || host_path[0] != '/') return kDosPathNotFound;
  std::vector<std::string> below;
  int drive = deepest_mount(machine, normal_host_path(host_path), below);
  if (drive == 0) return kDosPathNotFound;

  std::string dir = machine.mounts[drive];
  std::string text = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
  for (size_t i = 0; i < below.size(); ++i) {
    std::string dos_name;
    if (!given_dos_name(machine, dir, below[i], dos_name)) return kDosPathNotFound;
    dir = joined(dir, below[i]);
    text += dos_name;
    if (i + 1 < below.size() || host_path.back() == '/') text += "\\";
  }
  dos_path = text;
  return kDosOk;
}

bool system_path_of_host(const DosMachine& machine, const std::string& host_path,
                         std::string& text) {
  text.clear();
  if (host_path.empty() || host_path[0] != '/') {
    sjis_from_utf8(host_path, text);
    return false;
  }
  std::string host_dir = "/";
  text = "/";
  size_t start = 1;
  while (start < host_path.size()) {
    size_t slash = host_path.find('/', start);
    if (slash == std::string::npos) slash = host_path.size();
    std::string name = host_path.substr(start, slash - start);
    start = slash + 1;
    if (name.empty()) continue;
    std::string shown;
    if (!text_holds_exactly(name, shown) && !given_dos_name(machine, host_dir, name, shown)) {
      sjis_from_utf8(name, shown);  // names nothing on disk: no alias to write it by
    }
    if (text.back() != '/') text += '/';
    text += shown;
    host_dir = joined(host_dir, name);
  }
  if (host_path.back() == '/' && text.back() != '/') text += '/';
  // Exact when the view finds the same place by the text.
  return normal_host_path(host_path_of_text(machine, text)) == normal_host_path(host_path);
}

DosError text_to_write(const DosMachine& machine, std::string_view path, std::string& host_path,
                       bool& exists, mode_t& mode) {
  exists = false;
  mode = 0;
  std::string_view directory;
  std::string_view name;
  split_last_component(path, directory, name);
  // DOS could not create a name of dots only, nor one with a wildcard in it.
  if (name.find_first_not_of('.') == std::string_view::npos ||
      name.find_first_of("*?") != std::string_view::npos) {
    return kDosPathNotFound;
  }
  const DosError status = resolve_dos_path(machine, path, host_path);
  if (status == kDosPathNotFound) return kDosPathNotFound;
  if (status == kDosOk) {
    struct stat st;
    if (stat(host_path.c_str(), &st) != 0) return dos_error_of(errno);
    if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
    if (access(host_path.c_str(), W_OK) != 0) return kDosAccessDenied;  // read-only: kept
    exists = true;
    mode = st.st_mode & 07777;
  }
  return kDosOk;
}

DosError dos_error_of(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    default:
      return kDosAccessDenied;
  }
}

}  // namespace quon
