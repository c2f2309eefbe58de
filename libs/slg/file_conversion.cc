/*
 * Converts one file between SMF and SLG text so that the output path changes only on success. The
 * first four bytes of the input must fit the direction; the converted bytes then go to a temporary
 * file, and renaming it over the output comes last. A step that fails puts its reason in
 * report->error and removes the temporary file if there is one.
 */
#include "libs/slg/file_conversion.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace slg {

namespace {

// Reads errno, so it has to run before a cleanup call such as close or unlink can overwrite it.
std::string because(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

// The conversion from an open input into an open output.
bool convert_open(ByteSource& in, std::FILE* out, Direction direction, const std::string& input,
                  const std::string& output, Report* report, int threads) {
  char first[4];
  const size_t got = in.read(first, sizeof first);
  const bool is_smf = looks_like_smf(std::string_view(first, got));
  if (is_smf != (direction == Direction::kToText)) {
    report->error = input + (is_smf ? ": is an SMF, not SLG text" : ": is not an SMF");
    return false;
  }
  // The check has consumed these bytes from `in`, so they are put back in front for the converter.
  PrefixedSource source(std::string(first, got), in);
  FileSink sink(out);
  const bool ok = direction == Direction::kToText
                      ? smf_to_slg(source, sink, report, TextEncoding::kShiftJis, threads)
                      : slg_to_smf(source, sink, report, TextEncoding::kShiftJis, threads);
  if (!ok && report->output_failed) {
    report->error = "cannot write " + output + ": " + std::strerror(sink.error_number());
  } else if (!ok) {
    report->error = input + ": " + report->error;
  }
  return ok;
}

}  // namespace

bool convert_to_temporary(ByteSource& in, const std::string& input, const std::string& output,
                          Direction direction, Report* report, std::string* temporary,
                          int threads) {
  *temporary = output + ".XXXXXX";
  // mkstemp overwrites the six X's in place with the name it chose, so *temporary is the real path
  // from here on.
  const int fd = mkstemp(temporary->data());
  std::FILE* out = fd < 0 ? nullptr : fdopen(fd, "w+b");
  if (out == nullptr) {
    report->error = because(output);
    if (fd >= 0) {
      close(fd);
      unlink(temporary->c_str());
    }
    temporary->clear();
    return false;
  }
  bool ok = convert_open(in, out, direction, input, output, report, threads);
  // fclose flushes what is still buffered, so a full disk may show only here. It runs after a
  // failed conversion too, whose own error is then kept.
  if (std::fclose(out) != 0 && ok) {
    report->error = "cannot write " + because(output);
    report->output_failed = true;
    ok = false;
  }
  if (!ok) {
    unlink(temporary->c_str());
    temporary->clear();
  }
  return ok;
}

bool convert_file(const std::string& input, const std::string& output, Direction direction,
                  Report* report, int threads) {
  std::FILE* in = std::fopen(input.c_str(), "rb");
  if (in == nullptr) {
    report->error = because(input);
    return false;
  }
  FileSource source(in);
  std::string temporary;
  bool ok = convert_to_temporary(source, input, output, direction, report, &temporary, threads);
  std::fclose(in);
  if (ok && std::rename(temporary.c_str(), output.c_str()) != 0) {
    report->error = because(output);
    unlink(temporary.c_str());
    ok = false;
  }
  return ok;
}

}  // namespace slg
