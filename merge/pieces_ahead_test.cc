#include "merge/pieces_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/merge_test_fixture.h"

namespace quon {
namespace {

TEST(PiecesAhead, LinesAreRaisedAndLargePiecesLeftToTheLinker) {
  MergeFixture f;
  f.text("work/P1.SLG",
         {"1|1|000 @BEAT 4/4", "0|1|000 @TEXT x", "not a position", "", "12|3|045 01:CC 7 1"});
  std::vector<std::string> long_piece;
  for (int k = 0; k < 200; ++k) long_piece.push_back("1|1|000 01:CC 7 1");
  f.text("work/P2.SLG", long_piece);  // larger than what may be held
  f.text("work/P3.SLG", {"2|1|000 01:CC 7 1"});
  const std::string work = f.state.temp_dir;
  // Many small pieces on a budget of about five: more go to the pool as the linker takes them.
  std::vector<PieceToCopy> pieces = {
      {work + "P1.SLG", 10}, {work + "P2.SLG", 0}, {work + "NONE.SLG", 0}};
  for (int k = 0; k < 40; ++k) pieces.push_back({work + "P3.SLG", k});
  PiecesAhead ahead(f.state.machine, pieces, 3, 100);

  PiecesAhead::Copied first = ahead.take();
  EXPECT_EQ(first.copy, PiecesAhead::Copy::kReady);
  EXPECT_EQ(
      first.lines,
      "11|1|000 @BEAT 4/4\r\n0|1|000 @TEXT x\r\nnot a position\r\n\r\n22|3|045 01:CC 7 1\r\n");
  EXPECT_EQ(first.last_measure, 22);
  ahead.give_back(std::move(first.lines));
  EXPECT_EQ(ahead.take().copy, PiecesAhead::Copy::kByTheLinker);
  EXPECT_EQ(ahead.take().copy, PiecesAhead::Copy::kUnreadable);
  for (int k = 0; k < 40; ++k) {
    PiecesAhead::Copied copied = ahead.take();
    ASSERT_EQ(copied.copy, PiecesAhead::Copy::kReady) << k;
    EXPECT_EQ(copied.lines, std::to_string(2 + k) + "|1|000 01:CC 7 1\r\n") << k;
    ahead.give_back(std::move(copied.lines));
  }
}

TEST(PiecesAhead, PiecesNotTakenAreDroppedWhenTheLinkingEnds) {
  MergeFixture f;
  f.text("work/P.SLG", {"1|1|000 01:CC 7 1"});
  std::vector<PieceToCopy> pieces(50, PieceToCopy{f.state.temp_dir + "P.SLG", 1});
  PiecesAhead ahead(f.state.machine, pieces, 4, 40);
  EXPECT_EQ(ahead.take().lines, "2|1|000 01:CC 7 1\r\n");
}  // what the pool was handed and not taken is dropped

}  // namespace
}  // namespace quon
