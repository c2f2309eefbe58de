/*
 * Reports on standard output how a merge would lay out its inputs, as text lines or as one JSON
 * object. plan_starts adds up the songs' spans and gaps to get start bars, then read_bar_starts
 * walks the first track of the arrange form to give each start its tick, meter and tempo. Both
 * printers then go through the inputs beside check.entries, where entry i + 1 belongs to input i,
 * and pass over entries that are not recorded. They return a message before printing anything if
 * the starts cannot be found, and an empty string otherwise.
 */
#include "merge_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "convert/file_kinds.h"
#include "json_text.h"
#include "libs/output/escaped_name.h"
#include "merge/slg_text.h"
#include "merge/song_meters.h"
#include "merge/song_start_lines.h"
#include "stack_report.h"

namespace quon {

namespace {

// The result is a view into the caller's text, so that text must outlive it. The '\r' is what
// getline leaves of a CRLF line end in a file opened as binary.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string first_word(std::string_view text) {
  text = trimmed(text);
  // With no space, `end` is npos and substr takes all that is left; " 3/4 x" gives "3/4", and an
  // empty text gives an empty word.
  size_t end = text.find(' ');
  return std::string(text.substr(0, end));
}

// measure|beat|tick at the start of a line; false when there is none.
bool read_position(std::string_view line, int64_t& measure, int64_t& beat, int64_t& tick) {
  long long m = 0, b = 0;
  double t = 0;
  // sscanf needs a terminated string, which a view does not promise, so the first 64 characters
  // are copied. The outputs are set only when all three numbers were read.
  if (std::sscanf(std::string(line.substr(0, 64)).c_str(), "%lld|%lld|%lf", &m, &b, &t) != 3) {
    return false;
  }
  measure = m;
  beat = b;
  // Ticks may carry a fraction and are rounded to the nearest whole one: 120.4 becomes 120 and
  // 120.5 becomes 121.
  tick = static_cast<int64_t>(t + 0.5);
  return true;
}

// The note on rescaling for the text plan, empty when the timebases agree. From 96 to 480 the
// ratio is 5, giving " (x5 to 480)"; from 360 to 480 it gives " (x1.333 to 480, ticks rounded)".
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

// Fills tick, meter and tempo for each start from its bar number in one pass over the text. The
// starts must be in ascending order of bar, because `next` never goes back. False means the file
// did not open or the timebase is not positive, and the starts are then unchanged.
bool read_bar_starts(const std::string& host_path, int timebase, std::vector<BarStart>& starts) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in || timebase <= 0) return false;
  SongMeters bars(timebase);  // the merged file's: its first track's meters make them
  // In force until the first @BEAT or @TEMPO line, and the answer for every start if the text has
  // none.
  std::string meter = "4/4";
  std::string tempo = "120";
  size_t next = 0;
  // The starts of the bars that begin before `tick` take the meter and tempo in force so far.
  auto answer_before = [&](int64_t tick) {
    for (; next < starts.size(); ++next) {
      const int64_t at = bars.tick_of(starts[next].bar, 1, 0);
      // A start on the very tick of an event waits for a later call, so it gets the new value:
      // with a start and a @TEMPO both at tick 3840, the song is shown with that tempo and not the
      // one before it.
      if (at >= tick) break;
      starts[next].tick = at;
      starts[next].meter = meter;
      starts[next].tempo = tempo;
    }
  };

  std::string raw;
  bool in_first_track = false;
  bool seen_first_track = false;
  while (std::getline(in, raw)) {
    std::string_view line = trimmed(raw);
    // Lines before the first track header carry no positions of interest; the loop then stops at
    // that track's end, so later tracks are not read.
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
    // Beats and ticks may run past the meter: the tick says where the line lies.
    const int64_t at = bars.tick_of(measure, beat, tick);
    // Must come before the tempo or meter below changes: the starts before this tick belong to the
    // old values, and their ticks are worked out with the meters applied so far.
    answer_before(at);
    if (is_tempo) {
      tempo = first_word(event.substr(6));
      continue;
    }
    int numerator = 0, denominator = 0;
    std::string value = first_word(event.substr(5));
    // A value that is not two numbers around a slash is passed over, leaving both the shown meter
    // and the bars as they were.
    if (std::sscanf(value.c_str(), "%d/%d", &numerator, &denominator) != 2) continue;
    // The shown meter changes even when the test below leaves the bars alone.
    meter = value;
    // A meter whose beat is no whole number of ticks does not change the bars; one inside a bar
    // cuts it short.
    if (SongMeters::moves_bars(timebase, numerator, denominator)) {
      bars.apply(at, numerator, denominator);
    }
  }
  // No event follows the last one, so the starts still open take the final meter and tempo.
  answer_before(INT64_MAX);
  return true;
}

