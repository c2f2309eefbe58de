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
  virtual void confirm_overwrite(std::string_view source, std::string_view target, int& answer) = 0;

  // The merge's part: the check's verdicts, the progress of dissolving and linking, and the
  // completion. Each has a neutral default (ask: no; keep: yes), so that a talk which only
  // converts need not know them. Names are DOS names; `directory` is the current drive path
  // ("C:\SONGS\").

  // The check of the SLG texts' headers begins.
  virtual void check_start() {}
  // The check reads the header of this SLG text; its verdict follows.
  virtual void check_file(std::string_view /*file_name*/) {}
  enum class Verdict {
    kRecorded,       // format 0 to 2 with a timebase: it takes part
    kUnknownFormat,  // format above 2: passed over
    kNoTimebase,     // no positive timebase in the header: passed over without a verdict line
    kUnreadable,     // it exists but cannot be read: passed over
  };
  virtual void check_verdict(Verdict /*verdict*/, int /*format_type*/, int /*timebase*/) {}
  // After the verdicts: the reference timebase and the question whether to go on. Answers 1 yes,
  // 2 no, 3 escape.
  virtual int ask_go_on(int /*reference_timebase*/) { return 2; }

  // What the dissolving and linking panels show about the file at work.
  struct MergePanel {
    std::string_view directory;    // the current directory
    std::string_view file_name;    // the SLG text being dissolved, or the arrange form written
    std::string_view work_prefix;  // the work directory as configured ([temp])
    int format_type = 0;           // dissolving: the file's; linking: the reference's
    int timebase = 0;
    int reference_format_type = 0;
    int reference_timebase = 0;
  };
  // Dissolving begins / turns to one more file.
  virtual void dissolve_start() {}
  virtual void dissolve_file(const MergePanel& /*panel*/) {}
  // A piece is written: a track's (track > 0), or the channels of a format 0 file (track 0, the
  // name being the label of all its pieces).
  virtual void dissolve_piece(std::string_view /*piece_name*/, int /*track*/) {}
  // A line of the overflow piece goes to its channel's own piece (its leading number).
  virtual void dissolve_overflow_line(long /*number*/) {}
  // Linking begins / turns to the next output track / copies one file's piece of it.
  virtual void link_start() {}
  virtual void link_track(const MergePanel& /*panel*/) {}
  virtual void link_piece(std::string_view /*piece_name*/, int /*track*/, int /*highest_track*/) {}
  // The measure of the position line just copied (dissolving and linking).
  virtual void show_measure(long /*measure*/) {}

  // How the merger did, for the completion.
  struct MergerResult {
    bool ran = false;          // false: the user chose to pass, the old SMF stays
    int status = 0;            // the merger's exit status
    bool smf_written = false;  // the SMF is there and the merger said it succeeded
    std::string_view smf_name;
  };
  // The completion screen for the text file `text_path` (directory and name). Returns true to keep
  // the text, false to delete it. After a failed merger the text is kept whatever is answered.
  virtual bool completion_keep_text(std::string_view /*text_path*/,
                                    const MergerResult& /*result*/) {
    return true;
  }

  // The merge could not go on (a piece or the arrange form could not be written); nothing the user
  // had is changed. `message` is one line.
  virtual void merge_failed(std::string_view /*message*/) {}
};

}  // namespace quon
