/*
 * Turns a tool template into a program name and a complete command line, and separately cuts long
 * paths for display. expand_template collects the macro values from the state, the DOS directory
 * and the file name, then passes them to expand_macros, which copies the template from left to
 * right and replaces each "$" pair as it meets it. Both path and template code work on bytes;
 * shorten_path steps over Shift_JIS pairs, whose second byte can look like a backslash.
 */
#include "convert/command_template.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "base/sjis.h"

namespace quon {

std::string sound_module_flags(const SwitchSet& switches) {
  std::string flags;
  for (SwitchState value : {switches.gs, switches.gm, switches.cm})
    flags += is_on(value) ? '1' : '0';
  return flags;
}

void expand_macros(int marked_count, std::string_view template_text, const MacroValues& values,
                   std::string& program, std::string& command_line) {
  program.clear();
  command_line.clear();
  // The program part is copied unexpanded, so a "$" in it stays. The copy in the loop starts at
  // the blank itself, which keeps the separator when the two parts are joined again.
  size_t blank = template_text.find(' ');
  if (blank == std::string_view::npos) return;
  program = std::string(template_text.substr(0, blank));
  std::string expanded;
  for (size_t i = blank; i < template_text.size(); ++i) {
    char c = template_text[i];
    if (c != '$') {
      expanded += c;
      continue;
    }
    if (i + 1 == template_text.size()) {  // a lone "$" at the end stays
      expanded += c;
      break;
    }
    // This takes the character after "$" as well, so an inserted value is not scanned again: a "$"
    // inside a path or word stays literal.
    char macro = template_text[++i];
    bool left_for_companion = marked_count > 0 && (macro == 'c' || macro == 'x' || macro == 'e');
    if (left_for_companion) {
      expanded += '$';
      expanded += macro;
      continue;
    }
    switch (macro) {
      case '$':
        expanded += '$';
        break;
      case 'd':
        expanded += values.drive;
        break;
      case 'p':
        expanded += values.path;
        break;
      case 'c':
        expanded += values.full_name;
        break;
      case 'x':
        expanded += values.name;
        break;
      case 'e':
        expanded += values.extension;
        break;
      case 'f':
        expanded += values.flags;
        break;
      default:
        if (macro >= '0' && macro <= '9') {
          expanded += values.words[static_cast<size_t>(macro - '0')];
        } else {
          expanded += '$';
          expanded += macro;
        }
    }
  }
  command_line = program + expanded;
}

void split_file_argument(std::string_view file_name, std::string& full, std::string& name,
                         std::string& extension) {
  std::string_view trimmed = trim_blanks(file_name);
  size_t dot = trimmed.find('.');
  if (dot == std::string_view::npos) {
    full = name = std::string(trimmed);
    extension.clear();
    return;
  }
  // The listing layout pads the name before the dot, so each side is trimmed again: "ABC     .MID"
  // gives ABC, MID and ABC.MID. Splitting at the first dot makes "A.B.MID" into A and B.MID.
  name = std::string(trim_blanks(trimmed.substr(0, dot)));
  extension = std::string(trim_blanks(trimmed.substr(dot + 1)));
  full = name + "." + extension;
}

void expand_template(const AppState& state, int marked_count, std::string_view template_text,
                     std::string_view directory, std::string_view file_name, std::string& program,
                     std::string& command_line) {
  MacroValues values;
  values.drive = std::string(directory.substr(0, 2));
  std::string_view path = directory;
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  values.path = std::string(path);
  split_file_argument(file_name, values.full_name, values.name, values.extension);
  values.flags = sound_module_flags(state.switches);
  values.words = state.command_words;
  expand_macros(marked_count, template_text, values, program, command_line);
}

std::string shorten_path(std::string_view path, int width) {
  if (width < 16 || static_cast<size_t>(width) >= path.size()) return std::string(path);
  // Positions (0-based) of the single-byte backslashes, leaving out one that ends the path.
  std::vector<size_t> backslashes;
  for (size_t i = 0; i < path.size(); ++i) {
    if (is_wide_lead_byte(static_cast<uint8_t>(path[i]))) {
      ++i;
    } else if (path[i] == '\\' && i + 1 < path.size()) {
      backslashes.push_back(i);
    }
  }
  if (backslashes.empty()) return std::string(path);
  std::string_view tail = path.substr(backslashes.back() + 1);
  size_t keep = 0;  // how many leading backslashes' worth of path fit
  for (size_t g = 1; g <= backslashes.size(); ++g) {
    // The cut path is the part before backslash g, the four characters "\..\" and the tail. For a
    // backslash at 8, a tail of 5 and a width of 20 that is 5 + 9 + 3 = 17, which fits; one at 14
    // gives 23 and ends the loop.
    if (tail.size() + (backslashes[g - 1] + 1) + 3 > static_cast<size_t>(width)) break;
    keep = g;
  }
  if (keep > 0)
    return std::string(path.substr(0, backslashes[keep - 1])) + "\\..\\" + std::string(tail);
  // No leading directory fits here, so the drive and the tail are kept whatever the width, and the
  // result may be wider than asked.
  if (path.size() >= 2 && path[1] == ':')
    return std::string(path.substr(0, 2)) + "\\..\\" + std::string(tail);
  return "\\..\\" + std::string(tail);
}

}  // namespace quon
