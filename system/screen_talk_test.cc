/*
 * Calls ScreenTalk's methods directly, in the order of a check, a dissolve, a link or a
 * completion, and then reads text and colours back from the screen grid. Keys are scripted before
 * anything is drawn, because the questions and waits take their input from that script. The first
 * tests compare rows with the Japanese texts. The later ones go through draw_in_english, which
 * draws the same scene in both languages, compares the colours and leaves the English grid for the
 * row checks.
 */
#include "system/screen_talk.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "base/sjis.h"
#include "tests/support/english_texts.h"
#include "tests/support/grid_text.h"
#include "tests/support/scripted_keys.h"

namespace quon {
namespace {

using scripted_keys::text;

// A title is the plain text colour plus the 6 that title_row passes to FillAttributes: 161 + 6 =
// 167 for cyan.
constexpr uint8_t kCyanTitle = 167;    // cyan, reverse, blinking
constexpr uint8_t kYellowTitle = 199;  // yellow, reverse, blinking
constexpr uint8_t kCyanText = 161;
constexpr uint8_t kBlueText = 33;
constexpr uint8_t kWhiteText = 225;
constexpr uint8_t kRedText = 65;

// Drops trailing blanks. On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so
// the result is an empty string.
std::string row(int r) {
  std::string shown = grid_text(r);
  return shown.substr(0, shown.find_last_not_of(' ') + 1);
}

// Both ends are included and columns count from 1; a mismatch reports its row and column.
void expect_attributes(int r, int first, int last, uint8_t attribute) {
  for (int c = first; c <= last; ++c) EXPECT_EQ(attribute_at(r, c), attribute) << r << "," << c;
}

// The merge panels' rows by number, each as shown from column 23.
void expect_panel(const std::map<int, std::string>& rows) {
  // The whole row is compared, so stray text left of the panel or after a value fails too. Rows
  // missing from the map are not looked at.
  for (const auto& [r, shown] : rows)
    EXPECT_EQ(row(r), std::string(22, ' ') + shown) << "row " << r;
}

TEST(ScreenTalk, TheChecksVerdictLinesAndQuestion) {
  scripted_keys::install({text("y")});
  ScreenTalk talk;
  talk.check_start();
  talk.check_file("A.SLG");
  talk.check_verdict(UserTalk::Verdict::kRecorded, 1, 96);
  talk.check_file("LONGNAME.SLG");
  talk.check_verdict(UserTalk::Verdict::kUnknownFormat, 3, 480);
  talk.check_file("X.SLG");
  // This verdict writes nothing and leaves the line open, which is why the reference line below is
  // expected on row 6 with no blank row before it.
  talk.check_verdict(UserTalk::Verdict::kNoTimebase, 0, 0);
  EXPECT_EQ(talk.ask_go_on(480), GoOnAnswer::kYes);

  EXPECT_EQ(row(1), " SMF" + sjis("連結") + " : Format Type & Timebase Check");
  expect_attributes(1, 1, 80, kCyanTitle);
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), " check now : A.SLG        ... format [1]    timebase [  96] ... ok");
  expect_attributes(3, 1, 25, kWhiteText);
  // The file part takes 13 + 12 = 25 columns in white, and the 41 bytes of the verdict fill 26 to
  // 66.
  expect_attributes(3, 26, 66, kCyanText);
  EXPECT_EQ(row(4), " check now : LONGNAME.SLG ... format [3]    unknown format  ... pass");
  expect_attributes(4, 26, 69, kBlueText);
  EXPECT_EQ(row(5), " check now : X.SLG");
  EXPECT_EQ(row(6), std::string(30, ' ') + sjis("●基準Timebase =") + " 480");
  EXPECT_EQ(row(7), "");
  // The question is 38 bytes long and centred, so it spans columns 22 to 59. Its row follows from
  // the cursor: reference line on 6, a blank 7, then 8.
  EXPECT_EQ(grid_text(8, 22, 59), sjis("《 処理を続けますか？  [y]es / [n]o 》"));
  EXPECT_EQ(attribute_at(8, 1), 169);   // the row underlined in cyan
  EXPECT_EQ(attribute_at(8, 45), 173);  // "[y]es" highlighted
}