namespace {

// Where each input starts (filled from the arrange form), the merged file's length in bars and
// the bars each input takes. The last input takes the bars to the merged file's end: its end is
// the file's, whatever the rule for a song's end (`merged_bars`, the length of the SMF the arrange
// form makes, where it is known; else by the spans).
std::string plan_starts(const MergeCheck& check, size_t count, const std::string& arrange_host_path,
                        int64_t merged_bars, bool stacked, std::vector<BarStart>& starts,
                        int64_t& bars, std::vector<int64_t>& taken) {
  starts.assign(count, BarStart{});
  taken.assign(count, 0);
  int64_t offset = 0;
  // `count` stands for no recorded input at all; the test before taken[last] relies on it.
  size_t last = count;
  for (size_t i = 0; i < count; ++i) {
    const MergeEntry& entry = check.entries[i + 1];
    const SongPlacement& placement = entry.placement;
    // With a first span of 8 and a gap of 2, the first song starts at bar 1 and the second at bar
    // 11. An input that is left out gets the bar reached so far and moves nothing, since the
    // offset grows only below the recorded() test.
    starts[i].bar = offset + 1;
    taken[i] = placement.span;
    if (!entry.recorded()) continue;
    last = i;
    // Taken before the gap is added, so a gap after the last song does not lengthen the file. If
    // that second song spans 4 bars, `bars` ends at 10 + 4 = 14. With no recorded input it keeps
    // the caller's value.
    bars = offset + placement.span;
    offset += placement.span + placement.gap;
  }
  if (stacked) {
    // Side by side, each song takes its own bars from bar 1.
    for (size_t i = 0; i < count; ++i) taken[i] = check.entries[i + 1].last_measure;
    bars = 0;
    for (int64_t song_bars : taken) bars = std::max(bars, song_bars);
  }
  // Zero or less means the length is not known, and the sum of the spans stands.
  if (merged_bars > 0) bars = merged_bars;
  // Counts both ends: a file of 15 bars whose last song starts at bar 11 gives that song 15 - 11 +
  // 1 = 5 bars.
  if (last < count && !stacked) taken[last] = bars - starts[last].bar + 1;
  if (!read_bar_starts(arrange_host_path, check.reference.timebase, starts)) {
    return "the arrange form cannot be read";
  }
  return {};
}

// The same words that --end takes on the command line.
const char* end_name(SongEnd end) {
  switch (end) {
    case SongEnd::kLastNote:
      return "last-note";
    case SongEnd::kExact:
      return "exact";
    case SongEnd::kBar:
      break;
  }
  return "bar";
}

// What the merge has to say about one input.
std::vector<std::string> merge_warnings(const MergeEntry& entry, const MergeReference& reference,
                                        const MergeOptions& options, bool last) {
  std::vector<std::string> warnings;
  // The first test keeps a timebase of 0 out of the remainder. From 96 to 480 each tick becomes
  // exactly 5, so nothing is said; from 360 to 480 the remainder is 120 and rounding is reported.
  if (entry.timebase > 0 && reference.timebase % entry.timebase != 0) {
    warnings.push_back("its ticks are rescaled by " +
                       json_number(static_cast<double>(reference.timebase) / entry.timebase) +
                       " to timebase " + std::to_string(reference.timebase) +
                       " and rounded to whole ticks");
  }
  if (entry.beat_state == BeatState::kInserted) {
    warnings.push_back("its first track has no meter: 4/4 is inserted and its positions re-timed");
  }
  if (int sounding = entry.facts().sounding_count(); sounding > 0) {
    // Clean seams release notes where a next song starts, so the last song gets no such promise.
    const bool released = options.seams == SeamStyle::kClean && !last;
    warnings.push_back(std::to_string(sounding) + (sounding == 1 ? " note is" : " notes are") +
                       " still sounding at its end" +
                       (released ? "; released where the next song starts" : ""));
  }
  if (entry.placement.stacked) {
    const int left_out = entry.placement.left_out;
    // print_plan picks warnings by their opening words, "stacked" here and "its channels" or "no
    // channel" for the two below, so rewording one of them drops it from the text plan.
    warnings.push_back("stacked on the first song from bar 1: " + std::to_string(left_out) +
                       (left_out == 1 ? " tempo or meter event" : " tempo and meter events") +
                       " of its own left out");
    if (std::string moves = moved_channels_text(entry.placement); !moves.empty()) {
      warnings.push_back(moves);
    }
    if (std::string left = channels_left_text(entry.placement); !left.empty()) {
      warnings.push_back(left);
    }
  }
  if (int clamped = entry.placement.clamped_lines; clamped > 0) {
    warnings.push_back(std::to_string(clamped) + (clamped == 1 ? " event" : " events") +
                       " after its last note moved to where the next song starts");
  }
  return warnings;
}

std::string json_list(const std::vector<std::string>& texts) {
  std::string list = "[";
  // The list already holds "[", so a size above 1 means an item came before and a comma is due. No
  // texts give "[]".
  for (const std::string& text : texts) list += (list.size() > 1 ? ", " : "") + json_string(text);
  return list + "]";
}

// The merged file's format: one track is format 0.
int merged_format(const MergeCheck& check, const MergeOptions& options) {
  return options.layout == MergedLayout::kOneTrack ? 0 : check.reference.format_type;
}

}  // namespace

