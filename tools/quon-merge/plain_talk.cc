#include "plain_talk.h"

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/process.h"
#include "libs/output/escaped_name.h"
#include "libs/output/messages.h"
#include "libs/slg/file_conversion.h"
#include "work_directory.h"

namespace quon {

namespace {

// What the program slgc would have printed for a conversion done here, with the files named as
// the program is given them (in the directory it runs in); its exit status.
int slgc_said(const ToolRun& run, bool done, const slg::Report& report, std::string& messages) {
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

// A conversion of the shipped slgc, done here.
int convert_here(const ToolRun& run, int threads, std::string& messages) {
  const slg::Direction direction =
      run.step == ToolStep::kMerge ? slg::Direction::kToSmf : slg::Direction::kToText;
  slg::Report report;
  const bool done = slg::convert_file(run.source, run.target, direction, &report, threads);
  return slgc_said(run, done, report, messages);
}

// A program that wrote its file under another letter case: the work directory's names are taken
// as written, so it is given the name the steps look for. One look at the directory, and only
// when the file is missing.
void take_in_its_case(const std::string& target) {
  struct stat st;
  if (target.empty() || lstat(target.c_str(), &st) == 0) return;
  const size_t slash = target.rfind('/');
  const std::string directory = target.substr(0, slash);
  auto lowered = [](std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  };
  const std::string wanted = lowered(target.substr(slash + 1));
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    if (lowered(entry->d_name) == wanted) {
      rename((directory + "/" + entry->d_name).c_str(), target.c_str());
      break;
    }
  }
  closedir(listing);
}

std::string contents_of_memory(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  return text;
}

std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void PlainTalk::tell_step(Job& job) const {
  progress_.step(job.shown, job.input, job.input > 0 ? names_.input_count() : 0, job.detail);
  job.shown.clear();
}

bool PlainTalk::done_here(const ToolRun& run) const {
  return (run.step == ToolStep::kCompile && built_in_.compile) ||
         (run.step == ToolStep::kMerge && built_in_.merge);
}

std::unique_ptr<PlainTalk::Job> PlainTalk::start_tool(const ToolRun& run) {
  auto job = std::make_unique<Job>();
  job->run = run;
  const bool here = done_here(run);
  const std::string& file = run.step == ToolStep::kMerge ? run.target : run.source;
  const std::string file_name = file.substr(file.rfind('/') + 1);
  switch (run.step) {
    case ToolStep::kConvert:
      job->shown = "converting " + names_.user_name(file_name);
      break;
    case ToolStep::kCompile:
      job->shown = "compiling " + names_.user_name(file_name);
      break;
    case ToolStep::kMerge:
      job->shown = "merging into " + output_name_;
      break;
  }
  job->shown = tool_output::escaped_name(job->shown);
  job->detail = here ? " with the built-in slgc"
                     : ": " + names_.with_user_names(tool_output::escaped_text(run.command_line));
  size_t index = 0;
  if (run.step != ToolStep::kMerge && names_.index_of(file_name, index)) job->input = index + 1;
  // What was held of this input and those before it comes before what this tool says.
  if (!holding_ && job->input > 0) tell_held_messages(job->input);
  const bool side_by_side = side_by_side_limit_ > 0;
  // Side by side, the line waits for the messages it goes with; else the tool runs now.
  if (!side_by_side) {
    tell_step(*job);
    progress_.show();
  }
  const bool followed = here && run.step == ToolStep::kMerge && following_ != nullptr &&
                        following_->text() == run.source && following_->smf() == run.target;
  if (!followed) following_.reset();  // a merge begun on another text is given up
  if (followed) {
    slg::Report report;
    const bool done = following_->finish(&report);
    following_.reset();
    job->status = slgc_said(run, done, report, job->messages);
  } else if (here && side_by_side) {
    if (queue_ == nullptr) queue_ = std::make_unique<pool::OrderedPool<int>>(side_by_side_limit_);
    Job* queued = job.get();
    const int threads = built_in_.compile_threads;
    job->queued = true;
    queue_->add([queued, threads] { return convert_here(queued->run, threads, queued->messages); });
  } else if (here) {
    const int threads =
        run.step == ToolStep::kMerge ? built_in_.merge_threads : built_in_.compile_threads;
    job->status = convert_here(run, threads, job->messages);
  } else {
    // The tool's messages name the work directory's files: they are gathered and shown with the
    // user's names. Standard output goes with them; quon-merge's own is for the plan.
    // In memory where the kernel allows: a full work directory must not swallow the message
    // that says it is full. The child opens it by its /proc name before it starts the tool.
    job->messages_memory = memfd_create("quon-merge tool messages", MFD_CLOEXEC);
    job->messages_path =
        job->messages_memory >= 0 && access("/proc/self/fd", X_OK) == 0
            ? "/proc/self/fd/" + std::to_string(job->messages_memory)
            : scratch_ + "/tool-messages-" + std::to_string(++runs_started_) + ".txt";
    job->child = start_host_command(run.command_line, run.host_directory, job->messages_path);
    // A signal that stops the run ends the tool first.
    if (job->child > 0) note_child(job->child);
  }
  return job;
}

int PlainTalk::finish_tool(Job& job) {
  // Side by side, the step is told once it is the one waited for, before its messages.
  if (!job.shown.empty()) tell_step(job);
  const bool waits = job.child > 0 || (job.queued && !queue_->next_ready());
  if (waits) progress_.show();
  if (job.queued) job.status = queue_->take().value_or(-1);
  if (job.child > 0) {
    job.status = finish_host_command(job.child);
    forget_child(job.child);
    if (job.messages_path.starts_with("/proc/")) {
      job.messages = contents_of_memory(job.messages_memory);
    } else {
      job.messages = contents_of(job.messages_path);
      unlink(job.messages_path.c_str());
    }
    take_in_its_case(job.run.target);
  }
  if (job.run.step == ToolStep::kMerge && job.status != 0 && done_here(job.run)) {
    merger_messages_ = names_.with_user_names(job.messages);
  } else if (!job.messages.empty()) {
    std::string messages = names_.with_user_names(job.messages);
    // Kept by the input they are about, for the plan and the run's own messages: the base name of
    // the file the tool read.
    std::string base = job.run.source.substr(job.run.source.rfind('/') + 1);
    base = base.substr(0, base.find('.'));
    std::istringstream lines(messages);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) messages_[base].push_back(line);
    }
    // The last line of a converter or compiler that failed says why: the run tells it with the
    // input it is about (take_last_words), and only once.
    if (job.status != 0 && job.run.step != ToolStep::kMerge && !messages_[base].empty()) {
      const size_t cut = messages.rfind(messages_[base].back());
      if (cut != std::string::npos) messages.erase(cut);
      auto [held, first] = held_.try_emplace(base, messages_[base].back());
      if (!first) {
        // The input's earlier tool failed too: its line is told now.
        messages.insert(0, held->second + "\n");
        held->second = messages_[base].back();
      }
    }
    if (holding_ && job.input > 0) {
      held_messages_[job.input] += messages;
    } else {
      progress_.tools_said(messages);
    }
  }
  return job.status;
}

