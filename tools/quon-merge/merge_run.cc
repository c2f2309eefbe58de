/*
 * Carries out one whole merge, from the user's file names to the finished SMF at its target.
 * Inputs and targets are checked before anything is made; then the inputs are linked under short
 * names in a work directory, reached as a DOS drive, and converted to SLG texts. The check of
 * these texts gives the entries that dissolving and linking work on, while AppState is handed from
 * step to step. A plan ends after linking and prints; a real merge goes on to the merger and
 * copies its result out last. Failures leave through fail, with exit status 1.
 */
#include "merge_run.h"

#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "convert/conversion.h"
#include "convert/file_kinds.h"
#include "core/app_state.h"
#include "core/configuration.h"
#include "host/configuration_lookup.h"
#include "merge/format_check.h"
#include "merge/merge_completion.h"
#include "merge/slg_text.h"
#include "merge/track_dissolving.h"
#include "merge/track_linking.h"
#include "merge_plan.h"
#include "plain_talk.h"
#include "work_directory.h"

namespace quon {

namespace {

namespace fs = std::filesystem;

// Filled in two steps: check_input sets the given name, the path and the extension, and run_merge
// adds the kind and the work name once the configuration has been read.
struct Input {
  std::string given;      // as the user wrote it
  std::string host_path;  // absolute
  std::string extension;  // upper case, as the DOS view would list it
  std::string work_base;  // "F001" in the work directory
  FileKind kind = FileKind::kNone;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "quon-merge: %s\n", message.c_str());
  return 1;
}

// Only a to z change, whatever the locale; the bytes of UTF-8 letters beyond ASCII stay as they
// are.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string programs_directory(const char* program_path) {
  char resolved[PATH_MAX];
  // readlink writes no terminating zero, so room for one is not counted on and the string is built
  // from the length. When it fails, program_path is used instead.
  ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  std::string program =
      length > 0 ? std::string(resolved, static_cast<size_t>(length)) : std::string(program_path);
  return fs::path(program).parent_path().string();
}

// What quon.cfg names through environment references, as the companion sets it up; the work
// directory is always this run's own, so that no other session's pieces are touched.
void set_environment(const std::string& home, const std::string& work) {
  // The 0 keeps a QUON_HOME that is already set. An empty EDITOR or SHELL counts as unset below,
  // which is why those calls pass 1 and overwrite.
  setenv("QUON_HOME", home.c_str(), 0);
  setenv("QUON_WORK", work.c_str(), 1);
  const char* editor = std::getenv("EDITOR");
  if (editor == nullptr || *editor == '\0') setenv("EDITOR", "vi", 1);
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') setenv("SHELL", "/bin/sh", 1);
}

// A file the user gave: there, a plain file, readable.
std::string check_input(const std::string& given, Input& input) {
  struct stat st;
  // stat follows links, so a link to a plain file passes. The type is tested before open, which
  // would wait on a pipe that has no writer.
  if (stat(given.c_str(), &st) != 0) return given + ": " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return given + ": is a directory";
  if (!S_ISREG(st.st_mode)) return given + ": not a plain file";
  int fd = open(given.c_str(), O_RDONLY);
  if (fd < 0) return given + ": " + std::strerror(errno);
  close(fd);
  std::error_code error;
  input.given = given;
  // The link in the work directory points to this path; a relative one would be looked up from
  // there instead of from the current directory.
  input.host_path = fs::absolute(given, error).lexically_normal().string();
  std::string extension = fs::path(given).extension().string();
  input.extension = upper(extension.empty() ? "" : extension.substr(1));
  return {};
}

const char* kind_text(FileKind kind) {
  switch (kind) {
    case FileKind::kRcpGroup:
      return "RCP";
    case FileKind::kSng:
      return "SNG";
    case FileKind::kMm2Group:
      return "MM2";
    case FileKind::kSmf:
      return "SMF";
    case FileKind::kSlgText:
      return "SLG text";
    case FileKind::kNone:
      break;
  }
  return "none";
}

