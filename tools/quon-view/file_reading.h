// Reading a file from its path into what quon-view shows: the file checked (a plain file, not too
// large), an SMF mapped, a song of a converted kind converted in memory, a large text left in
// its file. Apart from the rest, so that what shows bytes already in memory (the fuzzer) links
// none of the converters.
#pragma once

#include <string>

#include "tools/quon-view/stop_keys.h"
#include "tools/quon-view/viewed_file.h"

namespace quon {

// Reads a file; an unreadable file or a refused SMF is kept with its trouble, to be shown. A
// large file is read a stretch at a time, and `stop` is asked between the stretches.
ViewedFile read_viewed_file(const std::string& path, const StopAsked& stop = {});

}  // namespace quon
