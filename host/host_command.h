// Command lines to be run on this host.
//
// A template's macros that stand for places take host values here: $p the host path of the
// directory, $c the file's real name on disk (or the DOS name when there is no such file yet), $x
// that name without its last extension, $e that extension, $0 the companion program's host path.
// Every value that comes from outside the template is quoted for the shell when it needs it, so a
// file named "a;touch X.mid" is one argument and never a command. The template text itself is the
// user's own and is taken as written. The result is a host (UTF-8) text.
#pragma once

#include <string>
#include <string_view>

#include "core/app_state.h"

// `directory` is a DOS drive path ("C:\SONGS\"), `file_name` a DOS name (also in the 12-character
// listing layout) or empty. With marked_count above 0, $c, $x and $e are left for the companion.
std::string build_host_command(const AppState& state, int marked_count,
                               std::string_view template_text, std::string_view directory,
                               std::string_view file_name);

// The values of $c, $x and $e for a host file name: the name, the name without its last
// extension, that extension without its dot; each quoted for the shell where it needs it.
void host_file_macros(const std::string& host_name, std::string& full, std::string& name,
                      std::string& extension);

// `value` as one shell word: unchanged when it holds only A-Za-z0-9._/:@%+=,- (or is empty),
// otherwise in single quotes.
std::string shell_quote(std::string_view value);

// The environment variable in which the companion tells the programs it starts its own host path.
constexpr const char* kCompanionPathVariable = "QUON_COMPANION";
