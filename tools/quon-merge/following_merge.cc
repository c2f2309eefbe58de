#include "following_merge.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "libs/slg/file_conversion.h"

namespace quon {

FollowingMerge::~FollowingMerge() {
  if (!started_) return;
  source_.writer_gave_up();
  try {
    const std::optional<Merged> merged = merging_.take();
    if (merged && merged->done) unlink(merged->temporary.c_str());
  } catch (...) {
    // A merge that failed so has left nothing to remove.
  }
}

bool FollowingMerge::start(const std::string& text, const std::string& smf, int threads,
                           const std::string& written) {
  // Once renamed, the file read on is the text: the same file under its name.
  if (!source_.open(written.empty() ? text : written)) return false;
  text_ = text;
  smf_ = smf;
  started_ = true;
  merging_.add([this, threads] {
    Merged merged;
    merged.done = slg::convert_to_temporary(source_, text_, smf_, slg::Direction::kToSmf,
                                            &merged.report, &merged.temporary, threads);
    return merged;
  });
  return true;
}

bool FollowingMerge::finish(slg::Report* report) {
  source_.writer_done();
  started_ = false;
  Merged merged = merging_.take().value_or(Merged{});
  *report = merged.report;
  if (!merged.done) return false;
  if (std::rename(merged.temporary.c_str(), smf_.c_str()) != 0) {
    report->error = smf_ + ": " + std::strerror(errno);
    unlink(merged.temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace quon
