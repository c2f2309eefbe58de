#include "plain_talk.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "file_conversion.h"
#include "host/process.h"
#include "work_directory.h"

namespace quon {

namespace {

// A conversion of the shipped slgc, done here: what the program would have printed, with the
// files named as the program is given them (in the directory it runs in).
int convert_here(const ToolRun& run, std::string& messages) {
  const slg::Direction direction =
      run.step == ToolStep::kMerge ? slg::Direction::kToSmf : slg::Direction::kToText;
  slg::Report report;
  const bool done = slg::convert_file(run.source, run.target, direction, &report);
  const std::string place = run.host_directory + "/";
  auto in_place = [&](std::string line) {
    for (size_t at = line.find(place); at != std::string::npos; at = line.find(place, at)) {
      line.erase(at, place.size());
    }
    return line;
  };
  const std::string input = in_place(run.source);
  for (const std::string& warning : report.warnings) {
    messages += "slgc: " + input + ": warning: " + warning + "\n";
  }
  if (!done) messages += "slgc: " + in_place(report.error) + "\n";
  return done ? 0 : 1;
}

std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void PlainTalk::progress(const std::string& line) const {
  std::fprintf(stderr, "quon-merge: %s\n", line.c_str());
}

std::unique_ptr<PlainTalk::Job> PlainTalk::start_tool(const ToolRun& run) {
  auto job = std::make_unique<Job>();
  const bool here = (run.step == ToolStep::kCompile && built_in_.compile) ||
                    (run.step == ToolStep::kMerge && built_in_.merge);
  if (progress_) {
    job->shown = here ? (run.step == ToolStep::kMerge ? "merging into " : "compiling ") +
                            names_.user_name(run.step == ToolStep::kMerge
                                                 ? run.target.substr(run.target.rfind('/') + 1)
                                                 : run.source.substr(run.source.rfind('/') + 1)) +
                            " with the built-in slgc"
                      : "running " + names_.with_user_names(run.command_line);
  }
  // Side by side, the line waits for the messages it goes with.
  if (side_by_side_limit_ < 1 && progress_) {
    progress(job->shown);
    job->shown.clear();
  }
  if (here) {
    Job* running = job.get();
    job->worker =
        std::thread([running, run] { running->status = convert_here(run, running->messages); });
    return job;
  }
  // The tool's messages name the work directory's files: they are gathered and shown with the
  // user's names. Standard output goes with them; quon-merge's own is for the plan.
  job->messages_path = scratch_ + "/tool-messages-" + std::to_string(++runs_started_) + ".txt";
  job->child = start_host_command(run.command_line, run.host_directory, job->messages_path);
  // A signal that stops the run ends the tool first.
  if (job->child > 0) note_child(job->child);
  return job;
}

int PlainTalk::finish_tool(Job& job) {
  if (job.worker.joinable()) job.worker.join();
  if (job.child > 0) {
    job.status = finish_host_command(job.child);
    forget_child(job.child);
    job.messages = contents_of(job.messages_path);
    unlink(job.messages_path.c_str());
  }
  if (!job.shown.empty()) progress(job.shown);
  if (!job.messages.empty()) std::fputs(names_.with_user_names(job.messages).c_str(), stderr);
  return job.status;
}

int PlainTalk::run_tool(const ToolRun& run) {
  if (side_by_side_limit_ < 1) return finish_tool(*start_tool(run));
  while (static_cast<int>(running_.size()) >= side_by_side_limit_) {
    finish_tool(*running_.front());
    running_.pop_front();
  }
  running_.push_back(start_tool(run));
  return 0;  // its status is not known yet; nothing asks for it
}

void PlainTalk::finish_tools() {
  while (!running_.empty()) {
    finish_tool(*running_.front());
    running_.pop_front();
  }
  side_by_side_limit_ = 0;
}

void PlainTalk::check_start() {
  if (progress_) progress("checking the texts' headers");
}

void PlainTalk::check_verdict(Verdict verdict, int format_type, int timebase) {
  const std::string name = names_.user_name(current_);
  switch (verdict) {
    case Verdict::kRecorded:
      if (progress_) {
        progress(name + ": format " + std::to_string(format_type) + ", timebase " +
                 std::to_string(timebase));
      }
      return;
    case Verdict::kUnknownFormat:
      progress(name + ": format " + std::to_string(format_type) + " is not one quon can merge");
      break;
    case Verdict::kNoTimebase:
      progress(name + ": no timebase in its header; not an SLG text");
      break;
    case Verdict::kUnreadable:
      progress(name + ": cannot be read");
      break;
  }
  if (failure_.empty()) {
    failure_ = names_.given_name(current_) +
               ": its SLG text holds no format and timebase quon "
               "can merge";
  }
}

void PlainTalk::dissolve_file(const MergePanel& panel) {
  if (progress_) progress("dissolving " + names_.user_name(panel.file_name));
}

void PlainTalk::link_start() {
  if (progress_) progress("linking the tracks");
}

void PlainTalk::merge_failed(std::string_view message) {
  failure_ = names_.with_user_names(message);
}

}  // namespace quon