// The text of a file copied to `target` through a temporary file beside it, renamed into place
// once complete: a failure leaves no part of it.
std::string copy_into_place(const std::string& source, const std::string& target) {
  // Beside the target the temporary file lies on the same file system, as rename requires, and the
  // rename then replaces the target in one step.
  std::string directory = fs::path(target).parent_path().string();
  if (directory.empty()) directory = ".";
  std::string temporary = directory + "/.quon-merge-XXXXXX";
  int out = mkstemp(temporary.data());
  if (out < 0) return target + ": " + std::strerror(errno);
  note_temporary_file(temporary.c_str());
  int in = open(source.c_str(), O_RDONLY);
  // From here on `error` steers the work: the steps that build the file run only while it is
  // empty, and the first failure is the one reported.
  std::string error = in < 0 ? std::string(std::strerror(errno)) : "";
  char buffer[1 << 16];
  while (error.empty()) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0) error = std::strerror(errno);
    if (got <= 0) break;
    // write may take fewer bytes than it was given, so the rest goes out from `done` on.
    for (ssize_t done = 0; done < got && error.empty();) {
      ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0)
        error = std::strerror(errno);
      else
        done += put;
    }
  }
  if (in >= 0) close(in);
  // The mask can only be read by setting it, so it is put back at once. mkstemp makes a file for
  // its owner alone; with a mask of 022 the mode becomes 0644, as for a newly created file.
  mode_t mask = umask(0);
  umask(mask);
  if (error.empty() && fchmod(out, 0666 & ~mask) != 0) error = std::strerror(errno);
  // The data must reach the disk before the rename, or a crash soon after it could leave the
  // target's name on an incomplete file.
  if (error.empty() && fsync(out) != 0) error = std::strerror(errno);
  // close can report a late write error, so its result is checked before the rename.
  if (close(out) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && rename(temporary.c_str(), target.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty()) unlink(temporary.c_str());
  note_temporary_file(nullptr);
  return error.empty() ? std::string() : target + ": " + error;
}

std::string text_beside(const std::string& smf) {
  fs::path path(smf);
  std::string extension = path.extension().string();
  // One lower-case letter in the extension is enough: "song.mid" gives "song.slg", while
  // "song.MID" and a name without an extension get ".SLG".
  bool lower = !extension.empty() && extension != upper(extension);
  return path.replace_extension(lower ? ".slg" : ".SLG").string();
}

std::string rescale_text(int timebase, int reference) {
  if (timebase == reference) return "";
  double ratio = static_cast<double>(reference) / timebase;
  char text[64];
  if (ratio == std::floor(ratio)) {
    std::snprintf(text, sizeof text, " (x%g to %d)", ratio, reference);
  } else {
    std::snprintf(text, sizeof text, " (x%.4g to %d, ticks rounded)", ratio, reference);
  }
  return text;
}

// How many tools may run side by side: the processors this process may use (64 at most, which
// the stop on a signal can keep track of).
int processor_count() {
  cpu_set_t usable;
  // When the set of processors cannot be read, tools run one at a time.
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  return std::clamp(CPU_COUNT(&usable), 1, 64);
}

}  // namespace

