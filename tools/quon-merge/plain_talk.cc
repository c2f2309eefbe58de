#include "plain_talk.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/host_command.h"
#include "host/process.h"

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

int PlainTalk::run_tool(const std::string& command_line, const std::string& host_directory) {
  progress("running " + with_user_names(command_line));
  // The tool's messages name the work directory's files: they are gathered and shown with the
  // user's names. Standard output goes with them; quon-merge's own is for the plan.
  std::string messages = scratch_ + "/tool-messages.txt";
  int status = run_host_command("{ " + command_line + "\n} >" + shell_quote(messages) + " 2>&1",
                                host_directory);
  std::ifstream in(messages, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string shown = with_user_names(text.str());
  if (!shown.empty()) std::fputs(shown.c_str(), stderr);
  unlink(messages.c_str());
  return status;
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
