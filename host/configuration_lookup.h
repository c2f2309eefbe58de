// Where quon's programs look for quon.cfg. A QUON_HOME that is set names the home: its quon.cfg is
// the one place. Without it, first to last: the user's $XDG_CONFIG_HOME/quon/quon.cfg
// (~/.config when unset), quon/quon.cfg in each directory of $XDG_CONFIG_DIRS (/etc/xdg when
// unset), and the default that comes with the programs. The first that exists is the one read,
// and its directory is quon's home.
#pragma once

#include <string>
#include <vector>

namespace quon {

struct ConfigurationSearch {
  std::string found;               // the file to read; empty when no place holds one
  std::vector<std::string> tried;  // every place looked at, in order
  bool home_named = false;         // QUON_HOME named the one place
};

// The places, in order, for programs in `program_directory`.
std::vector<std::string> configuration_places(const std::string& program_directory);

ConfigurationSearch find_configuration(const std::string& program_directory);

// The line for a search that found nothing: it names every place tried (and QUON_HOME when that
// named the place).
std::string configuration_not_found(const ConfigurationSearch& search);

// The user's own quon.cfg, $XDG_CONFIG_HOME/quon/quon.cfg; empty when the user's home is
// unknown and XDG_CONFIG_HOME names no absolute path.
std::string user_configuration_file();

// The directory of a quon.cfg path.
std::string configuration_home(const std::string& configuration_file);

// What a program of quon's does before it reads quon.cfg: finds it for programs in
// `programs_directory` and, when found, sets the variables its references name: QUON_HOME (the
// directory of the file found) and QUON_BIN (`programs_directory`, where the shipped tools are).
ConfigurationSearch publish_configuration(const std::string& programs_directory);

}  // namespace quon
