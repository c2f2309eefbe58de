#include "merge_refusal.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"
#include "smf_length.h"

namespace quon {

namespace {

// "line N: WHAT" as slgc's reader words a refusal: N, and WHAT in `what`; 0 when it names no line.
uint64_t refused_line(std::string_view error, std::string& what) {
  what = std::string(error);
  constexpr std::string_view kLine = "line ";
  if (!error.starts_with(kLine)) return 0;
  uint64_t number = 0;
  const char* begin = error.data() + kLine.size();
  const auto [end, parsed] = std::from_chars(begin, error.data() + error.size(), number);
  std::string_view rest(end, static_cast<size_t>(error.data() + error.size() - end));
  if (parsed != std::errc() || !rest.starts_with(": ")) return 0;
  what = std::string(rest.substr(2));
  return number;
}

// The measure at the start of line `number` of the text, or 0 when it has none.
int64_t measure_of_line(const std::string& host_path, uint64_t number) {
  std::ifstream in(host_path, std::ios::binary);
  std::string line;
  for (uint64_t at = 1; at <= number; ++at) {
    if (!std::getline(in, line)) return 0;
  }
  std::string_view text = line;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  int64_t measure = 0;
  const auto [end, parsed] = std::from_chars(text.data(), text.data() + text.size(), measure);
  if (parsed != std::errc() || end == text.data() + text.size() || *end != '|') return 0;
  return measure;
}

}  // namespace

MergerRefusal merge_refusal(const std::string& arrange_host_path, const MergeCheck& check,
                            const std::vector<EngineInput>& inputs) {
  MergerRefusal refusal;
  std::FILE* file = std::fopen(arrange_host_path.c_str(), "rb");
  if (file == nullptr) return refusal;  // nothing to tell of it
  // Only whether the SMF could be made, and its length, are wanted, but a track whose events came
  // out of order is read back from what was written, so it goes to an unnamed file that vanishes
  // on close.
  std::FILE* scratch = std::tmpfile();
  if (scratch == nullptr) {
    std::fclose(file);
    return refusal;
  }
  slg::FileSource source(file);
  slg::FileSink sink(scratch);
  slg::Report report;
  const bool taken = slg::slg_to_smf(source, sink, &report);
  std::fclose(file);
  if (taken) {
    std::rewind(scratch);
    if (!smf_bars(scratch, refusal.bars)) refusal.bars = 0;
  }
  std::fclose(scratch);
  if (taken) return refusal;

  refusal.refused = true;
  refusal.error = report.error;
  const uint64_t line = refused_line(report.error, refusal.what);
  const int64_t measure = line > 0 ? measure_of_line(arrange_host_path, line) : 0;
  if (measure <= 0 || inputs.empty()) return refusal;
  // The input whose bars hold it: the last that starts at or before it, where linking placed it.
  size_t owner = 0;
  int64_t owner_start = 1;
  bool found = false;
  for (size_t i = 0; i < inputs.size() && i + 1 < check.entries.size(); ++i) {
    const MergeEntry& entry = check.entries[i + 1];
    const int64_t start = entry.placement.offset + 1;
    if (entry.recorded() && start <= measure) {
      owner = i;
      owner_start = start;
      found = true;
    }
  }
  if (!found) return refusal;
  refusal.owned = true;
  refusal.input = owner;
  refusal.bar = measure - owner_start + 1;
  refusal.merged_bar = measure;
  return refusal;
}

}  // namespace quon
