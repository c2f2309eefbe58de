// slgc: compiles a Standard MIDI File into SLG text and SLG text back into an SMF.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "byte_stream.h"
#include "command_line.h"
#include "convert.h"
#include "file_names.h"
#include "output_target.h"

namespace {

int complain(const std::string& message) {
  fprintf(stderr, "slgc: %s\n", message.c_str());
  return 1;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Copies the finished output into a descriptor; the errno of a failure, else 0.
int copy_into(FILE* from, int fd) {
  if (fflush(from) != 0) return errno;
  rewind(from);
  std::vector<char> buffer(1 << 20);
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), from)) > 0) {
    for (size_t done = 0; done < n;) {
      ssize_t wrote = write(fd, buffer.data() + done, n - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return wrote < 0 ? errno : EIO;
      done += static_cast<size_t>(wrote);
    }
  }
  return ferror(from) ? EIO : 0;
}

int run(const slg::Options& options) {
  // The input, found without regard to letter case.
  std::string input = options.input;
  FILE* in = stdin;
  if (input != "-") {
    std::string found = slg::find_ignoring_case(input);
    if (found.empty()) return complain(input + ": no such file");
    input = found;
    struct stat info;
    if (stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      return complain(input + ": is a directory");
    }
    in = fopen(input.c_str(), "rb");
    if (in == nullptr) return complain(input + ": " + strerror(errno));
  }
  const std::string shown = input == "-" ? "(standard input)" : input;

  // What it is decides which way to go.
  char first[4];
  size_t got = fread(first, 1, sizeof first, in);
  slg::FileSource file_source(in);
  slg::PrefixedSource source(std::string(first, got), file_source);
  bool to_smf = !slg::looks_like_smf(std::string_view(first, got));

  // The output: beside the input unless named; an existing one under another letter case is
  // the one replaced.
  std::string output = options.output;
  if (output.empty()) output = input == "-" ? "-" : slg::output_path_for(input, to_smf);
  slg::OutputTarget target;
  std::string error;
  if (output == "-") {
    target.kind = slg::OutputTarget::kStandardOutput;
  } else {
    std::string existing = slg::find_ignoring_case(output);
    if (!existing.empty()) output = existing;
    if (!slg::find_output_target(output, &target, &error)) return complain(output + ": " + error);
    if (target.kind == slg::OutputTarget::kFile) {
      if (input != "-" && same_file(input, target.path)) {
        return complain(output + ": would replace the input itself");
      }
      if (to_smf && !options.force) return complain(output + ": exists; use -f to replace it");
    }
  }
  const bool to_file =
      target.kind == slg::OutputTarget::kFile || target.kind == slg::OutputTarget::kNewFile;
  const std::string shown_output =
      target.kind == slg::OutputTarget::kStandardOutput ? "standard output" : output;

  // A file is written beside itself and renamed into place. Standard output, a device, a FIFO
  // or a terminal is written into once the conversion is complete (held until then in an
  // unnamed temporary file, which nothing can leave behind), so that a refused input writes
  // nothing there either.
  slg::AtomicOutput atomic;
  FILE* out = nullptr;
  if (to_file) {
    if (!atomic.open(target.path, output, &error)) return complain(error);
    out = atomic.file();
  } else {
    out = tmpfile();
    if (out == nullptr) {
      return complain(std::string("cannot make a temporary file: ") + strerror(errno));
    }
  }
  slg::FileSink sink(out);
  slg::Report report;
  bool ok = to_smf ? slg::slg_to_smf(source, sink, &report, options.encoding)
                   : slg::smf_to_slg(source, sink, &report, options.encoding);
  if (in != stdin) fclose(in);
  for (const std::string& warning : report.warnings) {
    fprintf(stderr, "slgc: %s: warning: %s\n", shown.c_str(), warning.c_str());
  }
  if (!ok) {
    if (!to_file) fclose(out);
    if (report.output_failed) {
      return complain("cannot write " + shown_output + ": " + strerror(sink.error_number()));
    }
    return complain(shown + ": " + report.error);
  }
  if (to_file) {
    const struct stat* existing = target.kind == slg::OutputTarget::kFile ? &target.info : nullptr;
    if (!atomic.commit(existing, &error)) return complain(error);
    return 0;
  }
  int destination = STDOUT_FILENO;
  if (target.kind == slg::OutputTarget::kStream) {
    destination = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (destination < 0) {
      int number = errno;
      fclose(out);
      return complain("cannot write " + shown_output + ": " + strerror(number));
    }
  }
  int number = copy_into(out, destination);
  fclose(out);
  if (destination != STDOUT_FILENO && close(destination) != 0 && number == 0) number = errno;
  if (number != 0) return complain("cannot write " + shown_output + ": " + strerror(number));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  slg::Options options;
  std::string error;
  if (!slg::parse_command_line(argc, argv, &options, &error)) {
    fprintf(stderr, "slgc: %s\n%s", error.c_str(), slg::kUsage);
    return 2;
  }
  if (options.help) {
    fputs(slg::kUsage, stdout);
    return 0;
  }
  if (options.version) {
    printf("slgc %s\n", SLGC_VERSION);
    return 0;
  }
  slg::remove_temporary_on_signals();
  return run(options);
}
