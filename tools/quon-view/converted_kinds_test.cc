// A song of a converted kind is shown as the picture of its conversion, made in memory as its
// program makes it, and a song that does not convert says why.
#include "tools/quon-view/converted_kinds.h"
#include "tools/quon-view/file_reading.h"

#include <gtest/gtest.h>

#include "convert/file_kinds.h"
#include "libs/mm2/tests/demo_song.h"
#include "libs/rcp/tests/demo_song.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"
#include "libs/sng/tests/demo_song.h"
#include "tests/support/grid_text.h"
#include "tools/quon-view/viewed_file.h"
#include "tools/quon-view/viewer.h"
#include "ui/screen.h"

namespace quon {

namespace {

// Goes from the table to the system's kinds: each extension listed here must be known there under
// the same kind name.
TEST(ConvertedKinds, TheTableTakesTheExtensionsOfTheSystemsKinds) {
  for (const ConvertedKind& kind : converted_kinds()) {
    for (size_t at = 0; at < kind.extensions.size();) {
      size_t start = kind.extensions.find_first_not_of(' ', at);
      if (start == std::string_view::npos) break;
      // No blank follows the last extension, so find gives npos and min turns it into the list's
      // end. In " RCP MCP R36 G36 G18" the last word runs from 17 to 20, and at = 20 then ends the
      // loop.
      size_t end = std::min(kind.extensions.find(' ', start), kind.extensions.size());
      std::string extension(kind.extensions.substr(start, end - start));
      const ConverterKind* system_kind = converter_for(extension);
      ASSERT_NE(system_kind, nullptr) << extension;
      EXPECT_EQ(system_kind->name, kind.name) << extension;
      std::string lower = extension;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The dot in dir.d must not be taken for the extension's. Comparing addresses works because
      // converted_kinds and converted_kind use the same static rows.
      EXPECT_EQ(converted_kind("dir.d/SONG." + extension), &kind) << extension;
      EXPECT_EQ(converted_kind("song." + lower), &kind) << lower;
      at = end;
    }
  }
  // In turn: an extension of no row, no dot at all, a dot only in the directory, a leading dot,
  // and an extension that merely begins like a listed one.
  for (const char* path : {"SONG.MID", "RCP", "dir.rcp/SONG", ".rcp", "SONG.RCPX"}) {
    EXPECT_EQ(converted_kind(path), nullptr) << path;
  }
}

class ConvertedSongTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
  // Runs after a failed ASSERT in a test's body too, so the viewer is closed and the next test
  // starts from a reset screen.
  void TearDown() override {
    close_viewer(viewer);
    ResetScreen();
  }
  slg_testing::ScratchDirectory dir;
  Viewer viewer;
};

TEST_F(ConvertedSongTest, AnRcpSongShowsThePictureOfWhatRcp2smfMakesOfIt) {
  const std::string song = rcp_testing::rcp_file(rcp_testing::demo_song());
  slg_testing::write_file(dir.file("DEMO.RCP"), song);
  // The converter's own program gives the bytes to expect, so the test holds the conversion in
  // memory to the program and not to a stored file.
  slg_testing::ProgramResult made = slg_testing::run_program(
      {RCP2SMF_BINARY, "-o", dir.file("by-program.mid"), dir.file("DEMO.RCP")});
  ASSERT_EQ(made.status, 0) << made.err;
  // Listed after the program has written by-program.mid, so that file stands in both lists and
  // only something left by read_viewed_file could make them differ.
  const std::vector<std::string> before = dir.names();

  ViewedFile file = read_viewed_file(dir.file("DEMO.RCP"));
  ASSERT_TRUE(file.trouble.empty()) << file.trouble;
  // An ASSERT, since the next line reads through the pointer.
  ASSERT_NE(file.converted, nullptr);
  EXPECT_EQ(file.converted->name, "RCP");
  EXPECT_TRUE(file.smf);
  EXPECT_EQ(file.bytes.view(), slg_testing::read_file(dir.file("by-program.mid")));
  EXPECT_EQ(dir.names(), before);  // nothing written beside the song
  // The file was read by its full path; the title checked below begins with this bare name. It is
  // set before the move, after which the song is looked at through viewer.file.
  file.name = "DEMO.RCP";
  open_viewer(std::move(file), viewer);
  EXPECT_EQ(viewer.mode, ViewMode::kPicture);
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(1).starts_with(" DEMO.RCP (rcp2smf)  ")) << grid_text(1);
  EXPECT_GT(viewer.file.song.lanes.size(), 0u);
  // The key "t" goes from the picture to the SLG text of the converted SMF: the title on row 1
  // then says so, and the text itself starts on row 2.
  EXPECT_TRUE(act_on_view_key(viewer, "t"));
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(1).starts_with(" SLG text of DEMO.RCP (rcp2smf)  Shift-JIS "))
      << grid_text(1);
  EXPECT_EQ(grid_text(2).substr(0, 9), "%MIDIFILE");
}