int PlainTalk::run_tool(const ToolRun& run) {
  if (side_by_side_limit_ < 1) return finish_tool(*start_tool(run));
  // Programs run at most `limit` at once; the conversions done here wait in the queue, a few
  // more of them, so that its threads always have the next at hand.
  const size_t window = static_cast<size_t>(side_by_side_limit_) * (done_here(run) ? 4 : 1);
  while (running_.size() >= window) {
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
  queue_.reset();
  side_by_side_limit_ = 0;
}

std::string PlainTalk::take_last_words(const std::string& base_name) {
  auto found = held_.find(base_name);
  if (found == held_.end()) return {};
  std::string words = std::move(found->second);
  held_.erase(found);
  return words;
}

void PlainTalk::tell_held_messages(size_t input) {
  while (!held_messages_.empty() && held_messages_.begin()->first <= input) {
    progress_.tools_said(held_messages_.begin()->second);
    held_messages_.erase(held_messages_.begin());
  }
}

void PlainTalk::tell_held_words() {
  tell_held_messages(SIZE_MAX);
  holding_ = false;
  std::string lines;
  for (const auto& [base, line] : held_) lines += line + "\n";
  held_.clear();
  progress_.tools_said(lines);
}

const std::vector<std::string>& PlainTalk::messages_about(const std::string& base_name) const {
  static const std::vector<std::string> kNone;
  auto found = messages_.find(base_name);
  return found == messages_.end() ? kNone : found->second;
}

void PlainTalk::check_start() {
  // A check again, after a song was left out: what the last one found is done with.
  failure_.clear();
  check_refusals_.clear();
  merger_messages_.clear();
  progress_.step("checking the texts' headers");
}

void PlainTalk::check_verdict(Verdict verdict, int format_type, int timebase) {
  size_t index = 0;
  const bool input = names_.index_of(current_, index);
  if (verdict == Verdict::kRecorded) {
    const std::string name = tool_output::escaped_name(names_.user_name(current_));
    progress_.step(
        "checking " + name, input ? index + 1 : 0, input ? names_.input_count() : 0,
        ": format " + std::to_string(format_type) + ", timebase " + std::to_string(timebase));
    return;
  }
  CheckRefusal refusal;
  switch (verdict) {
    case Verdict::kUnknownFormat:
      refusal.reason =
          "its SLG text is of format " + std::to_string(format_type) + ", which quon cannot merge";
      break;
    case Verdict::kNoTimebase:
      refusal.reason = "its SLG text has no timebase in its header";
      break;
    case Verdict::kUnreadable:
    case Verdict::kRecorded:
      refusal.reason = "its SLG text cannot be read";
      break;
  }
  if (!input) return;  // none of the inputs' texts
  refusal.input = index;
  if (failure_.empty()) {
    failure_ = tool_output::about_file(names_.given_name(current_), refusal.reason);
  }
  check_refusals_.push_back(std::move(refusal));
}

void PlainTalk::dissolve_file(const MergePanel& panel) {
  size_t index = 0;
  const bool input = names_.index_of(panel.file_name, index);
  progress_.step("dissolving " + tool_output::escaped_name(names_.user_name(panel.file_name)),
                 input ? index + 1 : 0, input ? names_.input_count() : 0);
}

void PlainTalk::link_start() {
  progress_.step("linking the tracks");
}

void PlainTalk::link_track(const MergePanel& panel) {
  if (!built_in_.merge || !built_in_.merge_while_linking || following_ != nullptr) return;
  // The arrange form is written in the work directory, the current one; the merger is to make
  // the SMF of its base name there.
  const std::string text = scratch_ + "/" + std::string(panel.file_name);
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot < scratch_.size()) return;
  following_ = std::make_unique<FollowingMerge>();
  if (!following_->start(text, text.substr(0, dot + 1) + "MID", built_in_.merge_threads,
                         std::string(panel.written_path))) {
    following_.reset();
  }
}

void PlainTalk::merge_failed(std::string_view message) {
  following_.reset();
  failure_ = names_.with_user_names(message);
}

}  // namespace quon
