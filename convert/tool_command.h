// Command lines to be run on this host, built from a template.
//
// A template's macros that stand for places take host values here: $p the host path of the
// directory, $c the file's real name on disk (or the DOS name when there is no such file yet), $x
// that name without its last extension, $e that extension, $0 the companion program's host path.
// Every value that comes from outside the template is quoted for the shell when it needs it; the
// template text itself is the user's own and is taken as written, with one exception: a program
// word that is an absolute path (a host path, or a DOS path) names the program's file, and the
// shell gets that file's host path as one word, whatever its directories are called, since an
// environment reference (%QUON_BIN%/slgc) puts a directory there that nobody chose for a shell.
// The result is a host (UTF-8) text.
#pragma once

#include <string>
#include <string_view>

#include "core/app_state.h"

namespace quon {

// `directory` is a DOS drive path ("C:\SONGS\"), `file_name` a DOS name (also in the 12-character
// listing layout) or empty. With marked_count above 0, $c, $x and $e are left for the companion.
std::string build_host_command(const AppState& state, int marked_count,
                               std::string_view template_text, std::string_view directory,
                               std::string_view file_name);

}  // namespace quon