// Writes a head line and then one line per recorded input. The number in front comes from
// `positions`, which the caller supplies, and not from the index in `files`.
std::string print_plan(const MergeCheck& check, const std::vector<EngineInput>& files,
                       const std::vector<size_t>& positions, const std::string& arrange_host_path,
                       int64_t merged_bars, const MergeOptions& options) {
  std::vector<BarStart> starts;
  int64_t bars = 0;
  std::vector<int64_t> taken;
  if (std::string wrong = plan_starts(check, files.size(), arrange_host_path, merged_bars,
                                      options.stacks(), starts, bars, taken);
      !wrong.empty()) {
    return wrong;
  }
  std::printf("merged: format %d, timebase %d, %lld bars\n", merged_format(check, options),
              check.reference.timebase, static_cast<long long>(bars));
  for (size_t i = 0; i < files.size(); ++i) {
    const MergeEntry& entry = check.entries[i + 1];
    if (!entry.recorded()) continue;  // left out
    std::printf(
        "%zu %s: %s, format %d, timebase %d%s, starts at bar %lld tick %lld, %s at %s, "
        "%lld bars\n",
        positions[i], tool_output::escaped_name(files[i].shown_name).c_str(),
        std::string(kind_name(files[i].kind)).c_str(), entry.format_type, entry.timebase,
        rescale_text(entry.timebase, check.reference.timebase).c_str(),
        static_cast<long long>(starts[i].bar), static_cast<long long>(starts[i].tick),
        tool_output::escaped_text(starts[i].meter).c_str(),
        tool_output::escaped_text(starts[i].tempo).c_str(), static_cast<long long>(taken[i]));
    if (entry.placement.stacked) {
      // Passing false for `last` has no effect here: it only changes the wording about sounding
      // notes, which the filter below drops.
      for (const std::string& said : merge_warnings(entry, check.reference, options, false)) {
        // Only the remarks on stacking go into the text plan; rescaling, inserted meters, sounding
        // notes and moved events are told in the JSON alone.
        if (said.starts_with("stacked") || said.starts_with("its channels") ||
            said.starts_with("no channel")) {
          std::printf("  %s\n", said.c_str());
        }
      }
    }
  }
  return {};
}