// check_gone takes the place of both check_file and check_verdict for a file, so it has to write a
// complete line by itself.
TEST(ScreenTalk, AMarkedFileThatIsGoneIsSaidInTheChecksOwnStyle) {
  scripted_keys::install({text("n")});
  ScreenTalk talk;
  talk.check_start();
  talk.check_file("A.SLG");
  talk.check_verdict(UserTalk::Verdict::kRecorded, 1, 480);
  talk.check_gone("R2.MID");
  talk.check_file("C.SLG");
  talk.check_verdict(UserTalk::Verdict::kRecorded, 1, 480);
  EXPECT_EQ(talk.ask_go_on(480), GoOnAnswer::kNo);

  EXPECT_EQ(row(3), " check now : A.SLG        ... format [1]    timebase [ 480] ... ok");
  EXPECT_EQ(row(4), " check now : R2.MID       ... not found  ... pass");
  expect_attributes(4, 1, 25, kWhiteText);
  expect_attributes(4, 26, 49, kRedText);
  EXPECT_EQ(row(5), " check now : C.SLG        ... format [1]    timebase [ 480] ... ok");
  expect_attributes(5, 1, 25, kWhiteText);  // the colour is back for the next line
  // Here the last verdict ended its line, so row 6 is blank and the reference line moves to 7.
  EXPECT_EQ(row(7), std::string(30, ' ') + sjis("●基準Timebase =") + " 480");
  EXPECT_EQ(grid_text(9, 22, 59), sjis("《 処理を続けますか？  [y]es / [n]o 》"));
}

TEST(ScreenTalk, TheDissolvingPanel) {
  // No keys are needed, since the panels ask nothing.
  scripted_keys::install();
  ScreenTalk talk;
  talk.dissolve_start();
  UserTalk::MergePanel panel;
  panel.directory = "C:\\SONGS\\";
  panel.file_name = "A.SLG";
  panel.work_prefix = "/tmp/work/";
  panel.format_type = 0;
  panel.timebase = 96;
  panel.reference_format_type = 1;
  panel.reference_timebase = 480;
  talk.dissolve_file(panel);
  // Track 0 stands for a piece without a number yet and brings up the "now dissolving" text.
  talk.dissolve_piece("_tmp_001.???", 0);
  talk.show_measure(12);

  EXPECT_EQ(row(1), " SMF" + sjis("連結") + " : Track" + sjis("解体作業中"));
  expect_attributes(1, 1, 80, kYellowTitle);
  // The two blanks before the arrow are the one WriteNumber adds after the digits and the one that
  // begins " ->".
  expect_panel({{7, sjis("解体対象File : ") + "C:\\SONGS\\A.SLG"},
                {8, "Format Type  : 0  -> 1"},
                {9, "Timebase     : 96  -> 480"},
                {11, sjis("解体出力File : ") + "/TMP/WORK/_tmp_001.???"},
                {12, "Track No.    : now dissolving ..."},
                {13, "Measure      : 12"}});

  // The second file now matches the reference. Its rows must show no arrow and no tail of "now
  // dissolving ...", which holds because dissolve_file clears the old panel first.
  panel.format_type = 1;
  panel.timebase = 480;
  talk.dissolve_file(panel);
  talk.dissolve_piece("_tmp_001.002", 2);
  expect_panel({{8, "Format Type  : 1"},
                {9, "Timebase     : 480"},
                {11, sjis("解体出力File : ") + "/TMP/WORK/_tmp_001.002"},
                {12, "Track No.    : 2"}});
}

TEST(ScreenTalk, TheLinkingPanel) {
  scripted_keys::install();
  ScreenTalk talk;
  talk.link_start();
  UserTalk::MergePanel panel;
  // Longer than the 20 columns allowed, so the middle folders give way to ".." and 19 bytes
  // remain.
  panel.directory = "C:\\A\\VERY\\LONG\\PATH\\OF\\SONGS\\";
  panel.file_name = "SMFmerge.SLG";
  // With an empty prefix the piece name stands alone in row 11.
  panel.work_prefix = "";
  panel.format_type = panel.reference_format_type = 1;
  panel.timebase = panel.reference_timebase = 480;
  talk.link_track(panel);
  talk.link_piece("_tmp_002.003", 3, 10);
  talk.show_measure(9);

  EXPECT_EQ(row(1), " SMF" + sjis("連結") + " : Track" + sjis("連結作業中"));
  expect_attributes(1, 1, 80, kCyanTitle);
  expect_panel({{7, sjis("連結先File   : ") + "C:\\A\\VERY\\..\\SONGS\\SMFmerge.SLG"},
                {8, "Format Type  : 1"},
                {9, "Timebase     : 480"},
                {11, sjis("連結元File   : ") + "_tmp_002.003"},
                {12, "Track No.    : 3 / 10"},
                {13, "Measure      : 9"}});
}

