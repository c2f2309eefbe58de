// The user's home directory, for the places that belong to the user: the drive of their own
// files and their configuration directory.
#pragma once

#include <string>

namespace quon {

// HOME when it is an absolute path, else the password database's entry for the user; tidied as
// text (no trailing "/" except for "/" itself). Empty when neither names an absolute path.
std::string user_home_directory();

}  // namespace quon
