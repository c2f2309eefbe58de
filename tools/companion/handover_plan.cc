/*
 * Turns what a run left in the store into the host directory and the shell command lines to run.
 * The saved drive and path give the directory; the command line is first scanned for file macros,
 * and it is filled once per file only if it has some and files are marked. Each index leads from
 * its listing line to a DOS name, then to the name on disk, then to the macro values.
 */
#include "tools/companion/handover_plan.h"

#include <cstdlib>

#include "base/companion_wire.h"
#include "base/sjis.h"
#include "host/host_command.h"

namespace quon {

namespace {

std::string base_name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's real name on disk, or the DOS name as a host text when it is not there.
std::string host_name_of(const DosMachine& machine, const std::string& directory,
                         const std::string& dos_name) {
  std::string host_path;
  // The directory is joined as it stands, so it must end with a backslash; an empty one leaves the
  // bare DOS name to resolve.
  if (resolve_dos_path(machine, directory + dos_name, host_path) == 0) {
    return base_name_of(host_path);
  }
  std::string utf8;
  utf8_from_sjis(dos_name, utf8);
  return utf8;
}

}  // namespace

std::string marked_dos_name(std::string_view list_text, int index) {
  int magnitude = std::abs(index);
  if (magnitude < 1) return {};
  size_t start = static_cast<size_t>(magnitude - 1) * kListingLineLength;
  // Only the 12 name characters need to be there, so a last line cut short after them still
  // counts.
  if (start + 12 > list_text.size()) return {};
  std::string_view line = list_text.substr(start, 12);
  std::string name(trim_blanks(line.substr(0, 8)));
  std::string_view extension = trim_blanks(line.substr(9, 3));
  if (name.empty()) return {};
  if (!extension.empty()) name += "." + std::string(extension);
  return name;
}

std::string fill_file_macros(std::string_view command_line, const FileMacroValues& values,
                             bool& found) {
  enum Quoting { kBare, kSingle, kDouble } quoting = kBare;
  found = false;
  std::string result;
  for (size_t i = 0; i < command_line.size(); ++i) {
    char c = command_line[i];
    char next = i + 1 < command_line.size() ? command_line[i + 1] : '\0';
    if (quoting == kSingle) {
      if (c == '\'') quoting = kBare;
      result += c;
      continue;
    }
    if (c == '\\' && i + 1 < command_line.size()) {
      // The escaped character is copied along unexamined, so \$c stays literal and \" does not
      // change the quoting.
      result += c;
      result += next;
      ++i;
      continue;
    }
    if (c == '$' && (next == 'c' || next == 'x' || next == 'e')) {
      const std::string& value = next == 'c'   ? values.full
                                 : next == 'x' ? values.name
                                               : values.extension;
      found = true;
      // Inside double quotes: close them, the value as its own word, open them again.
      result += quoting == kDouble ? "\"" + value + "\"" : value;
      // Skips the macro's letter. The loop reads only the command line, so a "$c" inside a value
      // is not filled again.
      ++i;
      continue;
    }
    // Inside double quotes a ' is plain text, as in "it's".
    if (c == '\'' && quoting == kBare) quoting = kSingle;
    if (c == '"') quoting = quoting == kDouble ? kBare : kDouble;
    result += c;
  }
  return result;
}

HandoverPlan plan_handover(const DosMachine& machine, const CompanionStore& store) {
  HandoverPlan plan;
  int drive = static_cast<int16_t>(saved_word(store, kCurrentDriveWord));
  std::string directory = saved_field(store, kDrivePathField);
  if (drive >= 1 && drive <= 26 && !directory.empty()) {
    std::string host_directory;
    if (resolve_dos_path(machine, directory, host_directory) == 0) {
      plan.host_directory = host_directory;
    }
  } else {
    directory.clear();
  }
  if (store.command_line.find_first_not_of(" \t") == std::string::npos) return plan;

  FileMacroValues unused;
  bool has_macros = false;
  // A trial fill with empty values, made just to learn whether a macro is there.
  fill_file_macros(store.command_line, unused, has_macros);
  if (!has_macros || store.marked.empty()) {
    plan.command_lines.push_back(store.command_line);
    return plan;
  }
  for (int16_t index : store.marked) {
    std::string dos_name = marked_dos_name(store.list_text, index);
    // An index without a name costs only its own command; if none has a name, the plan holds no
    // command.
    if (dos_name.empty()) continue;
    FileMacroValues values;
    host_file_macros(host_name_of(machine, directory, dos_name), values.full, values.name,
                     values.extension);
    bool found = false;
    plan.command_lines.push_back(fill_file_macros(store.command_line, values, found));
  }
  return plan;
}

}  // namespace quon
