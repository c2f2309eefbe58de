#include "merge_plan.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "convert/file_kinds.h"
#include "escaped_name.h"
#include "merge/slg_text.h"

namespace quon {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string first_word(std::string_view text) {
  text = trimmed(text);
  size_t end = text.find(' ');
  return std::string(text.substr(0, end));
}

// measure|beat|tick at the start of a line; false when there is none.
bool read_position(std::string_view line, int64_t& measure, int64_t& beat, int64_t& tick) {
  long long m = 0, b = 0;
  double t = 0;
  if (std::sscanf(std::string(line.substr(0, 64)).c_str(), "%lld|%lld|%lf", &m, &b, &t) != 3) {
    return false;
  }
  measure = m;
  beat = b;
  tick = static_cast<int64_t>(t + 0.5);
  return true;
}

struct Grid {
  int timebase;
  int64_t bar = 1;
  int64_t bar_tick = 0;
  int numerator = 4;
  int denominator = 4;
  int64_t beat_ticks() const { return int64_t{timebase} * 4 / denominator; }
  int64_t bar_ticks() const { return beat_ticks() * numerator; }
  void advance_to(int64_t wanted) {
    if (wanted > bar) {
      bar_tick += (wanted - bar) * bar_ticks();
      bar = wanted;
    }
  }
};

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

}  // namespace

bool read_bar_starts(const std::string& host_path, int timebase, std::vector<BarStart>& starts) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in || timebase <= 0) return false;
  Grid grid{timebase};
  std::string meter = "4/4";
  std::string tempo = "120";
  size_t next = 0;
  auto answer_until = [&](int64_t measure, bool at_bar_start) {
    while (next < starts.size() &&
           (starts[next].bar < measure || (starts[next].bar == measure && !at_bar_start))) {
      grid.advance_to(starts[next].bar);
      starts[next].tick = grid.bar_tick;
      starts[next].meter = meter;
      starts[next].tempo = tempo;
      ++next;
    }
  };

  std::string raw;
  bool in_first_track = false;
  bool seen_first_track = false;
  while (std::getline(in, raw)) {
    std::string_view line = trimmed(raw);
    if (!seen_first_track) {
      if (starts_with_keyword(line, "@mtrk")) in_first_track = seen_first_track = true;
      continue;
    }
    if (!in_first_track) break;
    if (starts_with_keyword(line, "@end")) break;
    int64_t measure = 0, beat = 0, tick = 0;
    if (!read_position(line, measure, beat, tick)) continue;
    size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    std::string_view event = trimmed(line.substr(space));
    bool is_beat = starts_with_keyword(event, "@beat");
    bool is_tempo = starts_with_keyword(event, "@tempo");
    if (!is_beat && !is_tempo) continue;
    answer_until(measure, beat == 1 && tick == 0);
    if (is_tempo) {
      tempo = first_word(event.substr(6));
      continue;
    }
    int numerator = 0, denominator = 0;
    std::string value = first_word(event.substr(5));
    if (std::sscanf(value.c_str(), "%d/%d", &numerator, &denominator) != 2) continue;
    meter = value;
    // A meter whose beat is no whole number of ticks does not change the bars.
    if (numerator <= 0 || denominator <= 0 || (int64_t{timebase} * 4) % denominator != 0) continue;
    grid.advance_to(measure);
    if (beat == 1 && tick == 0) {
      grid.numerator = numerator;
      grid.denominator = denominator;
    } else {
      // A meter inside a bar cuts it short: the next bar starts here.
      int64_t at = grid.bar_tick + (beat - 1) * grid.beat_ticks() + tick;
      grid.numerator = numerator;
      grid.denominator = denominator;
      grid.bar = measure + 1;
      grid.bar_tick = at;
    }
  }
  answer_until(INT64_MAX, false);
  return true;
}

std::string print_plan(const MergeCheck& check, const std::vector<EngineInput>& files,
                       const std::string& arrange_host_path) {
  std::vector<BarStart> starts(files.size());
  int64_t offset = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    starts[i].bar = offset + 1;
    offset += check.entries[i + 1].last_measure;
  }
  if (!read_bar_starts(arrange_host_path, check.reference.timebase, starts)) {
    return "the arrange form cannot be read";
  }
  std::printf("merged: format %d, timebase %d, %lld bars\n", check.reference.format_type,
              check.reference.timebase, static_cast<long long>(offset));
  for (size_t i = 0; i < files.size(); ++i) {
    const MergeEntry& entry = check.entries[i + 1];
    std::printf(
        "%zu %s: %s, format %d, timebase %d%s, starts at bar %lld tick %lld, %s at %s, "
        "%lld bars\n",
        i + 1, escaped_name(files[i].shown_name).c_str(),
        std::string(kind_name(files[i].kind)).c_str(), entry.format_type, entry.timebase,
        rescale_text(entry.timebase, check.reference.timebase).c_str(),
        static_cast<long long>(starts[i].bar), static_cast<long long>(starts[i].tick),
        starts[i].meter.c_str(), starts[i].tempo.c_str(),
        static_cast<long long>(entry.last_measure));
  }
  return {};
}

}  // namespace quon
