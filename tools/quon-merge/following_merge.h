// The built-in merger started on the arrange form while linking still writes it, following the
// text as it grows (followed_file.h), so that the merged SMF is compiled side by side with the
// linking. The same conversion from the same bytes
// as the merge step's own; its SMF stays under a temporary name until that step asks for it.
#pragma once

#include <string>

#include "followed_file.h"
#include "libs/pool/ordered_pool.h"
#include "libs/slg/convert.h"

namespace quon {

class FollowingMerge {
 public:
  FollowingMerge() = default;
  ~FollowingMerge();  // gives up a merge still running and removes what it wrote
  FollowingMerge(const FollowingMerge&) = delete;
  FollowingMerge& operator=(const FollowingMerge&) = delete;

  // Starts compiling `text` (host paths) for the SMF `smf`, the text parsed on `threads` threads
  // besides the merge's own. The bytes are read from `written`, where the text is written until
  // it takes its name (the text itself when empty). False when they cannot be read.
  bool start(const std::string& text, const std::string& smf, int threads,
             const std::string& written = {});
  const std::string& text() const { return text_; }
  const std::string& smf() const { return smf_; }

  // The writer of the text has written more.
  void more_written() { source_.more_written(); }

  // The whole text is written: waits for the merge and puts its SMF in place. False with the
  // report of slg::convert_file when it failed; nothing is left then.
  bool finish(slg::Report* report);

 private:
  // What the merge came to: whether the SMF was made, under which name, and what slgc said.
  struct Merged {
    bool done = false;
    std::string temporary;
    slg::Report report;
  };

  std::string text_;
  std::string smf_;
  FollowedFile source_;  // read by the merge's thread, told by the writer's
  // The merge's one thread, its result taken once; last, so that it ends before what it reads.
  pool::OrderedPool<Merged> merging_{1};
  bool started_ = false;
};

}  // namespace quon
