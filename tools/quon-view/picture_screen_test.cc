// The picture on the in-memory grid: a song of two tracks (three lanes with the conductor's none),
// a meter change and a tempo change, at 80 x 25 and on a larger grid, and what the keys do to it.
#include "tools/quon-view/picture_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/sjis.h"
#include "terminal/terminal_render.h"
#include "tests/support/grid_text.h"
#include "tools/quon-view/test_songs.h"
#include "tools/quon-view/viewer.h"
#include "ui/screen.h"

namespace quon {

namespace {

constexpr uint8_t kCyanReverse = 165, kCyanText = 161, kGreenText = 129, kMagentaText = 97,
                  kYellowText = 193, kBlueText = 33, kWhiteText = 225, kWhiteReverse = 229;

std::string padded(std::string text, size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

// A row of `width` cells with Shift-JIS texts at their columns.
std::string row_of(std::initializer_list<std::pair<int, std::string>> texts, size_t width = 80) {
  std::string row(width, ' ');
  for (const auto& [column, text] : texts)
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row;
}

const std::string kPiano = "\x83\x73\x83\x41\x83\x6D";  // ピアノ in Shift-JIS
const std::string kNote = "\x81\xF4";                   // ♪

class PictureScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    open_viewer(song_file(), viewer);
  }
  static ViewedFile song_file() {
    ViewedFile file;
    file.name = "SONG.MID";
    file.bytes = two_track_song();
    file.smf = true;
    EXPECT_TRUE(read_song_map(file.bytes.view(), file.song).ok());
    return file;
  }
  void TearDown() override {
    close_viewer(viewer);
    ResetScreen();
  }
  void press(const std::string& key) { ASSERT_TRUE(act_on_view_key(viewer, key)); }
  static std::string special(uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }
  Viewer viewer;
};

TEST_F(PictureScreenTest, TheWholeSongFitsAtEightCellsABar) {
  draw_viewer(viewer);
  // 4 bars: 16 cells a bar would need 64 of the 60 picture columns.
  EXPECT_EQ(viewer.picture.zoom, 3);
  EXPECT_EQ(grid_text(1),
            padded(" SONG.MID  4 bars  0:08.0   format 1, 2 tracks, 480 ticks a quarter"));
  EXPECT_EQ(attribute_at(1, 1), kCyanReverse);
  EXPECT_EQ(attribute_at(1, 80), kCyanReverse);
  // The ruler: a number on each bar line, eight columns apart; the cursor on bar 1.
  EXPECT_EQ(grid_text(2), row_of({{1, " bar"}, {21, "1"}, {29, "2"}, {37, "3"}, {45, "4"}}));
  EXPECT_EQ(attribute_at(2, 21), kWhiteReverse);
  EXPECT_EQ(attribute_at(2, 29), kWhiteText);
  // Meter and tempo where they change, bar 3 too.
  EXPECT_EQ(grid_text(3), row_of({{1, " meter  tempo"},
                                  {21, "4/4"},
                                  {25,
                                   "\x81\xF4"
                                   "120"},
                                  {37, "3/4"},
                                  {41,
                                   "\x81\xF4"
                                   "90"}}));
  EXPECT_EQ(attribute_at(3, 21), kGreenText);
  EXPECT_EQ(attribute_at(3, 25), kMagentaText);
  EXPECT_EQ(attribute_at(3, 37), kGreenText);
  EXPECT_EQ(attribute_at(3, 41), kMagentaText);
  EXPECT_EQ(grid_text(4), row_of({{1, " marker"}, {37, "\x81\xA5Song 2"}}));
  EXPECT_EQ(attribute_at(4, 37), kYellowText);
  // The piano's lane: a chord of two ("*"), held ("-"), one note ("+") and held, silence; bar 3
  // is silent here and shows its bar line ("."). The drums begin in bar 3.
  EXPECT_EQ(grid_text(5),
            row_of({{1, " 2 ch1  " + kPiano}, {20, "\x96*-+---  +-------.       +-------"}}));
  EXPECT_EQ(grid_text(6),
            row_of({{1, " 2 ch10 " + kPiano}, {20, "\x96.       .       + +- +  .       "}}));
  EXPECT_EQ(attribute_at(5, 1), kWhiteReverse);  // the lane under the cursor
  EXPECT_EQ(attribute_at(6, 1), kWhiteText);
  EXPECT_EQ(attribute_at(5, 20), kBlueText);
  EXPECT_EQ(attribute_at(5, 21), kCyanText);
  EXPECT_EQ(attribute_at(5, 37), kBlueText);  // a bar line
  EXPECT_EQ(attribute_at(6, 37), kGreenText);
  for (int row = 7; row <= 23; ++row) EXPECT_EQ(grid_text(row), padded("")) << row;
  EXPECT_EQ(grid_text(24), padded(" 1|1|000  0:00.0  4/4 \x81\xF4"
                                  "120    2 ch1  " +
                                  kPiano + ": 2 notes C4-E4"));
  EXPECT_TRUE(grid_text(25).starts_with(sjis(" ←→ PgUp PgDn Home End"))) << grid_text(25);
  EXPECT_EQ(attribute_at(25, 2), kCyanText);
  EXPECT_EQ(the_screen().text.cursor_row, 5);
  EXPECT_EQ(the_screen().text.cursor_column, 21);
}

TEST_F(PictureScreenTest, TheCursorTellsPositionTimeMeterTempoAndTheLanesNotes) {
  // The position, time, meter and tempo (the note sign and the quarter notes a minute).
  struct Step {
    std::vector<std::string> keys;
    std::string line;  // the cursor's line (row 24), without the lane
    int column;        // the cursor's column
  } steps[] = {
      {{special(kKeyRight), special(kKeyRight)}, " 1|2|000  0:00.5  4/4 " + kNote + "120", 23},
      {{special(kKeyRollUp)}, " 4|3|300  0:07.8  3/4 " + kNote + "90", 52},  // stops at the last
      {{special(kKeyHome)}, " 1|1|000  0:00.0  4/4 " + kNote + "120", 21},
      {{"-", "-", "-"}, " bar 1  0:00.0  4/4 " + kNote + "120", 21},  // one cell a bar
      {{special(kKeyHelp)}, " bar 4  0:06.0  3/4 " + kNote + "90", 24},
      {{"-"}, " bars 3-4  0:04.0  3/4 " + kNote + "90", 22},  // two bars a cell
  };
  for (const Step& step : steps) {
    for (const std::string& key : step.keys) press(key);
    draw_viewer(viewer);
    std::string line = grid_text(24);
    EXPECT_TRUE(line.starts_with(step.line + " ")) << line;
    EXPECT_EQ(the_screen().text.cursor_column, step.column) << step.line;
  }
  // Two bars a cell: bar 1's meter and tempo have no room before bars 3-4's, and a sign says
  // that there are several; on it the cursor's line lists them.
  EXPECT_EQ(grid_text(3),
            row_of({{1, " meter  tempo"}, {21, "*"}, {22, "3/4"}, {26, kNote + "90"}}));
  EXPECT_EQ(attribute_at(3, 21), kWhiteText);  // a meter and a tempo
  EXPECT_EQ(attribute_at(3, 22), kGreenText);
  EXPECT_EQ(attribute_at(3, 26), kMagentaText);
  press(special(kKeyLeft));
  draw_viewer(viewer);
  EXPECT_EQ(grid_text(24), padded(" bars 1-2  0:00.0  4/4 " + kNote +
                                  "120   bars 1-2: 1|1|000 4/4 " + "1|1|000 " + kNote + "120"));
  press(special(kKeyRight));
  press(special(kKeyDown));  // the drums
  draw_viewer(viewer);
  EXPECT_NE(grid_text(24).find(" 2 ch10 " + kPiano + ": 3 notes C2-D2"), std::string::npos)
      << grid_text(24);
  EXPECT_EQ(the_screen().text.cursor_row, 6);
  EXPECT_EQ(attribute_at(6, 1), kWhiteReverse);
}

TEST_F(PictureScreenTest, ZoomingKeepsTheBarUnderTheCursor) {
  for (int i = 0; i < 16; ++i) press(special(kKeyRight));  // bar 3 at eight cells a bar
  press("-");                                              // four cells a bar
  EXPECT_EQ(viewer.picture.zoom, 2);
  draw_viewer(viewer);
  EXPECT_EQ(grid_text(2), row_of({{1, " bar"}, {21, "1"}, {25, "2"}, {29, "3"}, {33, "4"}}));
  EXPECT_EQ(the_screen().text.cursor_column, 29);
  // Bar 1's meter and tempo have no room before bar 3's: a sign stands for them, no text is cut
  // to a wrong number.
  EXPECT_EQ(grid_text(3), row_of({{1, " meter  tempo"},
                                  {21, "*"},
                                  {29, "3/4"},
                                  {33,
                                   "\x81\xF4"
                                   "90"}}));
  EXPECT_TRUE(grid_text(24).starts_with(" 3|1|000")) << grid_text(24);
  for (int i = 0; i < 8; ++i) press("+");  // no further in than sixteen cells a bar
  EXPECT_EQ(viewer.picture.zoom, 4);
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(24).starts_with(" 3|1|000")) << grid_text(24);
  // Bar 3 stays at the cursor's column while the picture can scroll; at sixteen cells a bar the
  // song's end stops it at the right edge.
  EXPECT_EQ(viewer.picture.first_slice, 4);
  EXPECT_EQ(the_screen().text.cursor_column, 21 + 32 - 4);
}