// Takes the three ways out of the question: "n" drops the text, while a capital "Y" and Escape
// both keep it.
TEST(ScreenTalk, TheCompletionScreen) {
  struct Case {
    HostKey key;
    bool keep;
  } cases[] = {{text("n"), false}, {text("Y"), true}, {text("\x1B"), true}};
  for (const Case& c : cases) {
    scripted_keys::install({c.key});
    ScreenTalk talk;
    UserTalk::MergerResult result;
    result.ran = true;
    result.smf_written = true;
    result.smf_name = "SMFmerge.MID";
    EXPECT_EQ(talk.completion_keep_text("C:\\SONGS\\SMFmerge.SLG", result), c.keep);
    EXPECT_EQ(row(1), " SMF" + sjis("連結 : 作業完了"));
    expect_attributes(1, 1, 80, kCyanTitle);
    // The greeting is 29 bytes: 51 / 2 + 1 is 26.5, which rounds to the even 26 and leaves 25
    // blanks. Rounding halves up would give 26 blanks.
    EXPECT_EQ(row(5), std::string(25, ' ') + sjis("●お待たせしましたぁ... (^^ゞ"));
    std::string merged = "Merged Text File : C:\\SONGS\\SMFmerge.SLG";  // 40 bytes: column 21
    EXPECT_EQ(row(9), std::string(20, ' ') + merged);
    EXPECT_EQ(grid_text(12, 18, 64), sjis("《 上記ﾃｷｽﾄ･ﾌｧｲﾙを残しますか？  [y]es / [n]o 》"));
    // The question starts in column 18 and "[y]es" lies 32 bytes into it, hence column 50.
    EXPECT_EQ(attribute_at(12, 50), 173);  // "[y]es" highlighted
  }
}

TEST(ScreenTalk, AFailedMergerIsToldAndTheTextKept) {
  // "n" would drop the text on the normal screen; here it is just the key that ends the wait.
  scripted_keys::install({text("n")});
  ScreenTalk talk;
  UserTalk::MergerResult result;
  result.ran = true;
  result.status = 1;
  // smf_written is not set here: the failure screen needs a merger that ran and a file that was
  // not written.
  result.smf_name = "SMFmerge.MID";
  EXPECT_TRUE(talk.completion_keep_text("C:\\SMFmerge.SLG", result));
  EXPECT_NE(row(5).find("SMFmerge.MID"), std::string::npos);
  EXPECT_NE(row(5).find("status 1"), std::string::npos);
  EXPECT_EQ(row(5).find(sjis("お待たせ")), std::string::npos);
  EXPECT_EQ(attribute_at(5, 40), 65);  // red
}

// A screen drawn from the same steps with the original texts and then in English: the English
// grid stays on the screen to be read, and its colours are the original's cell for cell.
void draw_in_english(const std::vector<HostKey>& keys, const std::function<void()>& draw) {
  ScreenGrid original;
  for (bool in_english : {false, true}) {
    // Each pass needs its own script, because the first one uses up the keys.
    scripted_keys::install(keys);
    // Filled for the second pass alone and destroyed at the end of it, so the English texts last
    // no longer than that drawing.
    std::optional<EnglishTexts> english;
    if (in_english) english.emplace();
    draw();
    // Copied now, since the next pass draws over the same grid.
    if (!in_english) original = the_screen().grid;
  }
  expect_same_colours(original, the_screen().grid, "in English");
}

// Format type and timebase both differ from their references, so dissolve_file draws both arrows.
UserTalk::MergePanel song_panel() {
  UserTalk::MergePanel panel;
  panel.directory = "C:\\SONGS\\";
  panel.file_name = "A.SLG";
  panel.work_prefix = "/tmp/work/";
  panel.format_type = 0;
  panel.timebase = 96;
  panel.reference_format_type = 1;
  panel.reference_timebase = 480;
  return panel;
}

TEST(ScreenTalk, TheCheckInEnglish) {
  // The lambda runs once per language, so the expectation inside it is checked twice.
  draw_in_english({text("y")}, [] {
    ScreenTalk talk;
    talk.check_start();
    talk.check_file("A.SLG");
    talk.check_verdict(UserTalk::Verdict::kRecorded, 1, 96);
    talk.check_file("LONGNAME.SLG");
    talk.check_verdict(UserTalk::Verdict::kUnknownFormat, 3, 480);
    talk.check_gone("R2.MID");
    talk.check_file("B.SLG");
    // The zeros are not shown, as an unreadable file's line has no format or timebase.
    talk.check_verdict(UserTalk::Verdict::kUnreadable, 0, 0);
    EXPECT_EQ(talk.ask_go_on(480), GoOnAnswer::kYes);
  });
  EXPECT_EQ(row(1), " SMF merge: Format Type/Timebase Check");
  EXPECT_EQ(row(3), " check now : A.SLG        ... format [1]    timebase [  96] ... ok");
  EXPECT_EQ(row(4), " check now : LONGNAME.SLG ... format [3]    unknown format  ... pass");
  EXPECT_EQ(row(5), " check now : R2.MID       ... not found  ... pass");
  EXPECT_EQ(row(6), " check now : B.SLG        ... cannot be read  ... pass");
  // Four files fill rows 3 to 6; the blank row 7 puts the reference line on 8 and the question on
  // 10.
  EXPECT_EQ(row(8), std::string(30, ' ') + sjis("●") + "Ref.Timebase = 480");
  EXPECT_EQ(row(10),
            std::string(21, ' ') + sjis("《") + " Merge these files?  [y]es / [n]o " + sjis("》"));
}

