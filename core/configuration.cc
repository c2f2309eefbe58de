#include "core/configuration.h"

#include "base/environment.h"
#include "base/sjis.h"
#include "core/companion_link.h"
#include "ui/screen.h"
#include "ui/screen_text.h"

namespace quon {

namespace {

constexpr size_t kValueLimit = 255;

// Letters A-Z lowered for matching keys and tags; second bytes of double-byte characters stay,
// so that a character such as 0x83 0x41 is not taken for "a".
std::string lowered(std::string_view line) {
  std::string out(line);
  for (size_t i = 0; i < out.size(); ++i) {
    if (is_text_lead_byte(static_cast<uint8_t>(out[i]))) {
      ++i;
    } else if (out[i] >= 'A' && out[i] <= 'Z') {
      out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
  }
  return out;
}

// The comment starts at the first ";" that is a character of its own.
std::string without_comment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (is_text_lead_byte(static_cast<uint8_t>(line[i]))) {
      ++i;
    } else if (line[i] == ';') {
      return std::string(trim_trailing_blanks(line.substr(0, i)));
    }
  }
  return std::string(line);
}

// The value from 0-based `start`: at most 255 bytes, without half a character at the cut, and
// without leading blanks.
std::string value_from(std::string_view line, size_t start) {
  if (start >= line.size()) return {};
  std::string_view value = line.substr(start);
  if (value.size() > kValueLimit) {
    size_t cut = 0;
    while (cut < kValueLimit) {
      size_t step = is_text_lead_byte(static_cast<uint8_t>(value[cut])) ? 2 : 1;
      if (cut + step > kValueLimit) break;
      cut += step;
    }
    value = value.substr(0, cut);
  }
  return std::string(trim_leading_blanks(value));
}

// On when "on" occurs in the lowered line at or after 0-based `from`, else off.
SwitchState on_or_off(const std::string& low, size_t from) {
  return from < low.size() && low.find("on", from) != std::string::npos ? SwitchState::kOn
                                                                        : SwitchState::kOff;
}

// A tool whose program part names no file is not available.
// The program part is the text before the template's first blank, taken as written.
bool program_exists(const AppState& state, std::string_view template_text) {
  size_t blank = template_text.find(' ');
  if (blank == std::string_view::npos || blank == 0) return false;
  return dos_file_exists(state.machine, template_text.substr(0, blank));
}

// An environment value that is a host path (QUON_BIN, QUON_WORK, a program's place) joins the
// line as the view finds it again, its names that Shift-JIS cannot hold and those with blanks
// written by their 8.3 names; any other value joins as text, so that EDITOR="emacs -nw" keeps
// its two words.
std::string value_text(const DosMachine& machine, std::string_view value) {
  std::string text;
  if (!value.empty() && value[0] == '/' && system_path_of_host(machine, std::string(value), text)) {
    return text;
  }
  return environment_value_text(value);
}

}  // namespace

Outcome read_configuration_line(AppState& state, ConfigurationReader& reader, std::string line) {
  int& section = reader.section;
  line = std::string(trim_blanks(line));
  line = without_comment(line);
  auto text_of = [&state](std::string_view value) { return value_text(state.machine, value); };
  if (Outcome expanded = expand_environment(line, text_of, the_screen().texts); !expanded.ok()) {
    return expanded;
  }
  const std::string low = lowered(line);

  static constexpr std::pair<const char*, int> kTags[] = {
      {"@quon", 5}, {"@mid", 1}, {"@rcp", 2}, {"@sng", 3}, {"@mm2", 4}};
  for (const auto& [tag, number] : kTags) {
    if (low.find(tag) != std::string::npos) {
      section = number;
      break;
    }
  }
  auto key = [&](const char* name) { return low.find(name); };
  constexpr size_t npos = std::string::npos;

  if (section == 5) {
    if (key("[function]") != npos) state.switches.merger = on_or_off(low, 10);
    if (key("[gsflag]") != npos) state.switches.gs = on_or_off(low, 0);
    if (key("[gmflag]") != npos) state.switches.gm = on_or_off(low, 0);
    if (key("[cmflag]") != npos) state.switches.cm = on_or_off(low, 0);
    if (size_t p = key("[temp]"); p != npos) state.temp_dir = value_from(line, p + 6);
    if (size_t p = key("[filer]"); p != npos) state.filer_command = value_from(line, p + 7);
    if (size_t p = key("[editor]"); p != npos) state.editor_command = value_from(line, p + 8);
    // The return value begins one character after its key: the key wants a separator.
    if (size_t p = key("[return]"); p != npos) state.return_command = value_from(line, p + 9);
  } else if (section >= 1 && section <= 4) {
    if (key("[function]") != npos) reader.switches[section] = on_or_off(low, 10);
    if (size_t p = key("[shell]"); p != npos) {
      reader.templates[section] = value_from(line, p + 7);
      if (!reader.templates[section].empty() && !program_exists(state, reader.templates[section])) {
        reader.switches[section] = SwitchState::kNotAvailable;
      }
    }
  }
  return Outcome::Done();
}

namespace {

// The file as the user knows it: its host path (in Shift-JIS, as host paths are in the system's
// texts) rather than the 8.3 form of a directory such as ~/.config.
std::string shown_path(const AppState& state) {
  std::string host;
  std::string shown;
  DosError found = resolve_dos_path(state.machine, state.config_path, host);
  if ((found != kDosOk && found != kDosFileNotFound) || !sjis_from_utf8(host, shown)) {
    return state.config_path;
  }
  return shown;
}

// Every line of an opened file, then the tool sections into the state. A line that cannot be
// read fails with its message and the place of the line in the file.
Outcome read_lines(AppState& state, DosTextFile& file) {
  ConfigurationReader reader;
  std::string line;
  int number = 0;
  while (dos_read_line(file, line)) {
    ++number;
    if (Outcome read = read_configuration_line(state, reader, line); !read.ok()) {
      dos_close(file);
      return Outcome::Failed(read.message() + "  (" + shown_path(state) + ScreenText(" line ") +
                             std::to_string(number) + ")");
    }
  }
  dos_close(file);
  finish_configuration(state, reader);
  return Outcome::Done();
}

}  // namespace

Outcome read_configuration(AppState& state) {
  if (Outcome home = query_home(state); !home.ok()) return home;
  if (!dos_file_exists(state.machine, state.config_path)) {
    return Outcome::Failed(shown_path(state) +
                           ScreenText(" : not exist in the same directory with 'quon.com'."));
  }
  DosTextFile file;
  if (dos_open_text(state.machine, state.config_path, file) != kDosOk) {
    return Outcome::Failed(shown_path(state) + ScreenText(" : cannot be read."));
  }
  return read_lines(state, file);
}

Outcome read_configuration_file(AppState& state) {
  DosTextFile file;
  if (DosError status = dos_open_text(state.machine, state.config_path, file)) {
    return Outcome::Failed(shown_path(state) +
                           (status == kDosFileNotFound || status == kDosPathNotFound
                                ? ScreenText(" : not found.")
                                : ScreenText(" : cannot be read.")));
  }
  return read_lines(state, file);
}

void finish_configuration(AppState& state, const ConfigurationReader& reader) {
  state.tool_commands = {reader.templates[1], reader.templates[2], reader.templates[3],
                         reader.templates[4]};
  state.switches.compiler = reader.switches[1];
  state.switches.rcp = reader.switches[2];
  state.switches.sng = reader.switches[3];
  state.switches.mm2 = reader.switches[4];
}

}  // namespace quon
