// A mapped file that another program cuts short (truncates) while quon-view reads it would end
// quon-view by SIGBUS at the first page past the new end. Each mapping quon-view reads is guarded
// here: such a crash signal puts zero-filled pages in place of the lost ones, the reading goes on
// to its end, and the guard notes that the file changed, so that what was read from it is set aside
// with a message rather than shown. A crash anywhere else goes to the handler that was there before
// (the terminal layer's, which gives the terminal back, or the default).
#pragma once

#include <cstddef>

namespace quon {

// Guards the mapping of `size` bytes at `start`; -1 where no more mappings can be guarded (the
// file is then to be read, not mapped).
int guard_mapping(const void* start, size_t size);

// Whether pages of the guarded mapping were lost since it was guarded.
bool mapping_was_cut(int guard);

// Ends the guard of a mapping, before it is unmapped.
void release_mapping(int guard);

}  // namespace quon
