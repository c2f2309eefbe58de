// How the conversion and the merge speak with the user. They know no screen: the full screen
// (system/screen_talk.h) draws the exact texts and asks with its dialogs, and the command-line
// merger (tools/quon-merge) prints plain lines and answers from its options.
#pragma once

#include <string>
#include <string_view>

namespace quon {

class UserTalk {
 public:
  virtual ~UserTalk() = default;

  // Runs an external tool's command line (a host text) with /bin/sh -c in the host directory and
  // waits for its end; the full screen is cleared first and the terminal handed to the child.
  // Returns the child's exit status (128 + signal, or -1 when none could be started).
  virtual int run_tool(const std::string& command_line, const std::string& host_directory) = 0;

  // Between two steps of the system's own work: the Stop key gets its chance here (the full screen
  // may end the program inside, after the user said yes in the quit pop-up).
  virtual void between_steps() = 0;

  // The overwrite question before `target` is replaced by a step that makes it from `source`
  // (DOS names). `answer` comes in as 0, -1 or -2 (where the last choice for one file puts the
  // cursor) and goes out as -1, -2 (overwrite / skip this file), 1, 2 (overwrite / skip all) or 3
  // (abort).
  virtual void confirm_overwrite(std::string_view source, std::string_view target,
                                 int& answer) = 0;

  // The merge's part follows: the check's verdicts, the progress of dissolving and linking, and
  // the completion.
};

}  // namespace quon
