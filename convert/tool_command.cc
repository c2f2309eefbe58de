#include "convert/tool_command.h"

#include <cstdlib>

#include "base/sjis.h"
#include "convert/command_template.h"
#include "host/host_command.h"

namespace quon {

namespace {

std::string host_text(std::string_view sjis_text) {
  std::string utf8;
  utf8_from_sjis(sjis_text, utf8);
  return utf8;
}

std::string base_name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program word as the shell is to read it. An absolute path (a host path, or a DOS path
// with a drive or from the root) names the program's file, as the program check finds it: the
// shell gets that file's host path as one word, whatever its directories are called (an
// environment value such as %QUON_BIN% puts them there). Any other word is the shell's to read
// as written: a command from PATH ("vi"), "./conv", "~/bin/ed", "$HOME/bin/ed".
std::string program_for_shell(const AppState& state, std::string_view program) {
  bool drive =
      program.size() >= 2 && program[1] == ':' &&
      ((program[0] >= 'A' && program[0] <= 'Z') || (program[0] >= 'a' && program[0] <= 'z'));
  bool absolute = drive || (!program.empty() && (program[0] == '/' || program[0] == '\\'));
  if (!absolute) return host_text(program);
  std::string host_path;
  resolve_dos_path(state.machine, program, host_path);
  return shell_quote(host_path.empty() ? host_text(program) : host_path);
}

}  // namespace

std::string build_host_command(const AppState& state, int marked_count,
                               std::string_view template_text, std::string_view directory,
                               std::string_view file_name) {
  MacroValues values;
  values.drive = shell_quote(host_text(directory.substr(0, 2)));
  std::string host_directory;
  resolve_dos_path(state.machine, directory.empty() ? "." : directory, host_directory);
  if (host_directory.size() > 1 && host_directory.back() == '/') host_directory.pop_back();
  values.path = shell_quote(host_directory);

  std::string dos_name, unused_name, unused_extension;
  split_file_argument(file_name, dos_name, unused_name, unused_extension);
  if (dos_name == "..") {
    // The parent entry is itself, as every directory names it; its own name would be another
    // directory's, the one above it.
    values.full_name = dos_name;
  } else if (!dos_name.empty()) {
    std::string host_file;
    std::string dos_path = std::string(directory) + dos_name;
    std::string host_name = resolve_dos_path(state.machine, dos_path, host_file) == 0
                                ? base_name_of(host_file)
                                : host_text(dos_name);
    host_file_macros(host_name, values.full_name, values.name, values.extension);
  }
  values.flags = sound_module_flags(state.switches);
  const char* companion = std::getenv(kCompanionPathVariable);
  values.words[0] =
      shell_quote(companion != nullptr ? companion : host_text(state.command_words[0]));
  for (size_t i = 1; i < values.words.size(); ++i) {
    values.words[i] = shell_quote(host_text(state.command_words[i]));
  }
  std::string program, command_line;
  expand_macros(marked_count, host_text(template_text), values, program, command_line);
  if (command_line.empty()) return command_line;
  return program_for_shell(state, template_text.substr(0, template_text.find(' '))) +
         command_line.substr(program.size());
}

}  // namespace quon
