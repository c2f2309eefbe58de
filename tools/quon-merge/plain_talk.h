// quon-merge's side of the conversion and the merge: nothing is asked (the options have decided),
// a progress line per step goes to standard error when that is a terminal, and the tools'
// messages are shown with the names the user gave in place of the work directory's names.
#pragma once

#include <sys/types.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "convert/user_talk.h"

namespace quon {

class PlainTalk : public UserTalk {
 public:
  PlainTalk(bool progress, std::string scratch_directory)
      : progress_(progress), scratch_(std::move(scratch_directory)) {}

  // A name of the work directory and what the user knows it as, for the tools' messages.
  void add_alias(std::string work_name, std::string user_name) {
    aliases_.emplace_back(std::move(work_name), std::move(user_name));
  }
  const std::string& failure() const { return failure_; }

  // From here on tools run side by side, at most `limit` at once, until finish_tools(): for runs
  // whose results nothing looks at before then. Their progress lines and messages are shown in
  // the order they were started, each once it is done, as if they had run one after another.
  void run_tools_side_by_side(int limit) { side_by_side_limit_ = limit; }
  // Waits for every tool still running; tools run one at a time again.
  void finish_tools();

  int run_tool(const std::string& command_line, const std::string& host_directory) override;
  void between_steps() override {}
  // Only the work directory's own files can stand in the way: they are replaced.
  void confirm_overwrite(std::string_view, std::string_view, int& answer) override { answer = 1; }

  void check_start() override;
  void check_verdict(Verdict verdict, int format_type, int timebase) override;
  void check_file(std::string_view file_name) override { current_ = std::string(file_name); }
  int ask_go_on(int) override { return 1; }
  void dissolve_file(const MergePanel& panel) override;
  void link_start() override;
  bool completion_keep_text(std::string_view, const MergerResult&) override { return true; }
  void merge_failed(std::string_view message) override;

  std::string user_name(std::string_view work_name) const;

 private:
  struct ToolRun {
    std::string command_line;
    std::string messages;  // the file its output goes to
    pid_t child = -1;
    bool announced = false;  // its progress line is shown
  };
  void progress(const std::string& line) const;
  std::string with_user_names(std::string text) const;
  ToolRun start_tool(const std::string& command_line, const std::string& host_directory);
  // Waits for the tool, shows its progress line and messages; its status.
  int finish_tool(const ToolRun& run);

  bool progress_;
  std::string scratch_;
  std::string current_;
  std::string failure_;
  std::vector<std::pair<std::string, std::string>> aliases_;
  int side_by_side_limit_ = 0;
  std::deque<ToolRun> running_;
  int runs_started_ = 0;
};

}  // namespace quon
