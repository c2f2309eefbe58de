/*
 * Names the entries of a host directory from the record the machine keeps for it, or works them
 * out from the list alone when the machine has no memo.
 */
#include "host/dos_alias_memo.h"

#include "host/dos_paths.h"

namespace quon {

std::shared_ptr<DosAliasMemo> new_dos_alias_memo() {
  return std::make_shared<DosAliasMemo>();
}

std::vector<std::string> remembered_dos_names(const DosMachine& machine,
                                              const std::string& host_dir,
                                              const std::vector<std::string>& host_names) {
  if (!machine.aliases) return dos_names_of_directory(host_names);
  // Held until the return, because dos_names_keeping updates the record in place.
  std::lock_guard<std::mutex> lock(machine.aliases->mutex);
  DirectoryAliases& given = machine.aliases->directories[normal_host_path(host_dir)];
  return dos_names_keeping(host_names, given);
}

}  // namespace quon
