#include "plain_talk.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/host_command.h"
#include "host/process.h"
#include "work_directory.h"

namespace quon {

void PlainTalk::progress(const std::string& line) const {
  if (progress_) std::fprintf(stderr, "quon-merge: %s\n", line.c_str());
}

std::string PlainTalk::with_user_names(std::string text) const {
  for (const auto& [work_name, shown] : aliases_) {
    for (size_t at = text.find(work_name); at != std::string::npos;
         at = text.find(work_name, at + shown.size())) {
      text.replace(at, work_name.size(), shown);
    }
  }
  return text;
}

std::string PlainTalk::user_name(std::string_view work_name) const {
  for (const auto& [name, shown] : aliases_) {
    if (name == work_name) return shown;
  }
  return std::string(work_name);
}

PlainTalk::ToolRun PlainTalk::start_tool(const std::string& command_line,
                                         const std::string& host_directory) {
  // The tool's messages name the work directory's files: they are gathered and shown with the
  // user's names. Standard output goes with them; quon-merge's own is for the plan.
  ToolRun run;
  run.command_line = command_line;
  // Side by side, the line waits for the messages it goes with.
  run.announced = side_by_side_limit_ < 1;
  if (run.announced) progress("running " + with_user_names(command_line));
  run.messages = scratch_ + "/tool-messages-" + std::to_string(++runs_started_) + ".txt";
  run.child = start_host_command(
      "{ " + command_line + "\n} >" + shell_quote(run.messages) + " 2>&1", host_directory);
  // A signal that stops the run ends the tool first.
  if (run.child > 0) note_child(run.child);
  return run;
}

int PlainTalk::finish_tool(const ToolRun& run) {
  int status = -1;
  if (run.child > 0) {
    status = finish_host_command(run.child);
    forget_child(run.child);
  }
  if (!run.announced) progress("running " + with_user_names(run.command_line));
  std::ifstream in(run.messages, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string shown = with_user_names(text.str());
  if (!shown.empty()) std::fputs(shown.c_str(), stderr);
  unlink(run.messages.c_str());
  return status;
}

int PlainTalk::run_tool(const std::string& command_line, const std::string& host_directory) {
  if (side_by_side_limit_ < 1) return finish_tool(start_tool(command_line, host_directory));
  while (static_cast<int>(running_.size()) >= side_by_side_limit_) {
    finish_tool(running_.front());
    running_.pop_front();
  }
  running_.push_back(start_tool(command_line, host_directory));
  return 0;  // its status is not known yet; nothing asks for it
}

void PlainTalk::finish_tools() {
  while (!running_.empty()) {
    finish_tool(running_.front());
    running_.pop_front();
  }
  side_by_side_limit_ = 0;
}

void PlainTalk::check_start() {
  progress("checking the texts' headers");
}

void PlainTalk::check_verdict(Verdict verdict, int format_type, int timebase) {
  const std::string name = user_name(current_);
  switch (verdict) {
    case Verdict::kRecorded:
      progress(name + ": format " + std::to_string(format_type) + ", timebase " +
               std::to_string(timebase));
      break;
    case Verdict::kUnknownFormat:
      std::fprintf(stderr, "quon-merge: %s: format %d is not one quon can merge\n", name.c_str(),
                   format_type);
      break;
    case Verdict::kNoTimebase:
      std::fprintf(stderr, "quon-merge: %s: no timebase in its header; not an SLG text\n",
                   name.c_str());
      break;
    case Verdict::kUnreadable:
      std::fprintf(stderr, "quon-merge: %s: cannot be read\n", name.c_str());
      break;
  }
}

void PlainTalk::dissolve_file(const MergePanel& panel) {
  progress("dissolving " + user_name(panel.file_name));
}

void PlainTalk::link_start() {
  progress("linking the tracks");
}

void PlainTalk::merge_failed(std::string_view message) {
  failure_ = with_user_names(std::string(message));
}

}  // namespace quon