// Carries the same layout as print_plan, with the options, titles and every warning added. The
// object is built whole in memory and written by one call at the end.
std::string print_plan_json(const MergeCheck& check, const std::vector<EngineInput>& files,
                            const std::vector<size_t>& positions,
                            const std::string& arrange_host_path, int64_t merged_bars,
                            const MergeOptions& options, const PlainTalk& talk) {
  std::vector<BarStart> starts;
  int64_t bars = 0;
  std::vector<int64_t> taken;
  if (std::string wrong = plan_starts(check, files.size(), arrange_host_path, merged_bars,
                                      options.stacks(), starts, bars, taken);
      !wrong.empty()) {
    return wrong;
  }
  std::string json = "{\n  \"format\": " + std::to_string(merged_format(check, options)) +
                     ", \"timebase\": " + std::to_string(check.reference.timebase) +
                     ", \"bars\": " + std::to_string(bars) + ",\n";
  json += "  \"options\": {\"end\": \"" + std::string(end_name(options.song_end)) +
          "\", \"gap\": " + std::to_string(options.gap_bars) + ", \"seams\": \"" +
          (options.seams == SeamStyle::kClean ? "clean" : "none") +
          "\", \"markers\": " + (options.markers ? "true" : "false") + ", \"stack\": \"" +
          (options.stacking == SongStacking::kNone           ? "none"
           : options.stacking == SongStacking::kKeepChannels ? "songs"
                                                             : "channels") +
          "\"},\n";
  json += "  \"inputs\": [";
  // Counted from 1 by index in `files`, so 0 means that none takes part. It has to be known before
  // the loop below, because merge_warnings asks for each song whether it is the last.
  int last = 0;  // the position of the last input that takes part
  for (size_t i = 0; i < files.size(); ++i) {
    if (check.entries[i + 1].recorded()) last = static_cast<int>(i) + 1;
  }
  bool first = true;
  for (size_t i = 0; i < files.size(); ++i) {
    const MergeEntry& entry = check.entries[i + 1];
    if (!entry.recorded()) continue;  // left out
    const BarStart& start = starts[i];
    std::vector<std::string> warnings =
        merge_warnings(entry, check.reference, options, static_cast<int>(i) + 1 == last);
    // Looked up by base name, though the plan shows shown_name; these messages follow the merge's
    // own warnings in the list.
    const std::vector<std::string>& said = talk.messages_about(files[i].base_name);
    warnings.insert(warnings.end(), said.begin(), said.end());
    // An entry without a timebase reports a factor of 1 instead of dividing by zero.
    const double rescale =
        entry.timebase > 0 ? static_cast<double>(check.reference.timebase) / entry.timebase : 1;
    // The comma goes before each object but the first, so none trails after the last, whichever
    // inputs are left out. The tempo is kept as text until here, where strtod turns "120" into a
    // number; text that does not start with a number would give 0.
    json +=
        std::string(first ? "\n" : ",\n") + "    {\"position\": " + std::to_string(positions[i]) +
        ", \"name\": " + json_string(files[i].shown_name) +
        ", \"kind\": " + json_string(kind_name(files[i].kind)) +
        ", \"format\": " + std::to_string(entry.format_type) +
        ", \"timebase\": " + std::to_string(entry.timebase) +
        ", \"rescale\": " + json_number(rescale) +
        ", \"title\": " + json_string(song_title(entry.facts(), files[i].shown_name)) +
        ", \"start_bar\": " + std::to_string(start.bar) +
        ", \"start_tick\": " + std::to_string(start.tick) +
        ", \"meter\": " + json_string(start.meter) +
        ", \"tempo\": " + json_number(std::strtod(start.tempo.c_str(), nullptr)) +
        ", \"bars\": " + std::to_string(taken[i]) + ", \"warnings\": " + json_list(warnings) + "}";
    first = false;
  }
  json += "\n  ]\n}\n";
  std::fputs(json.c_str(), stdout);
  return {};
}

}  // namespace quon