TEST_F(PictureScreenTest, ALargerGridGetsAWiderNameColumnAndMoreOfTheSong) {
  ResizeScreen(40, 140);
  open_viewer(song_file(), viewer);
  draw_viewer(viewer);
  // 30 name columns: 140 - 30 = 110 picture columns hold 16 cells a bar.
  EXPECT_EQ(viewer.picture.zoom, 4);
  EXPECT_EQ(grid_text(2, 1, 64), row_of({{1, " bar"}, {31, "1"}, {47, "2"}, {63, "3"}}, 64));
  EXPECT_EQ(grid_text(5, 1, 31), row_of({{1, " 2 ch1  " + kPiano}, {30, "\x96*"}}, 31));
  EXPECT_TRUE(grid_text(39).starts_with(" 1|1|000 ")) << grid_text(39);
  EXPECT_TRUE(grid_text(40).starts_with(sjis(" ←"))) << grid_text(40);
  EXPECT_EQ(attribute_at(40, 2), kCyanText);
}

TEST_F(PictureScreenTest, ASmallFileOfAGreatManyBarsIsShownToItsEnd) {
  // At one tick a quarter note a bar of 4/4 is four ticks: half a billion bars in a few bytes.
  std::string tracks = "@MTrk 1\n";
  for (int k = 0; k < 10; ++k) {
    tracks += std::to_string(k * 50000000 + 1) + "|1|000 01:NOTE C4 100 0|001\n";
  }
  tracks += "500000000|1|000 @EOT\n@END\n";
  ViewedFile file;
  file.name = "MANY.MID";
  file.bytes = smf_of(tracks, 1, 1);
  file.smf = true;
  ASSERT_TRUE(read_song_map(file.bytes.view(), file.song).ok());
  EXPECT_EQ(file.song.bar_count(), 499999999);
  open_viewer(std::move(file), viewer);
  for (const char* key : {"-", "-", "-", "-", "-", "-"}) press(key);
  press(special(kKeyHelp));
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(24).starts_with(" bars 499999937-499999999 ")) << grid_text(24);
  press(special(kKeyHome));
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(24).starts_with(" bars 1-64 ")) << grid_text(24);
  EXPECT_EQ(grid_text(5).substr(19, 3), "\x96+ ");  // bar 1's note in the first 64 bars
}

