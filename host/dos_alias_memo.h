// The 8.3 names the view has handed out in this process, per host directory. The file list keeps
// DOS paths and names (its directory, the marked files) and the conversion and the merge create,
// replace and delete files by them, so an alias must go on naming the file it was first shown
// for while other programs add or remove names beside it. A new process numbers afresh.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/dos_machine.h"
#include "host/dos_names.h"

namespace quon {

struct DosAliasMemo {
  std::unordered_map<std::string, DirectoryAliases> directories;  // by normalized host path
  std::mutex mutex;  // the merge dissolves files on a few threads at once
};

// The 8.3 names of the entries of a host directory, in the order of `host_names`, as the
// machine has handed them out before; names it has not seen are numbered now and remembered.
// The first time a directory is seen this is dos_names_of_directory.
std::vector<std::string> remembered_dos_names(const DosMachine& machine,
                                              const std::string& host_dir,
                                              const std::vector<std::string>& host_names);

}  // namespace quon
