// A song that cannot be merged, and what the run does then. Without --keep-going the first
// refusal ends the run, as it always has; with it the song is left out, named, and the rest are
// merged as if it had not been given. Every step that can refuse a song (reading its file, its
// conversion, the check of its text, dissolving it, the merger) asks here, so that a merge done
// through the work directory and one done in memory decide alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quon {

struct SongRefusal {
  size_t position = 0;  // among the files given, from 1
  std::string name;     // as given
  std::string reason;   // what refused it, as that step says it
  // Where the merger refused it: its own bar and the merged file's (0: the refusal has none).
  int64_t bar = 0;
  int64_t merged_bar = 0;

  // "NAME: REASON", or "NAME: bar B (bar M of the merged file): REASON", the name written so
  // that it stays on its line.
  std::string message() const;
};

class SongRefusals {
 public:
  // `tell` puts one line among the run's messages (without "quon-merge: ").
  SongRefusals(bool keep_going, std::function<void(const std::string&)> tell)
      : keep_going_(keep_going), tell_(std::move(tell)) {}

  // A step refused a song: true when the run goes on without it (it is told then,
  // "left out: MESSAGE"), false when the refusal ends the run, whose caller says why.
  bool leave_out(SongRefusal refusal);

  bool keep_going() const { return keep_going_; }
  // The songs left out so far, in the order they were refused.
  const std::vector<SongRefusal>& left_out() const { return left_out_; }

 private:
  bool keep_going_;
  std::function<void(const std::string&)> tell_;
  std::vector<SongRefusal> left_out_;
};

}  // namespace quon