TEST_F(PictureScreenTest, QAndEscLeaveAndTheTextComesAndGoesWithT) {
  press("t");
  EXPECT_EQ(viewer.mode, ViewMode::kText);
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(1).starts_with(" SLG text of SONG.MID  Shift-JIS ")) << grid_text(1);
  EXPECT_EQ(grid_text(2), padded("%MIDIFILE"));
  EXPECT_TRUE(act_on_view_key(viewer, "q"));  // back to the picture, not out
  EXPECT_EQ(viewer.mode, ViewMode::kPicture);
  EXPECT_FALSE(act_on_view_key(viewer, "q"));
  EXPECT_FALSE(act_on_view_key(viewer, "\x1B"));
}

// A medley of tempo and meter changes, some close together: at every zoom each change that the
// picture's columns reach shows in its cell, as its text or as a sign.
TEST_F(PictureScreenTest, EveryChangeShowsAtEveryZoom) {
  std::string conductor_track =
      "@MTrk 1\n"
      "1|1|000 @BEAT 4/4\n"
      "1|1|000 @TEMPO 120\n"
      "4|1|000 @TEMPO 112\n"  // the second tempo of the song
      "9|1|000 @BEAT 3/4\n"
      "9|1|000 @TEMPO 90\n"
      "9|2|000 @TEMPO 91\n"
      "12|1|000 @TEMPO 100\n"
      "15|1|000 @BEAT 6/8\n"
      "40|1|000 @TEMPO 132\n"
      "41|1|000 @EOT\n"
      "@END\n";
  ViewedFile file;
  file.name = "MEDLEY.MID";
  file.bytes = smf_of(conductor_track);
  file.smf = true;
  ASSERT_TRUE(read_song_map(file.bytes.view(), file.song).ok());
  open_viewer(std::move(file), viewer);
  const SongMap& song = viewer.file.song;
  std::vector<uint32_t> ticks;
  for (const MeterChange& m : song.meters) ticks.push_back(m.tick);
  for (const TempoChange& t : song.tempos) ticks.push_back(t.tick);
  ASSERT_EQ(ticks.size(), 9u);
  for (int i = 0; i < 12; ++i) press("+");
  for (int zoom = kMostZoomedIn; zoom >= kMostZoomedOut; --zoom) {
    ASSERT_EQ(viewer.picture.zoom, zoom);
    draw_viewer(viewer);
    const int width = picture_width(80), left = 81 - width;
    for (uint32_t tick : ticks) {
      int64_t column = slice_of_tick(song, zoom, tick) - viewer.picture.first_slice;
      if (column < 0 || column >= width) continue;
      std::string cell =
          grid_text(3, left + static_cast<int>(column), left + static_cast<int>(column));
      EXPECT_NE(cell, " ") << "zoom " << zoom << ", tick " << tick << ": " << grid_text(3);
    }
    press("-");
  }
  // At one cell a bar the second tempo has a cell of its own at bar 4, too narrow for its text.
  for (int i = 0; i < 6; ++i) press("+");
  ASSERT_EQ(viewer.picture.zoom, 0);
  draw_viewer(viewer);
  EXPECT_EQ(
      grid_text(3, 1, 40),
      row_of({{1, " meter  tempo"}, {21, "*"}, {24, "~"}, {29, "*"}, {32, "~"}, {35, "6/8"}}, 40));
  EXPECT_EQ(attribute_at(3, 24), kMagentaText);
  for (int i = 0; i < 3; ++i) press(special(kKeyRight));
  draw_viewer(viewer);
  EXPECT_EQ(grid_text(24),
            padded(" bar 4  0:06.0  4/4 " + kNote + "112   bar 4: 4|1|000 " + kNote + "112"));
  // On bar 9 the cursor's line lists the bar's changes.
  for (int i = 0; i < 5; ++i) press(special(kKeyRight));
  draw_viewer(viewer);
  EXPECT_NE(
      grid_text(24).find("   bar 9: 9|1|000 3/4 9|1|000 " + kNote + "90 9|2|000 " + kNote + "91"),
      std::string::npos)
      << grid_text(24);
}

