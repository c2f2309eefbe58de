/*
 * Shows a merge on a full-screen text grid: its check lines, progress panels, completion screen
 * and questions. Each phase opens with a start method that clears the screen and titles row 1,
 * after which the lines or panels are written in the scroll region below. The panel methods depend
 * on order: dissolve_file or link_track draws the labels and sets work_prefix_, and the piece and
 * measure calls then fill in values beside those labels. merge_selection_on_screen lends one such
 * object to merge_selection for the whole run.
 */
#include "system/screen_talk.h"

#include <cmath>
#include <cstdlib>

#include "base/sjis.h"
#include "convert/command_template.h"
#include "host/dos_names.h"
#include "host/process.h"
#include "merge/merge_run.h"
#include "merge/slg_text.h"
#include "ui/keyboard.h"
#include "ui/overwrite_dialog.h"
#include "ui/screen.h"
#include "ui/screen_grid.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"
#include "ui/yes_no_selector.h"

namespace quon {

namespace {

constexpr int kPanelColumn = 23;
// The panel labels are 15 bytes wide, so a value begins at 23 + 15 = 38.
constexpr int kValueColumn = 38;
// One column to the left of the values, because WriteNumber puts a blank before the digits: 12
// written at 37 shows its "1" in column 38.
constexpr int kMeasureColumn = 37;
// Limits the directory part alone; the file name is appended after shortening.
constexpr int kPathWidth = 20;

// The title row of a merge screen: the text, then reverse blinking in `colour`, on rows 1-25;
// the screens below it scroll in rows 2-25.
void title_row(std::string_view title, int colour) {
  // ClearText keeps to the scroll region, so the region must take in row 1 again or the previous
  // phase's title would survive.
  SetScrollRegion(1, kScreenRows);
  ClearText();
  MoveCursor(1, 1);
  WriteText(title);
  FillAttributes(1, 1, kScreenColumns, 1, 6, colour);
}

// The rows below the title row, where the merge screens scroll.
void below_title() {
  SetScrollRegion(2, kScreenRows);
}

void write_at(int row, int column, std::string_view text) {
  MoveCursor(row, column);
  WriteText(text);
}

// The first digit of a value: the format type's one-digit field.
std::string one_digit(int value) {
  // A value of 12 would show as "1", which keeps the verdict columns in line.
  return plain_number(value).substr(0, 1);
}

// A text centred by its byte length: column |columns - length| / 2 + 1, rounded with halves to
// the even neighbour.
void write_centred(int row, std::string_view text) {
  // The cast keeps the subtraction signed and the halving fractional. 40 bytes give 21; 29 bytes
  // give 26.5, which becomes 26.
  double column = std::abs(kScreenColumns - static_cast<double>(text.size())) / 2 + 1;
  write_at(row, static_cast<int>(std::nearbyint(column)), text);
}

// Cuts or pads to 12 bytes, the length of "LONGNAME.SLG", so the verdicts of successive files
// start in the same column.
std::string name_field(std::string_view name) {
  std::string field(name.substr(0, 12));
  field.resize(12, ' ');
  return field;
}

// Must come before the panel's other rows, since it clears everything below the title.
void panel_labels(std::string_view row7_label, const UserTalk::MergePanel& panel) {
  ClearText();
  write_at(7, kPanelColumn,
           std::string(row7_label) + shorten_path(panel.directory, kPathWidth) +
               std::string(panel.file_name));
}

// Leaves the values blank; the piece and measure calls write them later without redrawing the
// labels.
void lower_labels(std::string_view row11_label) {
  write_at(11, kPanelColumn, row11_label);
  write_at(12, kPanelColumn, ScreenText("Track No.    : "));
  write_at(13, kPanelColumn, ScreenText("Measure      : "));
}

// The overwrite dialog's answer codes: 0 nothing asked, -1 / -2 this file, 1 / 2 all files, 3
// abort.
struct DialogCode {
  OverwriteAnswer answer;
  int code;
};
// Read in both directions by confirm_overwrite, so each answer and each code may stand here once.
constexpr DialogCode kDialogCodes[] = {
    {OverwriteAnswer::kNotAsked, 0},  {OverwriteAnswer::kOverwriteThis, -1},
    {OverwriteAnswer::kSkipThis, -2}, {OverwriteAnswer::kOverwriteAll, 1},
    {OverwriteAnswer::kSkipAll, 2},   {OverwriteAnswer::kAbort, 3},
};

}  // namespace

// The terminal is taken back whatever status the tool returns, and that status goes to the caller
// unchanged.
int ScreenTalk::run_tool(const ToolRun& run) {
  ClearText();
  SuspendScreenHost();
  int status = run_host_command(run.command_line, run.host_directory);
  ResumeScreenHost();
  return status;
}

void ScreenTalk::between_steps() {
  CheckKeyTraps();
}

// The answer goes in as well as out: kSkipAll enters the dialog as 2, and if the code comes back
// as 2 it is kSkipAll again. A code that is not in the table leaves the answer as it was.
void ScreenTalk::confirm_overwrite(std::string_view source, std::string_view target,
                                   OverwriteAnswer& answer) {
  int code = 0;
  for (const DialogCode& c : kDialogCodes) {
    if (c.answer == answer) code = c.code;
  }
  ConfirmOverwrite(source, target, code);
  for (const DialogCode& c : kDialogCodes) {
    if (c.code == code) answer = c.answer;
  }
}

void ScreenTalk::check_start() {
  title_row(ScreenText(" SMF連結 : Format Type & Timebase Check"), kCyan);
  below_title();
  // Leaves row 2 empty, so the first file's line lands on row 3.
  WriteLine("");
}

// Leaves the line open for check_verdict or check_gone to finish.
void ScreenTalk::check_file(std::string_view file_name) {
  WriteText(ScreenText(" check now : ") + name_field(file_name));
}

void ScreenTalk::check_verdict(Verdict verdict, int format_type, int timebase) {
  switch (verdict) {
    case Verdict::kUnknownFormat:
      SetTextColour(kTextBlue);
      WriteLine(ScreenText(" ... format [") + one_digit(format_type) +
                ScreenText("]    unknown format  ... pass "));
      break;
    case Verdict::kRecorded:
      SetTextColour(kTextCyan);
      WriteLine(ScreenText(" ... format [") + one_digit(format_type) +
                ScreenText("]    timebase [") + blank_padded(timebase, 4) + ScreenText("] ... ok"));
      break;
    case Verdict::kUnreadable:
      SetTextColour(kTextRed);
      WriteLine(ScreenText(" ... cannot be read  ... pass "));
      break;
    // Nothing is written, not even the line's end, so the first WriteLine in ask_go_on closes this
    // line instead of adding a blank row.
    case Verdict::kNoTimebase:
      break;
  }
  SetTextColour(kTextWhite);
}

void ScreenTalk::check_gone(std::string_view file_name) {
  // A line of the check's own kind, in the red of a file that cannot be read.
  check_file(file_name);
  SetTextColour(kTextRed);
  WriteLine(ScreenText(" ... not found  ... pass "));
  SetTextColour(kTextWhite);
}

GoOnAnswer ScreenTalk::ask_go_on(int reference_timebase) {
  WriteLine("");
  WriteSpaces(30);
  WriteText(ScreenText("●基準Timebase ="));
  WriteNumber(reference_timebase);
  WriteLine("");
  WriteLine("");
  // The 23 is the byte offset of "[y]es" within the question, not a screen column: with the text
  // starting in column 22, the highlight falls on 45. A translated text has to keep that offset.
  switch (AskYesNo(CursorRow(), 23, ScreenText("《 処理を続けますか？  [y]es / [n]o 》"))) {
    case kAnswerYes:
      return GoOnAnswer::kYes;
    case kAnswerNo:
      return GoOnAnswer::kNo;
    default:
      return GoOnAnswer::kEscape;
  }
}

void ScreenTalk::dissolve_start() {
  title_row(ScreenText(" SMF連結 : Track解体作業中"), kYellow);
  below_title();
}

void ScreenTalk::dissolve_file(const MergePanel& panel) {
  work_prefix_ = shorten_path(dos_upper(panel.work_prefix), kPathWidth);
  panel_labels(ScreenText("解体対象File : "), panel);
  // No blank after the colon, because WriteNumber brings its own.
  write_at(8, kPanelColumn, ScreenText("Format Type  :"));
  WriteNumber(panel.format_type);
  // The arrow appears just when the file's value differs from the reference, as in "0  -> 1".
  if (panel.format_type != panel.reference_format_type) {
    WriteText(" ->");
    WriteNumber(panel.reference_format_type);
  }
  write_at(9, kPanelColumn, ScreenText("Timebase     :"));
  WriteNumber(panel.timebase);
  if (panel.timebase != panel.reference_timebase) {
    WriteText(" ->");
    WriteNumber(panel.reference_timebase);
  }
  lower_labels(ScreenText("解体出力File : "));
}

void ScreenTalk::dissolve_piece(std::string_view piece_name, int track) {
  write_at(11, kValueColumn, work_prefix_ + std::string(piece_name));
  if (track > 0) {
    write_at(12, kValueColumn, plain_number(track) + " ");
    // Wipes the measure left by the previous track.
    MoveCursor(13, kValueColumn);
    WriteSpaces(10);
  } else {
    write_at(12, kValueColumn, ScreenText("now dissolving ..."));
  }
}

void ScreenTalk::dissolve_overflow_line(long number) {
  MoveCursor(13, kMeasureColumn);
  WriteNumber(number);
  // Covers the remaining digits of a longer number shown here before.
  WriteSpaces(10);
}

void ScreenTalk::link_start() {
  title_row(ScreenText(" SMF連結 : Track連結作業中"), kCyan);
  below_title();
}

// Shows the reference values without an arrow; the panel's own format type and timebase are not
// read.
void ScreenTalk::link_track(const MergePanel& panel) {
  work_prefix_ = shorten_path(dos_upper(panel.work_prefix), kPathWidth);
  panel_labels(ScreenText("連結先File   : "), panel);
  write_at(8, kPanelColumn, ScreenText("Format Type  : ") + one_digit(panel.reference_format_type));
  write_at(9, kPanelColumn, ScreenText("Timebase     : ") + plain_number(panel.reference_timebase));
  lower_labels(ScreenText("連結元File   : "));
}

void ScreenTalk::link_piece(std::string_view piece_name, int track, int highest_track) {
  write_at(11, kValueColumn, work_prefix_ + std::string(piece_name));
  write_at(12, kValueColumn, plain_number(track) + " / " + plain_number(highest_track) + " ");
}

void ScreenTalk::show_measure(long measure) {
  MoveCursor(13, kMeasureColumn);
  WriteNumber(measure);
}

bool ScreenTalk::completion_keep_text(std::string_view text_path, const MergerResult& result) {
  title_row(ScreenText(" SMF連結 : 作業完了"), kCyan);
  // A merger that did not run is no failure: the usual greeting and question follow.
  const bool failed = result.ran && !result.smf_written;
  if (failed) {
    SetTextColour(kTextRed);
    write_centred(5, sjis("●") + std::string(result.smf_name) +
                         ScreenText(" は作成されませんでした (merger status ") +
                         std::to_string(result.status) + ")");
    SetTextColour(kTextWhite);
  } else {
    write_centred(5, ScreenText("●お待たせしましたぁ... (^^ゞ"));
  }
  write_centred(9, ScreenText("Merged Text File : ") + std::string(text_path));
  if (failed) {
    // The text is all the user has of the merge: it stays, and the screen waits to be read.
    write_centred(12, ScreenText("《 上記ﾃｷｽﾄ･ﾌｧｲﾙは残します  [何かｷｰを押してください] 》"));
    FillAttributes(12, 1, kScreenColumns, 1, 8, kCyan);
    WaitKey();
    return true;
  }
  // Anything but a clear no keeps the file, Escape included.
  return AskYesNo(12, 32, ScreenText("《 上記ﾃｷｽﾄ･ﾌｧｲﾙを残しますか？  [y]es / [n]o 》")) !=
         kAnswerNo;
}

void ScreenTalk::merge_failed(std::string_view message) {
  // Opens the whole screen without clearing it, so a panel in rows 7-13 stays readable above the
  // message on row 16.
  SetScrollRegion(1, kScreenRows);
  MoveCursor(16, 1);
  SetTextColour(kTextRed);
  WriteLine(ScreenText("●連結を中止しました : ") + std::string(message));
  SetTextColour(kTextWhite);
  WriteText(ScreenText("  [何かｷｰを押してください]"));
  WaitKey();
}

void merge_selection_on_screen(AppState& state) {
  ScreenTalk talk;
  merge_selection(state, talk);
}

}  // namespace quon
