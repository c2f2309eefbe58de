/*
 * Words a song's refusal and, when the run goes on, reports and keeps it.
 */
#include "song_refusals.h"

#include "libs/output/escaped_name.h"

namespace quon {

std::string SongRefusal::message() const {
  std::string line = tool_output::escaped_name(name) + ": ";
  if (bar > 0) {
    line += "bar " + std::to_string(bar) + " (bar " + std::to_string(merged_bar) +
            " of the merged file): ";
  }
  return line + reason;
}

bool SongRefusals::leave_out(SongRefusal refusal) {
  if (!keep_going_) return false;
  tell_("left out: " + refusal.message());
  // The move comes last because message() above still needs the refusal's strings.
  left_out_.push_back(std::move(refusal));
  return true;
}

}  // namespace quon
