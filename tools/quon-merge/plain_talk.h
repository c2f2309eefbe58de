// quon-merge's side of the conversion and the merge: nothing is asked (the options have decided),
// each step is told to the run's progress (progress.h), and the tools' messages are shown with the
// names the user gave in place of the work directory's names.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/user_talk.h"
#include "following_merge.h"
#include "libs/pool/ordered_pool.h"
#include "progress.h"
#include "work_names.h"

namespace quon {

class PlainTalk : public UserTalk {
 public:
  PlainTalk(Progress& progress, std::string scratch_directory, const WorkNames& names)
      : progress_(progress), scratch_(std::move(scratch_directory)), names_(names) {}
  ~PlainTalk() override { finish_tools(); }

  // The steps that the shipped slgc does here, through its library, instead of as a program.
  struct BuiltIn {
    bool compile = false;
    bool merge = false;
    // The merge starts on the arrange form as linking begins to write it (not for a plan, which
    // compiles nothing).
    bool merge_while_linking = false;
    // The threads a compile and the merger may spread their work over besides their own.
    int compile_threads = 1;
    int merge_threads = 1;
  };
  void build_in(BuiltIn steps) { built_in_ = steps; }
  // What the merged SMF is called where the merger is told to make it.
  void set_output_name(std::string name) { output_name_ = std::move(name); }

  // From here on tools run side by side, at most `limit` at once, until finish_tools(): for runs
  // whose results nothing looks at before then. Their progress lines and messages are shown in
  // the order they were started, each once it is done, as if they had run one after another.
  void run_tools_side_by_side(int limit) { side_by_side_limit_ = limit; }
  // Waits for every tool still running; tools run one at a time again.
  void finish_tools();

  // Why the merge did not go on: the first file the check passed over, or what could not be
  // written.
  const std::string& failure() const { return failure_; }
  // The inputs whose texts the last check passed over, and why: none may be, or the merge does
  // not go on.
  struct CheckRefusal {
    size_t input = 0;  // an index of the inputs
    std::string reason;
  };
  const std::vector<CheckRefusal>& check_refusals() const { return check_refusals_; }
  // What the merger done here said when it failed, kept back: its lines name the run's own
  // merged text, and the run may tell the cause in the user's terms instead.
  const std::string& merger_messages() const { return merger_messages_; }

  // What the tools said of the files made from one input (by its work base name, "F001"), line
  // by line and with the user's names.
  const std::vector<std::string>& messages_about(const std::string& base_name) const;
  // The last line of a tool that failed on the files of that input, held back until the run tells
  // why the input has no text (and so it is said once); empty when there is none, or it was taken.
  std::string take_last_words(const std::string& base_name);
  // Shows the lines held back that no one took: their tools failed, and yet the inputs have texts.
  // The messages held by input (hold_messages) are shown first; none are held from then on.
  void tell_held_words();
  // While `hold` is true, the tools' messages about an input are held back, by the input, instead
  // of shown: the converters run before the run knows which way it merges, and their messages
  // are to come where the merge of texts would show them, each before what is said next of its
  // input. They are shown by tell_held_messages, as a tool starts on that input or a later one,
  // or by tell_held_words.
  void hold_messages(bool hold) { holding_ = hold; }
  // Shows the messages held of the inputs up to `input` (from 1), in the inputs' order.
  void tell_held_messages(size_t input);

  int run_tool(const ToolRun& run) override;
  void between_steps() override {
    progress_.tick();
    if (following_ != nullptr) following_->more_written();
  }
  // Only the work directory's own files can stand in the way: they are replaced.
  void confirm_overwrite(std::string_view, std::string_view, OverwriteAnswer& answer) override {
    answer = OverwriteAnswer::kOverwriteAll;
  }

  void check_start() override;
  void check_file(std::string_view file_name) override { current_ = std::string(file_name); }
  void check_verdict(Verdict verdict, int format_type, int timebase) override;
  // Every file takes part, or the merge does not go on.
  GoOnAnswer ask_go_on(int) override {
    return check_refusals_.empty() ? GoOnAnswer::kYes : GoOnAnswer::kNo;
  }
  void dissolve_file(const MergePanel& panel) override;
  void link_start() override;
  void link_track(const MergePanel& panel) override;
  void link_piece(std::string_view, int, int) override {
    if (following_ != nullptr) following_->more_written();
  }
  bool completion_keep_text(std::string_view, const MergerResult&) override { return true; }
  void merge_failed(std::string_view message) override;

 private:
  struct Job {
    ToolRun run;
    std::string shown;   // its step ("compiling verse.mid"), empty once told
    std::string detail;  // what --verbose adds to it
    size_t input = 0;    // of the input it works on, from 1 (0: none)
    pid_t child = -1;    // a program, whose messages go to `messages_path`
    std::string messages_path;
    int messages_memory = -1;  // the memory file that path may name, closed with the job
    ~Job() {
      if (messages_memory >= 0) close(messages_memory);
    }
    // Or a conversion done here on the pool: its task writes `messages` and nothing else reads
    // them until finish_tool has taken its status.
    bool queued = false;
    std::string messages;
    int status = -1;
  };
  // The step of a tool, told.
  void tell_step(Job& job) const;
  bool done_here(const ToolRun& run) const;  // a step of the built-in slgc
  std::unique_ptr<Job> start_tool(const ToolRun& run);
  // Waits for the tool, shows its progress line and messages; its status.
  int finish_tool(Job& job);

  Progress& progress_;
  std::string scratch_;
  const WorkNames& names_;
  BuiltIn built_in_;
  std::string output_name_;
  std::string current_;
  std::string failure_;
  std::vector<CheckRefusal> check_refusals_;
  std::string merger_messages_;
  int side_by_side_limit_ = 0;
  std::deque<std::unique_ptr<Job>> running_;
  // The conversions done here side by side, taken in the order of running_.
  std::unique_ptr<pool::OrderedPool<int>> queue_;
  int runs_started_ = 0;
  std::map<std::string, std::vector<std::string>> messages_;  // by the work base name
  std::map<std::string, std::string> held_;                   // take_last_words
  bool holding_ = false;
  std::map<size_t, std::string> held_messages_;  // by the input, from 1
  std::unique_ptr<FollowingMerge> following_;    // the merge begun while linking writes
};

}  // namespace quon
