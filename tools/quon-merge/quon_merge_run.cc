#include "quon_merge_run.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/command_template.h"
#include "convert/conversion.h"
#include "convert/file_kinds.h"
#include "core/app_state.h"
#include "core/configuration.h"
#include "freed_memory.h"
#include "host/configuration_lookup.h"
#include "libs/output/escaped_name.h"
#include "libs/output/file_names.h"
#include "libs/output/messages.h"
#include "libs/output/output_file.h"
#include "libs/output/output_target.h"
#include "libs/pool/work_limits.h"
#include "libs/slg/convert.h"
#include "memory_merge_run.h"
#include "merge/merge_run.h"
#include "merge_plan.h"
#include "merge_refusal.h"
#include "plain_talk.h"
#include "progress.h"
#include "smf_length.h"
#include "song_refusals.h"
#include "stack_report.h"
#include "work_directory.h"
#include "work_names.h"

namespace quon {

namespace {

namespace fs = std::filesystem;

// A file the user gave, until it is linked into the work directory.
struct Input {
  size_t position = 0;    // among the files given, from 1
  std::string extension;  // upper case, as the DOS view would list it
  uint64_t size = 0;      // bytes
};

// The exit status of a run that merged (or planned) the rest of the songs after leaving some
// out (--keep-going).
constexpr int kSongsLeftOut = 3;
constexpr const char* kNothingLeft = "every file was left out; nothing was written";

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Where this program lies.
std::string program_directory(const char* program_path) {
  char resolved[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  std::string program =
      length > 0 ? std::string(resolved, static_cast<size_t>(length)) : std::string(program_path);
  return fs::path(program).parent_path().string();
}

// What quon.cfg names through environment references, as the companion sets it up; the work
// directory is always this run's own, so that no other session's pieces are touched.
void set_environment(const std::string& home, const std::string& work) {
  setenv("QUON_HOME", home.c_str(), 0);
  setenv("QUON_WORK", work.c_str(), 1);
  const char* editor = std::getenv("EDITOR");
  if (editor == nullptr || *editor == '\0') setenv("EDITOR", "vi", 1);
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') setenv("SHELL", "/bin/sh", 1);
}

// Where a file the user gave lies, from the root. Made when it is wanted, not kept for each of
// thousands of files.
std::string host_path_of(std::string_view given) {
  std::error_code error;
  return fs::absolute(fs::path(given), error).lexically_normal().string();
}

// A file the user gave: there, a plain file, readable. Empty, or why not.
std::string check_input(std::string_view given_name, Input& input) {
  const std::string given(given_name);
  struct stat st;
  if (stat(given.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::string(tool_output::kIsADirectory);
  if (!S_ISREG(st.st_mode)) return std::string(tool_output::kNotAPlainFile);
  input.size = static_cast<uint64_t>(st.st_size);
  int fd = open(given.c_str(), O_RDONLY);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  std::string extension = fs::path(given).extension().string();
  input.extension = upper(extension.empty() ? "" : extension.substr(1));
  return {};
}

// The output named `given`, as slgc takes its -o (libs/output): a file, a device, a FIFO or a
// terminal, "-" for standard output; links followed. Empty, or why it is no place for it.
std::string output_target(const std::string& given, tool_output::OutputTarget& target) {
  const std::string wrong = tool_output::find_output_target("quon-merge", given, target);
  return wrong.empty() ? wrong : tool_output::about_file(target.name, wrong);
}

// Whether a file output can be placed in its directory (its temporary is made there), known
// before the merge rather than after it. Empty, or why not.
std::string output_directory_fault(const tool_output::OutputTarget& target) {
  if (!target.is_file()) return {};
  std::string directory = tool_output::directory_of(target.path);
  if (directory.empty()) directory = ".";
  if (access(directory.c_str(), W_OK | X_OK) == 0) return {};
  return tool_output::about_file(target.name, "its directory " +
                                                  tool_output::escaped_name(directory) +
                                                  " cannot be written: " + std::strerror(errno));
}

// The bytes of a file written whole or not at all to the output named `given`: a file replaced
// (with `placing` kOnlyNew, only while no file bears the name), a stream written into. The work
// file itself is moved there where it can be: it is not needed again.
std::string move_into_place(const std::string& source, const std::string& given,
                            tool_output::OutputFile::Placing placing) {
  tool_output::OutputTarget target;
  if (std::string wrong = output_target(given, target); !wrong.empty()) return wrong;
  tool_output::OutputFile out("quon-merge");
  if (std::string wrong = out.open(target); !wrong.empty()) return wrong;
  if (out.adopt(source)) return out.commit(placing);
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (in == nullptr) return tool_output::about_file(source, errno);
  std::vector<char> buffer(1 << 16);
  std::string wrong;
  for (size_t got; wrong.empty() && (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
    if (std::fwrite(buffer.data(), 1, got, out.file()) != got) {
      wrong = "cannot write " + tool_output::about_file(target.name, errno);
    }
  }
  if (wrong.empty() && std::ferror(in)) wrong = tool_output::about_file(source, errno);
  std::fclose(in);
  return wrong.empty() ? out.commit(placing) : wrong;  // out goes without its temporary on a fault
}

std::string text_beside(const std::string& smf) {
  fs::path path(smf);
  std::string extension = path.extension().string();
  bool lower = !extension.empty() && extension != upper(extension);
  return path.replace_extension(lower ? ".slg" : ".SLG").string();
}

// How many tools may run side by side: the processors this process may use (64 at most, which
// the stop on a signal can keep track of).
int processor_count() {
  return std::min(pool::usable_processors(), 64);
}

// The files given that can be read, in their order; those that cannot are refused.
std::string check_inputs(const MergeCommandLine& options, SongRefusals& refusals,
                         std::vector<Input>& inputs) {
  inputs.reserve(options.files.size());
  for (size_t i = 0; i < options.files.size(); ++i) {
    Input input;
    input.position = i + 1;
    const std::string wrong = check_input(options.files[i], input);
    if (wrong.empty()) {
      inputs.push_back(std::move(input));
      continue;
    }
    SongRefusal refusal{input.position, std::string(options.files[i]), wrong};
    const std::string message = refusal.message();
    if (!refusals.leave_out(std::move(refusal))) return message;
  }
  return {};
}

// Empty, or why the output may not be written: it is one of the inputs, whatever replacing is
// allowed.
std::string replaced_input(const tool_output::OutputTarget& target,
                           const std::vector<std::string_view>& given,
                           const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    if (tool_output::replaces(target, host_path_of(given[input.position - 1]))) {
      return tool_output::about_file(target.name, tool_output::kReplacesTheInput);
    }
  }
  return {};
}

// Everything else that can be known before anything is changed: the outputs, what they name, and
// the files in the way.
std::string check_outputs(const MergeCommandLine& options, const std::vector<Input>& inputs) {
  if (options.plan) return {};
  std::vector<std::string> in_the_way;
  tool_output::OutputTarget smf;
  if (std::string wrong = output_target(options.output, smf); !wrong.empty()) return wrong;
  if (std::string wrong = replaced_input(smf, options.files, inputs); !wrong.empty()) return wrong;
  if (std::string wrong = output_directory_fault(smf); !wrong.empty()) return wrong;
  if (smf.kind == tool_output::OutputTarget::kFile) in_the_way.push_back(smf.name);
  if (options.keep_text) {
    if (!smf.is_file()) {
      return "--keep-text puts the merged text beside the merged SMF, and " +
             tool_output::escaped_name(smf.name) + " is no file to put it beside";
    }
    tool_output::OutputTarget text;
    if (std::string wrong = output_target(text_beside(options.output), text); !wrong.empty()) {
      return wrong;
    }
    // One SLG text merged as it stands is its own merged text: kept, it may be that very file,
    // which gets the same bytes again.
    const bool text_as_it_stands = inputs.size() == 1 && options.files.size() == 1 &&
                                   inputs[0].extension == AppState().slg_extension &&
                                   !options.merge.reshapes_one_song();
    if (!text_as_it_stands) {
      if (std::string wrong = replaced_input(text, options.files, inputs); !wrong.empty())
        return wrong;
    }
    if (std::string wrong = output_directory_fault(text); !wrong.empty()) return wrong;
    if (text.kind == tool_output::OutputTarget::kFile) in_the_way.push_back(text.name);
  }
  if (in_the_way.empty() || options.replace == MergeCommandLine::Replace::kYes) return {};
  std::string names;
  for (const std::string& name : in_the_way) {
    names += (names.empty() ? "" : ", ") + tool_output::escaped_name(name);
  }
  return options.replace == MergeCommandLine::Replace::kNo
             ? names + ": exists and is not replaced (--no-replace); nothing was changed"
             : "would replace " + names + "; give --replace or --no-replace (nothing was changed)";
}

// The state a run starts from: its work directory is drive C:, whose names are all the run's own
// and so taken as written (nothing lists it, however many files it holds), and quon.cfg is read.
std::string set_up_state(const WorkDirectory& work, const std::string& home, AppState& state) {
  std::string error;
  // A path that the drive setting could not hold (";" separates its items) is reached from the
  // root instead, through the 8.3 view.
  const bool own_drive = work.path().find(';') == std::string::npos;
  const std::string drives = own_drive ? "C=" + work.path() : std::string("C=/");
  if (start_dos_machine(state.machine, drives.c_str(), work.path(), error) != 0) return error;
  state.machine.names_as_written[state.machine.current_drive] = own_drive;
  state.current_drive = state.machine.current_drive;
  state.drive_count = state.machine.drive_count;
  if (dos_path_of_host(state.machine, work.path() + "/", state.drive_paths[state.current_drive]) !=
      kDosOk) {
    return "the work directory cannot be reached: " + tool_output::escaped_name(work.path());
  }
  // Written as the system's texts write host paths: a home whose names Shift-JIS cannot hold
  // (an accent, an emoji) is reached by their 8.3 names.
  system_path_of_host(state.machine, home + "/quon.cfg", state.config_path);
  if (Outcome read = read_configuration_file(state); !read.ok()) return read.message();
  if (!is_on(state.switches.merger)) {
    return "the merge is switched off in " + tool_output::escaped_name(home) +
           "/quon.cfg ([function] of @quon)";
  }
  return {};
}

// The files given, linked into the work directory under their work names, become the engine's
// inputs, shown by the names the user gave; a file of a kind no tool takes is refused.
std::string link_inputs(const std::vector<std::string_view>& given, std::vector<Input>& inputs,
                        const WorkDirectory& work, SongRefusals& refusals, WorkNames& names,
                        AppState& state) {
  size_t kept = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    Input& input = inputs[i];
    const FileKind kind = file_kind(input.extension, state.switches, state.slg_extension);
    if (kind != FileKind::kNone) {
      if (kept != i) inputs[kept] = std::move(input);
      ++kept;
      continue;
    }
    SongRefusal refusal{
        input.position, std::string(given[input.position - 1]),
        "not a file this merge takes (" +
            (input.extension.empty() ? std::string("no extension") : "." + input.extension) +
            ": no tool of quon.cfg that is on handles it)"};
    const std::string message = refusal.message();
    if (!refusals.leave_out(std::move(refusal))) return message;
  }
  inputs.resize(kept);
  names.set_input_count(inputs.size());
  state.inputs.clear();
  state.inputs.reserve(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Input& input = inputs[i];
    EngineInput engine_input;
    engine_input.base_name = names.base_name(i);
    engine_input.extension = input.extension;
    engine_input.kind = file_kind(input.extension, state.switches, state.slg_extension);
    engine_input.shown_name = std::string(given[input.position - 1]);
    const std::string link_path =
        work.path() + "/" + name_with_extension(engine_input, input.extension);
    if (symlink(host_path_of(given[input.position - 1]).c_str(), link_path.c_str()) != 0) {
      return tool_output::about_file(engine_input.shown_name, errno);
    }
    state.inputs.push_back(std::move(engine_input));
  }
  names.set_inputs(state.inputs);
  return {};
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The steps the slgc beside this program does here through its library: those of quon.cfg's
// compiler when that is this slgc. The merge takes only the template's program; the compile its
// whole command line, so only one that gives the file alone ("$c") is done here.
PlainTalk::BuiltIn built_in_steps(const AppState& state, const std::string& program_directory) {
  const std::string& compile_command = state.tool_commands.compile_command;
  std::string program;
  std::string unused;
  expand_template(state, 0, compile_command, "", "", program, unused);
  // The program as the view finds it: a path that a reference wrote with 8.3 names (quon
  // installed under "My Programs") is still the slgc beside this program.
  std::string host_program;
  resolve_dos_path(state.machine, program, host_program);
  PlainTalk::BuiltIn steps;
  if (program.empty() || !same_file(host_program, program_directory + "/slgc")) return steps;
  steps.merge = true;
  std::string_view arguments = std::string_view(compile_command).substr(program.size());
  while (!arguments.empty() && arguments.front() == ' ') arguments.remove_prefix(1);
  while (!arguments.empty() && arguments.back() == ' ') arguments.remove_suffix(1);
  steps.compile = arguments == "$c";
  return steps;
}

// Why the compiler made no text of an input, as far as it is known: an SMF by name that is none,
// or the last thing the tools said of it (a full disk, a fault in the file), as they said it.
std::string why_no_text(const EngineInput& input, const std::string& smf_path, PlainTalk& talk) {
  const std::string last_words = talk.take_last_words(input.base_name);
  if (input.kind == FileKind::kSmf) {
    char first[slg::kKindBytes];
    size_t got = 0;
    if (std::FILE* smf = std::fopen(smf_path.c_str(), "rb")) {
      got = std::fread(first, 1, sizeof first, smf);
      std::fclose(smf);
      const std::string why = slg::why_not_an_smf(std::string_view(first, got));
      if (!why.empty()) return ": it is not an SMF (" + why + ")";
    }
  }
  if (!last_words.empty()) return ": " + last_words;
  const std::vector<std::string>& said = talk.messages_about(input.base_name);
  return said.empty() ? std::string() : ": " + said.back();
}

// The conversion of every input into its SLG text in the work directory. SMFs are only compiled,
// and no compile's text is looked at before all are done: they may run side by side. A
// converter's SMF is compiled as soon as it is there, so with any other kind everything runs one
// after another. An input of which no text could be made is refused.
std::string convert_inputs(AppState& state, PlainTalk& talk, const WorkDirectory& work,
                           const std::vector<size_t>& positions, SongRefusals& refusals) {
  const bool only_compiles =
      std::all_of(state.inputs.begin(), state.inputs.end(), [](const EngineInput& input) {
        return input.kind == FileKind::kSmf || input.kind == FileKind::kSlgText;
      });
  if (only_compiles) talk.run_tools_side_by_side(processor_count());
  convert_selection(state, talk);
  talk.finish_tools();
  // What converters said before the run went this way is said by now, as it would have been.
  talk.tell_held_messages(SIZE_MAX);
  if (state.aborted) return "the conversion was aborted";
  for (size_t i = 0; i < state.inputs.size(); ++i) {
    const EngineInput& input = state.inputs[i];
    if (!dos_file_exists(state.machine, name_with_extension(input, state.slg_extension))) {
      SongRefusal refusal{
          positions[i], input.shown_name,
          "no SLG text could be made of it" +
              why_no_text(input, work.path() + "/" + name_with_extension(input, "MID"), talk)};
      const std::string message = refusal.message();
      if (!refusals.leave_out(std::move(refusal))) {
        talk.tell_held_words();
        return message;
      }
      continue;  // without its text the check passes over it
    }
    // The link to the user's SMF goes: the merged SMF of a single file takes its name here.
    if (input.kind == FileKind::kSmf) {
      unlink((work.path() + "/" + name_with_extension(input, "MID")).c_str());
    }
  }
  talk.tell_held_words();
  return {};
}

// Why a merge that came to its end wrote no SMF, or empty when it did.
std::string completion_failure(const MergeResult& result, const std::string& merged_smf) {
  switch (result.completion) {
    case MergeCompletion::kNoMerger:
      return "no merger: the [shell] program of @mid in quon.cfg is missing";
    case MergeCompletion::kNoText:
      return "the merged text was not made";
    case MergeCompletion::kCancelled:
    case MergeCompletion::kPassed:
      return "the merged SMF was not written";
    case MergeCompletion::kFailed: {
      struct stat st;
      return lstat(merged_smf.c_str(), &st) == 0 ? "the merger failed; nothing was written"
                                                 : "the merger wrote no SMF; nothing was written";
    }
    case MergeCompletion::kWritten:
      break;
  }
  return {};
}

// A song that a step of the merge refused, found in what that step said; `found` false when it
// names none (a fault of the run's own, such as a full work directory).
struct MergeStepRefusal {
  bool found = false;
  size_t input = 0;  // an index of state.inputs
  std::string reason;
  int64_t bar = 0;
  int64_t merged_bar = 0;
  int64_t compiled_bars = 0;  // the merger's: none refused, the length of what it makes
};

// Dissolving refuses a song when its text cannot be read: "F002.SLG : cannot be read.".
MergeStepRefusal dissolving_refusal(const AppState& state, const std::string& failure) {
  MergeStepRefusal refusal;
  for (size_t i = 0; i < state.inputs.size(); ++i) {
    const std::string text = merge_text_name(state, static_cast<int>(i) + 1) + " : ";
    if (!failure.starts_with(text)) continue;
    const std::string what = failure.substr(text.size());
    if (what == "cannot be read." || what == "cannot be dissolved.") {
      refusal.found = true;
      refusal.input = i;
      refusal.reason = "its SLG text " + what.substr(0, what.size() - 1);
    }
    break;
  }
  return refusal;
}

MergeStepRefusal merger_refusal(const std::string& text_host_path, const MergeResult& result,
                                const AppState& state, std::string& unowned) {
  MergeStepRefusal refusal;
  const MergerRefusal merger = merge_refusal(text_host_path, result.check, state.inputs);
  refusal.compiled_bars = merger.bars;
  if (!merger.refused) return refusal;
  if (!merger.owned) {
    unowned = "the merged file: " + merger.error;
    return refusal;
  }
  refusal.found = true;
  refusal.input = merger.input;
  refusal.reason = merger.what;
  refusal.bar = merger.bar;
  refusal.merged_bar = merger.merged_bar;
  return refusal;
}

// Where the run's results go: the merged SMF (and the text, when kept) copied out of the work
// directory to the places the user named. Without --replace, a file that appeared there while
// the merge ran is not replaced either: the check and the placing are one step.
std::string place_output(const MergeCommandLine& options, const std::string& work_smf,
                         const std::string& work_text) {
  const auto placing = options.replace == MergeCommandLine::Replace::kYes
                           ? tool_output::OutputFile::Placing::kReplace
                           : tool_output::OutputFile::Placing::kOnlyNew;
  if (std::string wrong = move_into_place(work_smf, options.output, placing); !wrong.empty()) {
    return wrong + "; nothing was written";
  }
  if (!options.keep_text) return {};
  if (std::string wrong = move_into_place(work_text, text_beside(options.output), placing);
      !wrong.empty()) {
    return wrong + " (the merged SMF " + tool_output::escaped_name(options.output) +
           " was written)";
  }
  return {};
}

// What messages call an output: "standard output" for "-", else the name as given.
std::string output_name(const std::string& given) {
  return given == "-" ? "standard output" : given;
}

// The line that ends a merge: "wrote song.mid: 12 songs, 213 bars, 1.24 s".
std::string what_was_written(const MergeCommandLine& options, size_t songs,
                             const SongRefusals& refusals, int64_t bars,
                             std::chrono::steady_clock::duration took) {
  std::string line = "wrote " + tool_output::escaped_name(output_name(options.output));
  if (options.keep_text) line += " and " + tool_output::escaped_name(text_beside(options.output));
  line += ": " + std::to_string(songs) + (songs == 1 ? " song" : " songs");
  if (const size_t left_out = refusals.left_out().size(); left_out > 0) {
    line += " (" + std::to_string(left_out) + " left out)";
  }
  if (bars > 0) line += ", " + std::to_string(bars) + (bars == 1 ? " bar" : " bars");
  const double seconds = std::chrono::duration<double>(took).count();
  char time[32];
  std::snprintf(time, sizeof time, seconds < 10 ? ", %.2f s" : ", %.1f s", seconds);
  return line + time;
}

}  // namespace

int run_quon_merge(const MergeCommandLine& options, const char* program_path) {
  const auto started = std::chrono::steady_clock::now();
  Progress progress(options.verbosity, isatty(STDERR_FILENO) == 1);
  auto fail = [&progress](const std::string& message) {
    progress.say(message);
    return 1;
  };
  SongRefusals refusals(options.keep_going,
                        [&progress](const std::string& line) { progress.say(line); });
  std::vector<Input> inputs;
  if (std::string wrong = check_inputs(options, refusals, inputs); !wrong.empty()) {
    return fail(wrong);
  }
  if (std::string wrong = check_outputs(options, inputs); !wrong.empty()) return fail(wrong);
  WorkDirectory work;
  if (std::string wrong = work.make(); !wrong.empty()) return fail(wrong);
  const std::string pieces = work.path() + "/work";
  if (mkdir(pieces.c_str(), 0700) != 0) {
    return fail(std::string("cannot make a work directory: ") + std::strerror(errno));
  }
  const ConfigurationSearch search = publish_configuration(program_directory(program_path));
  // The places it names are paths the user's settings make: escaped as names are.
  if (search.found.empty()) return fail(tool_output::escaped_text(configuration_not_found(search)));
  const std::string home = configuration_home(search.found);
  set_environment(home, pieces);

  AppState state;
  if (std::string wrong = set_up_state(work, home, state); !wrong.empty()) return fail(wrong);
  WorkNames names;
  if (std::string wrong = link_inputs(options.files, inputs, work, refusals, names, state);
      !wrong.empty()) {
    return fail(wrong);
  }
  if (state.inputs.empty()) return fail(kNothingLeft);
  // The merged files are told by the names they are to have.
  const std::string shown_output = output_name(options.output);
  names.add(state.merged_name + ".MID", shown_output);
  names.add(state.merged_name + "." + state.slg_extension,
            options.keep_text ? text_beside(options.output) : "the merged text");
  uint64_t input_bytes = 0;
  std::vector<size_t> positions;  // of state.inputs among the files given
  positions.reserve(inputs.size());
  for (const Input& input : inputs) {
    input_bytes += input.size;
    positions.push_back(input.position);
  }
  // Linked: from here on the work directory holds them. (Assigning {} would keep the room.)
  inputs = std::vector<Input>();
  PlainTalk talk(progress, work.path(), names);
  talk.set_output_name(shown_output);
  PlainTalk::BuiltIn steps = built_in_steps(state, program_directory(program_path));
  steps.merge_while_linking = !options.plan;
  const pool::WorkThreads threads =
      pool::work_threads(processor_count(), state.inputs.size(), input_bytes);
  keep_freed_memory(input_bytes);
  steps.compile_threads = threads.compile;
  steps.merge_threads = threads.merge;
  talk.build_in(steps);
  std::string memory_failure;
  MemoryWritten in_memory;
  switch (run_in_memory(options, state, steps, names, work.path(), talk, progress, in_memory,
                        memory_failure)) {
    case MemoryRun::kDone:
      progress.finish(what_was_written(options, in_memory.songs, refusals, in_memory.bars,
                                       std::chrono::steady_clock::now() - started));
      return refusals.left_out().empty() ? 0 : kSongsLeftOut;
    case MemoryRun::kFailed:
      return fail(memory_failure);
    case MemoryRun::kLeftOver:
      break;
  }
  if (std::string wrong = convert_inputs(state, talk, work, positions, refusals); !wrong.empty()) {
    return fail(wrong);
  }
  // A song refused after dissolving is merged again without it, from the texts: they stay.
  if (options.keep_going) {
    for (EngineInput& input : state.inputs) input.text_made = false;
  }

  MergeOptions merge = options.merge;
  merge.stop_after_linking = options.plan;
  merge.describe_songs = options.plan_json;
  // The plain talk tells only which file is dissolved, and has no Stop key.
  merge.dissolving_threads = threads.dissolve;
  merge.linking_threads = threads.link;
  // Once for every song a step of the merge refuses: the merge again, without it.
  for (;;) {
    const MergeResult result = merge_selection(state, talk, merge);
    // What refused the song, where a song was refused; the run ends where none was.
    MergeStepRefusal refused;
    std::string wrong;
    std::string after;  // what the message adds when it ends the run
    switch (result.end) {
      case MergeEnd::kSwitchedOff:
      case MergeEnd::kNothingFound:
        return fail(refusals.left_out().empty() ? "the merge found no SLG text to merge"
                                                : kNothingLeft);
      case MergeEnd::kDeclined: {
        // The check passed over texts that hold no format and timebase it can merge.
        for (const PlainTalk::CheckRefusal& check : talk.check_refusals()) {
          SongRefusal refusal{positions[check.input], state.inputs[check.input].shown_name,
                              check.reason};
          const std::string message = refusal.message();
          if (!refusals.leave_out(std::move(refusal))) return fail(message);
          dos_delete_file(state.machine, merge_text_name(state, static_cast<int>(check.input) + 1));
        }
        if (talk.check_refusals().empty()) return fail(talk.failure());
        continue;
      }
      case MergeEnd::kFailed:
        refused = dissolving_refusal(state, result.failure);
        if (!refused.found) return fail(talk.failure());
        break;
      case MergeEnd::kStopped:
        return fail("the merge was stopped; nothing was written");
      case MergeEnd::kLinked: {
        std::string arrange;
        resolve_dos_path(state.machine, arrange_form_name(state), arrange);
        refused = merger_refusal(arrange, result, state, wrong);
        // A song left out is planned again without it; else the plan is printed all the same,
        // and what would be refused said after it.
        if (refused.found && refusals.keep_going()) break;
        const int64_t bars = refused.compiled_bars;
        const std::string unprinted =
            options.plan_json
                ? print_plan_json(result.check, state.inputs, positions, arrange, bars, merge, talk)
                : print_plan(result.check, state.inputs, positions, arrange, bars, merge);
        if (!unprinted.empty()) return fail(unprinted);
        if (refused.found || !wrong.empty()) break;
        return refusals.left_out().empty() ? 0 : kSongsLeftOut;
      }
      case MergeEnd::kCompleted:
        if (result.completion == MergeCompletion::kFailed) {
          // The text is kept when the merger fails: what it refused is found there again and
          // told by the file and bar it came from.
          refused = merger_refusal(work.path() + "/" + result.base_name + state.slg_extension,
                                   result, state, wrong);
          after = "; nothing was written";
        }
        break;
    }
    if (!wrong.empty()) return fail("cannot be merged: " + wrong + after);
    if (refused.found) {
      SongRefusal refusal{positions[refused.input], state.inputs[refused.input].shown_name,
                          refused.reason, refused.bar, refused.merged_bar};
      const std::string message = refusal.message();
      if (!refusals.leave_out(std::move(refusal))) {
        return fail(result.end == MergeEnd::kFailed ? talk.failure()
                                                    : "cannot be merged: " + message + after);
      }
      dos_delete_file(state.machine, merge_text_name(state, static_cast<int>(refused.input) + 1));
      continue;
    }
    // The merge came to its end.
    const std::string work_smf = work.path() + "/" + result.base_name + "MID";
    const std::string work_text = work.path() + "/" + result.base_name + state.slg_extension;
    if (result.completion == MergeCompletion::kFailed) {
      progress.tools_said(talk.merger_messages());
    }
    if (std::string failure = completion_failure(result, work_smf); !failure.empty()) {
      return fail(failure);
    }
    int64_t bars = 0;
    if (!smf_bars(work_smf, bars)) bars = 0;
    progress.tools_said(channels_left_lines(result.check, state.inputs));
    if (std::string failure = place_output(options, work_smf, work_text); !failure.empty()) {
      return fail(failure);
    }
    const auto songs = std::count_if(result.check.entries.begin(), result.check.entries.end(),
                                     [](const MergeEntry& entry) { return entry.recorded(); });
    progress.finish(what_was_written(options, static_cast<size_t>(songs), refusals, bars,
                                     std::chrono::steady_clock::now() - started));
    return refusals.left_out().empty() ? 0 : kSongsLeftOut;
  }
}

}  // namespace quon
