// quon-merge's side of the conversion and the merge: nothing is asked (the options have decided),
// a progress line per step goes to standard error when that is a terminal, and the tools'
// messages are shown with the names the user gave in place of the work directory's names.
#pragma once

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
  void progress(const std::string& line) const;
  std::string with_user_names(std::string text) const;

  bool progress_;
  std::string scratch_;
  std::string current_;
  std::string failure_;
  std::vector<std::pair<std::string, std::string>> aliases_;
};

}  // namespace quon
