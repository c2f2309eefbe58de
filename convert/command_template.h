// Command templates: environment references, "$" macros and the shortening of paths for display.
//
// A template is a program part (the text before its first blank) and an argument part (from the
// first blank on). Only the argument part holds macros: "$" and one character.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/app_state.h"

namespace quon {

// The texts that the macros stand for.
struct MacroValues {
  std::string drive;                  // $d
  std::string path;                   // $p
  std::string full_name;              // $c
  std::string name;                   // $x
  std::string extension;              // $e
  std::string flags;                  // $f
  std::array<std::string, 10> words;  // $0..$9
};

// The three digits of $f: 1 for each of gs, gm, cm that is on.
std::string sound_module_flags(const SwitchSet& switches);

// Expands the argument part with `values`. With marked_count above 0, "$c", "$x" and "$e" are
// left for the companion to fill in per marked file. A template without a blank gives empty
// results.
void expand_macros(int marked_count, std::string_view template_text, const MacroValues& values,
                   std::string& program, std::string& command_line);

// The macros with DOS values: `directory` is a drive path ("A:\SONGS\"), `file_name` a DOS name,
// possibly in the 12-character listing layout ("ABC     .MID").
void expand_template(const AppState& state, int marked_count, std::string_view template_text,
                     std::string_view directory, std::string_view file_name, std::string& program,
                     std::string& command_line);

// Name and extension of a file argument, split at its first "." after trimming blanks (ASCII and
// ideographic); `full` is name "." extension, or the trimmed argument when it has no ".".
void split_file_argument(std::string_view file_name, std::string& full, std::string& name,
                         std::string& extension);

// A path cut to `width` for display by replacing leading directories with "\..\"; the last
// component is always kept whole. Widths below 16 leave the path as it is.
std::string shorten_path(std::string_view path, int width);

}  // namespace quon