// Needs at least one file: with fewer than two texts found, the result is named after inputs[0].
int run_merge(const MergeOptions& options, const char* program_path) {
  // Everything that can be known before anything is changed: the files, the targets.
  std::vector<Input> inputs(options.files.size());
  for (size_t i = 0; i < options.files.size(); ++i) {
    if (std::string wrong = check_input(options.files[i], inputs[i]); !wrong.empty()) {
      return fail(wrong);
    }
  }
  if (options.files.size() > static_cast<size_t>(kSelectionLimit)) {
    return fail("at most " + std::to_string(kSelectionLimit) + " files can be merged at once");
  }
  const std::string output = options.output;
  const std::string text_output = text_beside(output);
  // A plan writes neither target, so what stands there does not matter.
  if (!options.plan) {
    std::vector<std::string> in_the_way;
    struct stat st;
    // lstat, so that a link whose own target is gone also counts as in the way: the rename at the
    // end would replace the link itself.
    if (lstat(output.c_str(), &st) == 0) in_the_way.push_back(output);
    if (options.keep_text && lstat(text_output.c_str(), &st) == 0) {
      in_the_way.push_back(text_output);
    }
    // kUndecided stops the merge as kNo does; only the message differs.
    if (!in_the_way.empty() && options.replace != MergeOptions::Replace::kYes) {
      std::string names;
      for (const std::string& name : in_the_way) names += (names.empty() ? "" : ", ") + name;
      return fail(options.replace == MergeOptions::Replace::kNo
                      ? names + ": exists and is not replaced (--no-replace); nothing was changed"
                      : "would replace " + names +
                            "; give --replace or --no-replace (nothing was changed)");
    }
  }

  WorkDirectory work;
  if (std::string wrong = work.make(); !wrong.empty()) return fail(wrong);
  const std::string pieces = work.path() + "/work";
  if (mkdir(pieces.c_str(), 0700) != 0) {
    return fail(std::string("cannot make a work directory: ") + std::strerror(errno));
  }
  const ConfigurationSearch search = publish_configuration(programs_directory(program_path));
  if (search.found.empty()) return fail(configuration_not_found(search));
  const std::string home = configuration_home(search.found);
  // Comes before the configuration is read, since quon.cfg may refer to these variables.
  set_environment(home, pieces);

  AppState state;
  std::string error;
  // The work directory itself is drive C: every name the merge looks up is found there without
  // listing the directories above it (a large /tmp). A path that the drive setting could not
  // hold (";" separates its items) is reached from the root instead.
  const std::string drives =
      work.path().find(';') == std::string::npos ? "C=" + work.path() : std::string("C=/");
  if (start_dos_machine(state.machine, drives.c_str(), work.path(), error) != 0) return fail(error);
  state.current_drive = state.machine.current_drive;
  state.drive_count = state.machine.drive_count;
  if (dos_path_of_host(state.machine, work.path() + "/", state.drive_paths[state.current_drive]) !=
      kDosOk) {
    return fail("the work directory cannot be reached: " + work.path());
  }
  sjis_from_utf8(home + "/quon.cfg", state.config_path);
  if (Outcome read = read_configuration_file(state); !read.ok()) return fail(read.message());
  if (!is_on(state.switches.merger)) {
    return fail("the merge is switched off in " + home + "/quon.cfg ([function] of @quon)");
  }

  PlainTalk talk(isatty(STDERR_FILENO) == 1, work.path());
  state.list_text.assign((inputs.size() + 1) * kListingLineLength, ' ');
  for (size_t i = 0; i < inputs.size(); ++i) {
    Input& input = inputs[i];
    input.kind = file_kind(input.extension, state.switches, state.slg_extension);
    if (input.kind == FileKind::kNone) {
      return fail(input.given + ": not a file this merge takes (" +
                  (input.extension.empty() ? std::string("no extension") : "." + input.extension) +
                  ": no tool of quon.cfg that is on handles it)");
    }
    char base[32];
    // Numbered names keep apart inputs that share a name: two files called song.mid in different
    // directories become F001.MID and F002.MID.
    std::snprintf(base, sizeof base, "F%03zu", i + 1);
    input.work_base = base;
    std::string link_path = work.path() + "/" + input.work_base + "." + input.extension;
    if (symlink(input.host_path.c_str(), link_path.c_str()) != 0) {
      return fail(input.given + ": " + std::strerror(errno));
    }
    std::string line = input.work_base;
    line.resize(8, ' ');
    line += "." + input.extension;
    // resize pads or cuts to the exact width, so that the replacement leaves the other lines where
    // they are: line i starts at i * kListingLineLength.
    line.resize(kListingLineLength, ' ');
    state.list_text.replace(i * kListingLineLength, kListingLineLength, line);
    state.selection.entries[i + 1] = static_cast<int>(i + 1);
    // Work names mean nothing to the user, so each is tied to the file it came from. For a.rcp as
    // the first input, F001.RCP stands for "a.rcp" and F001.SLG for "a.rcp (its .SLG)".
    for (const char* extension : {"MID", "SLG", "RCP", "MCP", "SNG", "MM2", "MMC", "SEQ"}) {
      talk.add_alias(
          input.work_base + "." + extension,
          input.given +
              (input.extension == extension ? "" : " (its ." + std::string(extension) + ")"));
    }
  }
  state.selection.count = static_cast<int>(inputs.size());

  // SMFs are only compiled, and no compile's text is looked at before all are done: they may run
  // side by side. A converter's SMF is compiled as soon as it is there, so with any other kind
  // everything runs one after another.
  bool only_compiles = true;
  for (const Input& input : inputs) {
    only_compiles =
        only_compiles && (input.kind == FileKind::kSmf || input.kind == FileKind::kSlgText);
  }
  if (only_compiles) talk.run_tools_side_by_side(processor_count());
  convert_selection(state, talk);
  // Tools started side by side may still be running; the texts are looked for only after this.
  talk.finish_tools();
  if (state.aborted) return fail("the conversion was aborted");
  for (const Input& input : inputs) {
    std::string text = input.work_base + "." + state.slg_extension;
    if (!dos_file_exists(state.machine, text)) {
      return fail(input.given + ": no SLG text could be made of it" +
                  (input.kind == FileKind::kSmf ? " (is it a MIDI file?)" : ""));
    }
    // The link to the user's SMF goes: the merged SMF of a single file takes its name here.
    if (input.kind == FileKind::kSmf)
      unlink((work.path() + "/" + input.work_base + ".MID").c_str());
  }

  MergeCheck check = check_merge_texts(state, talk);
  for (size_t i = 0; i < inputs.size(); ++i) {
    // One input that cannot be merged stops the whole run instead of being left out.
    if (!check.entries[i + 1].recorded()) {
      return fail(inputs[i].given + ": its SLG text holds no format and timebase quon can merge");
    }
  }

  // The plan needs the arrange form, so the tracks are dissolved and then linked here even for a
  // single file. It returns before complete_merge and the copying, so the targets stay as they
  // are.
  if (options.plan) {
    if (Outcome done = dissolve_tracks(state, talk, check); !done.ok()) {
      return fail(talk.user_name(done.message()));
    }
    if (Outcome done = link_tracks(state, talk, check); !done.ok()) return fail(done.message());
    std::vector<BarStart> starts(inputs.size());
    int64_t offset = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
      // With 4 and 8 measures the songs start at bars 1 and 5, and `offset` ends at 12, the merged
      // length.
      starts[i].bar = offset + 1;
      offset += check.entries[i + 1].last_measure;
    }
    std::string arrange;
    resolve_dos_path(state.machine, arrange_form_name(state), arrange);
    if (!read_bar_starts(arrange, check.reference.timebase, starts)) {
      return fail("the arrange form cannot be read");
    }
    std::printf("merged: format %d, timebase %d, %lld bars\n", check.reference.format_type,
                check.reference.timebase, static_cast<long long>(offset));
    for (size_t i = 0; i < inputs.size(); ++i) {
      const MergeEntry& entry = check.entries[i + 1];
      std::printf(
          "%zu %s: %s, format %d, timebase %d%s, starts at bar %lld tick %lld, %s at %s, "
          "%lld bars\n",
          i + 1, inputs[i].given.c_str(), kind_text(inputs[i].kind), entry.format_type,
          entry.timebase, rescale_text(entry.timebase, check.reference.timebase).c_str(),
          static_cast<long long>(starts[i].bar), static_cast<long long>(starts[i].tick),
          starts[i].meter.c_str(), starts[i].tempo.c_str(),
          static_cast<long long>(entry.last_measure));
    }
    return 0;
  }

  std::string base_name;
  MergeCompletion completion = MergeCompletion::kNoText;
  // A single text skips dissolving and linking and keeps its work name. In both cases base_name
  // ends in a dot, so that an extension can be put straight after it: "F001." and "MID" give
  // F001.MID.
  if (check.found_count >= 2) {
    Outcome done = dissolve_tracks(state, talk, check);
    if (done.ok()) done = link_tracks(state, talk, check);
    if (!done.ok()) return fail(talk.user_name(done.message()));
    base_name = state.merged_name + ".";
  } else {
    base_name = inputs[0].work_base + ".";
  }
  completion = complete_merge(state, talk, conversion_directory(state), base_name, true);
  const std::string merged_smf = work.path() + "/" + base_name + "MID";
  switch (completion) {
    case MergeCompletion::kNoMerger:
      return fail("no merger: the [shell] program of @mid in quon.cfg is missing");
    case MergeCompletion::kNoText:
      return fail("the merged text was not made");
    case MergeCompletion::kCancelled:
    case MergeCompletion::kPassed:
      return fail("the merged SMF was not written");
    case MergeCompletion::kFailed: {
      struct stat st;
      // Tells a merger that left an SMF behind from one that made none. Either way the target is
      // untouched, since the copying comes later.
      return fail(lstat(merged_smf.c_str(), &st) == 0
                      ? "the merger failed; nothing was written"
                      : "the merger wrote no SMF; nothing was written");
    }
    case MergeCompletion::kWritten:
      break;
  }
  talk.add_alias(base_name + "MID", output);
  // The SMF goes first. If copying the text fails after that, the SMF stays and the message says
  // so.
  if (std::string wrong = copy_into_place(merged_smf, output); !wrong.empty()) return fail(wrong);
  if (options.keep_text) {
    std::string text = work.path() + "/" + base_name + state.slg_extension;
    if (std::string wrong = copy_into_place(text, text_output); !wrong.empty()) {
      return fail(wrong + " (the merged SMF " + output + " was written)");
    }
  }
  return 0;
}

}  // namespace quon
