#include "merge/track_linking.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "convert/conversion.h"
#include "host/dos_replacing_text.h"
#include "host/dos_text_checked.h"
#include "merge/slg_text.h"

namespace quon {

namespace {

constexpr int64_t kRetimeUnit = 48;
constexpr int kLinesPerStep = 4096;

int64_t whole_field(std::string_view line, NumberField field) {
  return whole_number(field_value(line, field));
}

}  // namespace

std::string retime_line(std::string_view line, int timebase, int64_t ratio) {
  if (separator_count(line) < 2 || timebase <= 0 || ratio <= 0) return std::string(line);
  const size_t first = separator_index(line, 1);
  const size_t second = separator_index(line, 2);
  const int64_t tb = timebase;

  const int64_t measure = whole_number(leading_number(line.substr(0, first))) - 1;
  const int64_t beat = whole_number(leading_number(line.substr(first + 1))) - 1;
  const NumberField tick_field = field_after(line, second);
  const int64_t tick = whole_number(field_value(line, tick_field) / static_cast<double>(ratio));

  const int64_t total = (measure * 4 + beat) * kRetimeUnit + tick;
  const int64_t new_measure = total / (tb * 4);
  const int64_t rest = total - tb * new_measure * 4;
  const int64_t new_beat = rest / tb;
  // The tick within its beat, in the reference's units like every other tick of the merge.
  const int64_t new_tick = (rest - new_beat * tb) * ratio;

  std::string text(line);
  if (size_t third = separator_index(line, 3); third != std::string::npos) {
    NumberField beats = field_before(line, third);
    NumberField ticks = field_after(line, third);
    const int64_t length = whole_field(line, beats) * kRetimeUnit +
                           whole_number(field_value(line, ticks) / static_cast<double>(ratio));
    const int64_t new_beats = length / tb;
    const int64_t new_ticks = (length - new_beats * tb) * ratio;
    text = std::string(line.substr(0, beats.begin)) + blank_padded(new_beats, 3) + "|" +
           zero_padded(new_ticks, 3) + std::string(line.substr(ticks.end));
  }
  const size_t rest_from = std::min(tick_field.end, text.size());
  return plain_number(new_measure + 1) + "|" + plain_number(new_beat + 1) + "|" +
         zero_padded(new_tick, 3) + text.substr(rest_from);
}

Outcome link_tracks(AppState& state, UserTalk& talk, MergeCheck& check) {
  talk.link_start();
  const std::string arrange_name = arrange_form_name(state);
  const std::string directory = conversion_directory(state);
  const MergeReference& reference = check.reference;
  // Written beside its place and renamed there once whole: an arrange form of that name from
  // before stays as it was until then, and a failure or a kill leaves no part of the new one.
  DosReplacingText arrange;
  if (DosError status = dos_create_replacing_text(state.machine, arrange_name, arrange)) {
    return Outcome::Failed(arrange_name + " : cannot be created (DOS error " +
                           std::to_string(status) + ")");
  }
  DosLineWriter out(arrange.text);
  out.put("%MIDIFILE ARRANGE FORM");
  out.put("@MThd");
  out.put("@FORMAT " + plain_number(reference.format_type));
  out.put("@TIMEBASE " + plain_number(reference.timebase));
  out.put("@END");

  const int count = static_cast<int>(check.entries.size()) - 1;
  std::string failure;
  std::string_view raw;
  std::string text;
  DosLineReader reader;
  int lines_since_step = 0;
  for (int track = 1; track <= check.highest_track && failure.empty(); ++track) {
    UserTalk::MergePanel panel;
    panel.directory = directory;
    panel.file_name = arrange_name;
    panel.work_prefix = state.temp_dir;
    panel.format_type = panel.reference_format_type = reference.format_type;
    panel.timebase = panel.reference_timebase = reference.timebase;
    talk.link_track(panel);

    int64_t offset = 0;
    bool track_open = false;
    for (int position = 1; position <= count && failure.empty(); ++position) {
      if (position > 1) offset += check.entries[position - 1].last_measure;
      MergeEntry& entry = check.entries[position];
      if (!entry.recorded()) continue;
      const int64_t ratio =
          std::max(1, whole_number(static_cast<double>(reference.timebase) / entry.timebase));
      if (!entry.has_piece(track)) continue;
      const std::string name = piece_name(position, track);
      const std::string piece_path = state.temp_dir + name;
      talk.between_steps();
      if (!track_open) {
        out.put("@MTrk " + plain_number(track));
        track_open = true;
      }
      talk.link_piece(name, track, check.highest_track);
      DosTextFile piece;
      if (dos_open_text(state.machine, piece_path, piece) != kDosOk) {
        failure = piece_path + " : cannot be read";
        break;
      }
      reader.start(piece);
      while (reader.next(raw)) {
        if (++lines_since_step >= kLinesPerStep) {
          lines_since_step = 0;
          talk.between_steps();
        }
        std::string_view line = raw;
        if (entry.beat_state != BeatState::kMarked) {
          if (track == 1 && entry.beat_state == BeatState::kNone) {
            out.put(plain_number(offset + 1) + "|1|000 @BEAT 4/4");
            entry.beat_state = BeatState::kInserted;
            entry.last_measure = entry.last_measure * kRetimeUnit / entry.timebase + 1;
          }
          text = retime_line(line, entry.timebase, ratio);
          line = text;
        }
        LineShape shape = shape_of(line, 2);
        if (shape.is_position()) {
          int64_t measure = whole_number(shape.leading);
          if (measure > 0) {
            measure += offset;
            talk.show_measure(static_cast<long>(measure));
            // The measure (above 0: its plain digits) and the rest of the line from the first
            // separator on.
            char digits[24];
            char* digits_end = std::to_chars(digits, digits + sizeof digits, measure).ptr;
            out.put(std::string_view(digits, digits_end - digits), line.substr(shape.first));
            continue;
          }
        }
        out.put(line);
      }
      dos_close(piece);
      dos_delete_file(state.machine, piece_path);
      if (out.failed()) failure = arrange_name + " : cannot be written";
    }
    if (track_open) {
      out.put("@END");
      out.put("");
    }
  }
  std::string closing = out.finish();
  if (failure.empty() && !closing.empty()) failure = arrange_name + " : " + closing;
  if (failure.empty() && dos_commit_text(arrange) != kDosOk) {
    failure = arrange_name + " : cannot be put in place";
  }
  if (!failure.empty()) {
    dos_discard_text(arrange);
    return Outcome::Failed(failure);
  }
  return Outcome::Done();
}

}  // namespace quon