TEST_F(PictureScreenTest, TheTitleIsTheFirstTracksName) {
  ViewedFile file;
  file.name = "MORNING.MID";
  file.bytes = smf_of(
      "@MTrk 1\n"
      "1|1|000 @NAME \"Morning \x89\xCC\"\n"  // 歌 in Shift-JIS
      "1|1|000 @TEMPO 100\n"
      "2|1|000 @EOT\n"
      "@END\n"
      "@MTrk 2\n"
      "1|1|000 @NAME \"Piano\"\n"
      "1|1|000 01:NOTE C4 100 1|000\n"
      "2|1|000 @EOT\n"
      "@END\n");
  file.smf = true;
  ASSERT_TRUE(read_song_map(file.bytes.view(), file.song).ok());
  open_viewer(std::move(file), viewer);
  draw_viewer(viewer);
  EXPECT_EQ(grid_text(1), padded(" MORNING.MID  \"Morning \x89\xCC\"  1 bar  0:02.4   format 1, 2 "
                                 "tracks, 480 ticks a quarter"));
  EXPECT_EQ(attribute_at(1, 20), kCyanReverse);
}

// A row as a Unicode terminal shows it: kana and kanji two columns wide, the rest one.
std::string terminal_row(int row, int first, int last) {
  ShownRow cells;
  layout_row(
      the_screen().grid, row, true,
      [](char32_t c) { return c < 0x20                     ? -1
                              : c >= 0x3000 && c <= 0x9FFF ? 2
                                                           : 1; }, cells);
  std::string text;
  for (int c = first; c <= last; ++c) {
    if (cells[static_cast<size_t>(c - 1)].kind == kCoveredColumn) continue;
    char32_t g = cells[static_cast<size_t>(c - 1)].glyph;
    if (g < 0x80) {
      text += static_cast<char>(g);
    } else if (g < 0x800) {
      text += static_cast<char>(0xC0 | g >> 6);
      text += static_cast<char>(0x80 | (g & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | g >> 12);
      text += static_cast<char>(0x80 | (g >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (g & 0x3F));
    }
  }
  return text;
}

TEST_F(PictureScreenTest, NamesShowInTheCodingTheirBytesTellOrTheOneChosen) {
  auto track = [](int number, const std::string& name) {
    return "@MTrk " + std::to_string(number) + "\n1|1|000 @NAME \"" + name +
           "\"\n1|1|000 01:NOTE C4 100 1|000\n2|1|000 @EOT\n@END\n";
  };
  std::string smf = smf_of("@MTrk 1\n1|1|000 @NAME \"Ma ch\xE8re\"\n2|1|000 @EOT\n@END\n" +
                           track(2, "Sp\xE5r 1") + track(3, "Caf\xC3\xA9") +
                           track(4, "\x83\x73\x83\x41\x83\x6D"));
  struct Case {
    CodingChoice choice;
    std::vector<std::string> lanes;  // as the terminal shows the names' columns
    std::string title;
  } cases[] = {
      {CodingChoice::kAuto, {"Spår 1", "Café", "ピアノ"}, "\"Ma chère\""},
      {CodingChoice::kLatin1, {"Spår 1", "CafÃ©", " s A m"}, "\"Ma chère\""},
  };
  for (const Case& c : cases) {
    ViewedFile file;
    file.name = "NAMES.MID";
    file.bytes = smf;
    file.smf = true;
    ASSERT_TRUE(read_song_map(file.bytes.view(), file.song).ok());
    viewer.coding = c.choice;
    open_viewer(std::move(file), viewer);
    draw_viewer(viewer);
    for (size_t lane = 0; lane < c.lanes.size(); ++lane) {
      int row = kFirstLaneRow + static_cast<int>(lane);
      std::string shown = terminal_row(row, 9, 18);
      EXPECT_TRUE(shown.starts_with(c.lanes[lane])) << lane << ": " << shown;
    }
    EXPECT_TRUE(terminal_row(1, 1, 40).starts_with(" NAMES.MID  " + c.title))
        << terminal_row(1, 1, 40);
  }
  // The Unicode cell keeps the lane's colour and the cursor's reverse.
  EXPECT_EQ(the_screen().grid.at(kFirstLaneRow, 11).half, kUnicodeCell);
  EXPECT_EQ(the_screen().grid.at(kFirstLaneRow, 11).code, 0xE5);
  EXPECT_EQ(attribute_at(kFirstLaneRow, 11), kWhiteReverse);
}

}  // namespace

}  // namespace quon