TEST(ScreenTalk, TheDissolvingPanelInEnglish) {
  draw_in_english({}, [] {
    ScreenTalk talk;
    talk.dissolve_start();
    talk.dissolve_file(song_panel());
    talk.dissolve_piece("_tmp_001.???", 0);
    talk.show_measure(12);
  });
  EXPECT_EQ(row(1), " SMF merge: Cutting tracks");
  // The English labels are also 15 bytes wide, which keeps the values in column 38 and lets the
  // colours match cell for cell.
  expect_panel({{7, "File to cut  : C:\\SONGS\\A.SLG"},
                {8, "Format Type  : 0  -> 1"},
                {9, "Timebase     : 96  -> 480"},
                {11, "Piece File   : /TMP/WORK/_tmp_001.???"},
                {12, "Track No.    : now cutting ..."},
                {13, "Measure      : 12"}});
}

TEST(ScreenTalk, TheLinkingPanelInEnglish) {
  draw_in_english({}, [] {
    ScreenTalk talk;
    talk.link_start();
    UserTalk::MergePanel panel = song_panel();
    // The panel still carries format 0 and timebase 96, yet 1 and 480 are expected below, because
    // link_track shows the reference values.
    panel.file_name = "SMFmerge.SLG";
    talk.link_track(panel);
    talk.link_piece("_tmp_002.003", 3, 10);
    talk.show_measure(9);
  });
  EXPECT_EQ(row(1), " SMF merge: Joining tracks");
  expect_panel({{7, "Merged File  : C:\\SONGS\\SMFmerge.SLG"},
                {8, "Format Type  : 1"},
                {9, "Timebase     : 480"},
                {11, "Piece File   : /TMP/WORK/_tmp_002.003"},
                {12, "Track No.    : 3 / 10"},
                {13, "Measure      : 9"}});
}

TEST(ScreenTalk, TheCompletionScreensInEnglish) {
  // Shared by both scenes: the first draws the success screen, and the later changes turn it into
  // a failed run with ran still true.
  UserTalk::MergerResult result;
  result.ran = true;
  result.smf_written = true;
  result.smf_name = "SMFmerge.MID";
  draw_in_english({text("n")}, [&] {
    ScreenTalk talk;
    EXPECT_FALSE(talk.completion_keep_text("C:\\SONGS\\SMFmerge.SLG", result));
  });
  EXPECT_EQ(row(1), " SMF merge: Done");
  EXPECT_EQ(row(5), std::string(25, ' ') + sjis("●") + "Thanks for waiting...  (^^)");
  EXPECT_EQ(row(9), std::string(20, ' ') + "Merged Text File : C:\\SONGS\\SMFmerge.SLG");
  EXPECT_EQ(row(12), std::string(17, ' ') + sjis("《") + " Keep this merged text file?  " +
                         "[y]es / [n]o " + sjis("》"));

  result.smf_written = false;
  result.status = 1;
  draw_in_english({text("n")}, [&] {
    ScreenTalk talk;
    EXPECT_TRUE(talk.completion_keep_text("C:\\SMFmerge.SLG", result));
  });
  // Centred by its length, which the English keeps: "●", the name, the text, the status and ")".
  EXPECT_EQ(row(5), std::string(13, ' ') + sjis("●") +
                        "SMFmerge.MID was not written by the merger (status 1)");
  // Both failure lines are 55 bytes long: 25 / 2 + 1 is 13.5, which rounds to 14 and leaves 13
  // blanks.
  EXPECT_EQ(row(12), std::string(13, ' ') + sjis("《") +
                         " This text file is kept.  [press any key to go on] " + sjis("》"));
}

TEST(ScreenTalk, AStoppedMergeInEnglish) {
  draw_in_english({text("x")}, [] {
    ScreenTalk talk;
    // Leaves the scroll region at rows 2-25, as it stands when a merge stops halfway; merge_failed
    // has to widen it itself.
    talk.link_start();
    talk.merge_failed("SMFmerge.SLG : cannot be created (DOS error 5)");
  });
  // The padding before the colon gives the English the byte length of the Japanese text, so the
  // message starts in the same column in both passes.
  EXPECT_EQ(row(16),
            sjis("●") + "Merging stopped    : SMFmerge.SLG : cannot be created (DOS error 5)");
  EXPECT_EQ(row(17), "  [press any key to go on]");
}

}  // namespace
}  // namespace quon
