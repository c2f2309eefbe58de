// The extensions of the files quon-merge takes, whatever quon.cfg switches on: SMF, SLG text and
// every converter kind of the table (convert/file_kinds.h). `quon-merge --extensions` prints them
// for the bash completion, which so offers the files of a kind as soon as the table has it.
#pragma once

#include <string>
#include <vector>

namespace quon {

// In lower case, in the table's order after "mid" and "slg".
std::vector<std::string> taken_extensions();

}  // namespace quon
