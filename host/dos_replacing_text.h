// A text of the DOS view that appears whole or not at all: it is written under a temporary name
// in the directory of the file it is to replace, and renamed into place once complete. Until then
// a file of that name stays as it was, and an ending (a signal, an exit in the middle) leaves no
// temporary behind. For long texts that a kill may cut short (the merge's arrange form).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "host/dos_machine.h"

namespace quon {

struct DosReplacingText {
  DosTextFile text;    // open for writing, under the temporary name (text.host_path)
  std::string target;  // the host path it is to take
  mode_t mode = 0;     // the permissions it gets there

  DosReplacingText() = default;
  ~DosReplacingText();  // discards a temporary that was not committed
  DosReplacingText(const DosReplacingText&) = delete;
  DosReplacingText& operator=(const DosReplacingText&) = delete;
};

// Creates the temporary text for `path`. Refused as dos_create_text refuses (3 path not found,
// 5 for a target that is no file or is read-only, ...). From before the temporary exists until it
// is committed or discarded, it is noted for remove_unfinished_text.
DosError dos_create_replacing_text(const DosMachine& machine, std::string_view path,
                                   DosReplacingText& file);

// Puts a text whose writing is finished (closed) in place: it takes the target's name, with the
// permissions the target had (a new one: those the umask allows). 0, or 5 when the rename
// failed; the temporary is gone either way.
DosError dos_commit_text(DosReplacingText& file);

// Closes and removes a temporary that is not to be committed; the target stays as it was.
void dos_discard_text(DosReplacingText& file);

// Removes the temporary being written, if there is one. Async-signal-safe: for the handlers of
// the signals that end a program, and for an exit from the middle of the writing.
void remove_unfinished_text();

}  // namespace quon