TEST_F(ConvertedSongTest, ABalladeSongShowsThePictureOfWhatSng2smfMakesOfIt) {
  // The lower-case extension takes the folding of letter case through the whole path from reading
  // to title.
  slg_testing::write_file(dir.file("kohaku.sng"), sng_testing::sng_file(sng_testing::demo_song()));
  slg_testing::ProgramResult made = slg_testing::run_program(
      {SNG2SMF_BINARY, "-o", dir.file("by-program.mid"), dir.file("kohaku.sng")});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::vector<std::string> before = dir.names();
  ViewedFile file = read_viewed_file(dir.file("kohaku.sng"));
  ASSERT_TRUE(file.trouble.empty()) << file.trouble;
  ASSERT_NE(file.converted, nullptr);
  EXPECT_EQ(file.converted->name, "SNG");
  EXPECT_EQ(file.bytes.view(), slg_testing::read_file(dir.file("by-program.mid")));
  EXPECT_EQ(dir.names(), before);
  file.name = "kohaku.sng";
  open_viewer(std::move(file), viewer);
  EXPECT_EQ(viewer.mode, ViewMode::kPicture);
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(1).starts_with(" kohaku.sng (sng2smf)  ")) << grid_text(1);
}

TEST_F(ConvertedSongTest, AMicroMusicianSongShowsThePictureOfWhatMm2smfMakesOfIt) {
  // MMC is not the first extension of its row, and the kind found is still named MM2.
  slg_testing::write_file(dir.file("MARCH.MMC"), mm2_testing::mmc_file(mm2_testing::demo_song()));
  slg_testing::ProgramResult made = slg_testing::run_program(
      {MM2SMF_BINARY, "-o", dir.file("by-program.mid"), dir.file("MARCH.MMC")});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::vector<std::string> before = dir.names();
  ViewedFile file = read_viewed_file(dir.file("MARCH.MMC"));
  ASSERT_TRUE(file.trouble.empty()) << file.trouble;
  ASSERT_NE(file.converted, nullptr);
  EXPECT_EQ(file.converted->name, "MM2");
  EXPECT_EQ(file.bytes.view(), slg_testing::read_file(dir.file("by-program.mid")));
  EXPECT_EQ(dir.names(), before);
  file.name = "MARCH.MMC";
  open_viewer(std::move(file), viewer);
  EXPECT_EQ(viewer.mode, ViewMode::kPicture);
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(1).starts_with(" MARCH.MMC (mm2smf)  ")) << grid_text(1);
}

TEST_F(ConvertedSongTest, ASongThatDoesNotConvertSaysWhy) {
  slg_testing::write_file(dir.file("BAD.RCP"), "not a song of Recomposer at all");
  ViewedFile file = read_viewed_file(dir.file("BAD.RCP"));
  // Only the start is compared: the path and the program's name are fixed here, while the reason
  // after them is the converter's own wording.
  EXPECT_TRUE(file.trouble.starts_with(dir.file("BAD.RCP") + ": cannot be converted by rcp2smf: "))
      << file.trouble;
  file.name = "BAD.RCP";
  // A file with trouble can still be opened: the viewer falls back to text mode and shows the
  // reason on row 2, where a song that converts would show its picture.
  open_viewer(std::move(file), viewer);
  EXPECT_EQ(viewer.mode, ViewMode::kText);
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(2).find("cannot be converted by rcp2smf: ") != std::string::npos)
      << grid_text(2);
  // The result is false for "q", where "t" gave true in the test of the RCP song.
  EXPECT_FALSE(act_on_view_key(viewer, "q"));
}

}  // namespace

}  // namespace quon
