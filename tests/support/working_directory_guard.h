// Gives the process its working directory back when a test that moved it ends. Test code only.
#pragma once

#include <filesystem>
#include <system_error>

namespace quon {

class WorkingDirectoryGuard {
 public:
  WorkingDirectoryGuard() {
    std::error_code error;
    saved_ = std::filesystem::current_path(error);
    // An earlier test may have left the process in a directory that is gone.
    if (error) saved_ = std::filesystem::temp_directory_path();
  }
  ~WorkingDirectoryGuard() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }
  WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
  WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace quon
