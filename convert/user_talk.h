// How the conversion and the merge speak with the user. They know no screen: the full screen
// (system/screen_talk.h) draws the exact texts and asks with its dialogs, and the command-line
// merger (tools/quon-merge) prints plain lines and answers from its options.
#pragma once

#include <string>
#include <string_view>

namespace quon {

// The answer to the question before a file is replaced. One answer serves a whole run: a choice
// for all files holds for every later target, a choice for one file is asked again next time
// (with the cursor on it).
enum class OverwriteAnswer {
  kNotAsked,
  kOverwriteThis,
  kSkipThis,
  kOverwriteAll,
  kSkipAll,
  kAbort,
};
// Whether the next target is asked about (nothing chosen yet, or a choice for one file only).
inline bool asks_again(OverwriteAnswer answer) {
  return answer == OverwriteAnswer::kNotAsked || answer == OverwriteAnswer::kOverwriteThis ||
         answer == OverwriteAnswer::kSkipThis;
}
inline bool skips(OverwriteAnswer answer) {
  return answer == OverwriteAnswer::kSkipThis || answer == OverwriteAnswer::kSkipAll;
}

// The answer to the question whether the merge goes on.
enum class GoOnAnswer { kYes, kNo, kEscape };

// What an external tool is run for. A talk that has the compiler built in may do a compile or a
// merge itself, from `source` into `target`, with the same result as the command line.
enum class ToolStep {
  kConvert,  // a converter: a foreign file to an SMF
  kCompile,  // the compiler: an SMF to SLG text (the template's whole command line)
  kMerge,    // the merger: the text to an SMF (only the template's program)
};
struct ToolRun {
  ToolStep step = ToolStep::kConvert;
  std::string command_line;    // a host text
  std::string host_directory;  // where it runs: the current directory
  std::string source;          // host paths of the file it reads and of the file it is to make
  std::string target;
};

class UserTalk {
 public:
  virtual ~UserTalk() = default;

  // Runs an external tool's command line in its host directory and waits for its end; the full
  // screen is cleared first and the terminal handed to the child. Returns the child's exit status
  // (128 + signal, or -1 when none could be started).
  virtual int run_tool(const ToolRun& run) = 0;

  // Between two steps of the system's own work: the Stop key gets its chance here (the full screen
  // may end the program inside, after the user said yes in the quit pop-up).
  virtual void between_steps() = 0;

  // The overwrite question before `target` is replaced by a step that makes it from `source`
  // (DOS names). `answer` comes in as one that asks again (where the last choice for one file
  // puts the cursor) and goes out as the choice.
  virtual void confirm_overwrite(std::string_view source, std::string_view target,
                                 OverwriteAnswer& answer) = 0;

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
  // A marked file that is gone (deleted since it was listed, or its directory with it), so that
  // it has no SLG text either: passed over, and said before the question to go on.
  virtual void check_gone(std::string_view /*file_name*/) {}
  // After the verdicts: the reference timebase and the question whether to go on.
  virtual GoOnAnswer ask_go_on(int /*reference_timebase*/) { return GoOnAnswer::kNo; }

  // What the dissolving and linking panels show about the file at work.
  struct MergePanel {
    std::string_view directory;    // the current directory
    std::string_view file_name;    // the SLG text being dissolved, or the arrange form written
    std::string_view work_prefix;  // the work directory as configured ([temp])
    int format_type = 0;           // dissolving: the file's; linking: the reference's
    int timebase = 0;
    int reference_format_type = 0;
    int reference_timebase = 0;
    // Linking: the host path the arrange form is written under until it is whole and takes its
    // name (a merge may follow it there).
    std::string_view written_path;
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
