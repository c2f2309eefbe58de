/*
 * Pulls the format and timebase out of each input's SLG text, so that the merge knows which inputs
 * it can use. check_formats walks the inputs in order, has read_slg_header fetch the two numbers,
 * reports the outcome through the talk object and raises the shared reference to the largest
 * values among the accepted inputs. Only an accepted input gets a timebase above 0 in its entry,
 * which is what marks it as recorded.
 */
#include "merge/format_check.h"

#include <algorithm>

#include "host/dos_machine.h"
#include "merge/slg_text.h"

namespace quon {

namespace {

// The number in the field after a keyword: `width` characters, more when its digits run on.
int number_after(std::string_view line, size_t keyword_at, size_t keyword_length, size_t width) {
  NumberField field = number_field(line, keyword_at + keyword_length, width);
  return whole_number(field_value(line, field));
}

}  // namespace

bool read_slg_header(const AppState& state, std::string_view file_name, int& format_type,
                     int& timebase) {
  format_type = 0;
  timebase = 0;
  DosTextFile file;
  if (dos_open_text(state.machine, file_name, file) != kDosOk) return false;
  std::string line;
  while (dos_read_line(file, line)) {
    if (size_t at = find_keyword(line, "@format"); at != std::string::npos) {
      format_type = number_after(line, at, 7, 3);
    }
    if (size_t at = find_keyword(line, "@timebase"); at != std::string::npos) {
      // The field starts right after the keyword's 9 characters: in "@TIMEBASE 15360" its five
      // characters are " 1536", and the digit that runs on makes it 15360.
      timebase = number_after(line, at, 9, 5);
      // A format line below this one is not seen, so the format then stays 0.
      break;
    }
  }
  dos_close(file);
  return true;
}

MergeCheck check_formats(const AppState& state, UserTalk& talk) {
  MergeCheck check;
  const int count = static_cast<int>(state.inputs.size());
  check.entries.clear();
  check.entries.resize(state.inputs.size() + 1);
  talk.check_start();
  for (int position = 1; position <= count; ++position) {
    talk.between_steps();
    std::string name = merge_text_name(state, position);
    if (!dos_file_exists(state.machine, name)) {
      // Without its text a file is passed over; where the marked file itself is gone, that is
      // said, so that a merge of fewer files than were marked is never silent.
      const EngineInput& input = input_at(state, position);
      const std::string marked = name_with_extension(input, input.extension);
      if (!dos_file_exists(state.machine, marked)) talk.check_gone(marked);
      continue;
    }
    // Counted before the header is read, so unreadable and rejected texts count as well.
    ++check.found_count;
    check.last_found = position;
    talk.check_file(name);
    int format_type = 0;
    int timebase = 0;
    if (!read_slg_header(state, name, format_type, timebase)) {
      talk.check_verdict(UserTalk::Verdict::kUnreadable, 0, 0);
    } else if (format_type > 2) {
      talk.check_verdict(UserTalk::Verdict::kUnknownFormat, format_type, timebase);
    } else if (timebase > 0) {
      // The reference starts at format 1, so inputs all of format 0 still give 1.
      check.reference.format_type = std::max(check.reference.format_type, format_type);
      check.reference.timebase = std::max(check.reference.timebase, timebase);
      check.entries[position].format_type = format_type;
      check.entries[position].timebase = timebase;
      talk.check_verdict(UserTalk::Verdict::kRecorded, format_type, timebase);
    } else {
      talk.check_verdict(UserTalk::Verdict::kNoTimebase, format_type, timebase);
    }
  }
  return check;
}

}  // namespace quon
