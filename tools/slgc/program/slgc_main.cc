// slgc: compiles a Standard MIDI File into SLG text and SLG text back into an SMF.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "atomic_output.h"
#include "byte_stream.h"
#include "command_line.h"
#include "convert.h"
#include "file_names.h"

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

bool copy_to_stdout(FILE* from) {
  rewind(from);
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, from)) > 0) {
    if (fwrite(buffer, 1, n, stdout) != n) return false;
  }
  return !ferror(from) && fflush(stdout) == 0;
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
  if (output != "-") {
    std::string existing = slg::find_ignoring_case(output);
    if (!existing.empty()) {
      output = existing;
      if (input != "-" && same_file(input, output)) {
        return complain(output + ": would replace the input itself");
      }
      if (to_smf && !options.force) {
        return complain(output + ": exists; use -f to replace it");
      }
    }
  }

  slg::AtomicOutput atomic;
  FILE* out = nullptr;
  std::string error;
  if (output == "-") {
    out = tmpfile();  // so that a failure leaves nothing half-written on standard output either
    if (out == nullptr)
      return complain(std::string("cannot make a temporary file: ") + strerror(errno));
  } else {
    if (!atomic.open(output, &error)) return complain(error);
    out = atomic.file();
  }
  slg::FileSink sink(out);
  slg::Report report;
  bool ok =
      to_smf ? slg::slg_to_smf(source, sink, &report) : slg::smf_to_slg(source, sink, &report);
  if (in != stdin) fclose(in);
  for (const std::string& warning : report.warnings) {
    fprintf(stderr, "slgc: %s: warning: %s\n", shown.c_str(), warning.c_str());
  }
  if (!ok) {
    if (output == "-") fclose(out);
    return complain(shown + ": " + report.error);
  }
  if (output == "-") {
    bool copied = copy_to_stdout(out);
    fclose(out);
    if (!copied) return complain("cannot write standard output");
    return 0;
  }
  if (!atomic.commit(&error)) return complain(error);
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
