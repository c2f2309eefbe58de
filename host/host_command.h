// The host's side of command lines: values quoted for the shell, and the file macros' host values.
// Every value that comes from outside a template is quoted when it needs it, so a file named
// "a;touch X.mid" is one argument and never a command.
#pragma once

#include <string>
#include <string_view>

namespace quon {

// The values of $c, $x and $e for a host file name: the name, the name without its last
// extension, that extension without its dot; each quoted for the shell where it needs it.
void host_file_macros(const std::string& host_name, std::string& full, std::string& name,
                      std::string& extension);

// `value` as one shell word: unchanged when it holds only A-Za-z0-9._/:@%+=,- (or is empty),
// otherwise in single quotes.
std::string shell_quote(std::string_view value);

// The environment variable in which the companion tells the programs it starts its own host path.
constexpr const char* kCompanionPathVariable = "QUON_COMPANION";

}  // namespace quon
