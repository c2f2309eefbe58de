#include "following_merge.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "libs/slg/file_conversion.h"

namespace quon {

FollowingMerge::~FollowingMerge() {
  if (!merging_.joinable()) return;
  source_.writer_gave_up();
  merging_.join();
  if (merged_) unlink(temporary_.c_str());
}

bool FollowingMerge::start(const std::string& text, const std::string& smf, int threads,
                           const std::string& written) {
  // Once renamed, the file read on is the text: the same file under its name.
  if (!source_.open(written.empty() ? text : written)) return false;
  text_ = text;
  smf_ = smf;
  merging_ = std::thread([this, threads] {
    merged_ = slg::convert_to_temporary(source_, text_, smf_, slg::Direction::kToSmf, &report_,
                                        &temporary_, threads);
  });
  return true;
}

bool FollowingMerge::finish(slg::Report* report) {
  source_.writer_done();
  merging_.join();
  *report = report_;
  if (!merged_) return false;
  merged_ = false;
  if (std::rename(temporary_.c_str(), smf_.c_str()) != 0) {
    report->error = smf_ + ": " + std::strerror(errno);
    unlink(temporary_.c_str());
    return false;
  }
  return true;
}

}  // namespace quon
