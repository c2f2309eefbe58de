// Command lines that need no shell: a program named by its path and plain words, as the tools'
// templates give them with their values quoted (host/host_command.h). Such a line can be started
// directly, which spares the shell's process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quon {

// The words of `command_line` when /bin/sh would take it as exactly these words and nothing
// more: the first word holds a "/" and no "=", words are separated by blanks, and each is made of
// A-Za-z0-9._/:@%+=,- and single-quoted parts (with \' between them, as shell_quote writes a
// quote). False, with `words` empty, for anything else (other characters, expansions,
// redirections, a program looked up on PATH).
bool split_plain_command(std::string_view command_line, std::vector<std::string>& words);

}  // namespace quon
