/*
 * Feeds the selector scripted keys in place of a keyboard and checks the answer it returns and the
 * attributes it leaves on the grid. Where an earlier state matters, the test looks at the grid
 * recorded when a marker key was typed, because the next toggle paints over it. The markers are
 * keys the selector ignores, so they do not change the outcome. Keys have to be installed before
 * the selector is called.
 */
#include "ui/yes_no_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/grid_text.h"
#include "tests/support/key_snapshots.h"
#include "tests/support/scripted_keys.h"
#include "ui/text_output.h"

namespace quon {

namespace {

using scripted_keys::special;
using scripted_keys::text;

const HostKey kEnter = text("\r");
const HostKey kEsc = text("\x1b");
const HostKey kLeft = special(kKeyLeft);
const HostKey kRight = special(kKeyRight);

struct Case {
  const char* name;
  std::vector<HostKey> keys;
  int answer;
};

// The quit pop-up's call: answers at columns 38 and 46 of row 13, highlight reverse blinking.
int choose(const std::vector<HostKey>& keys) {
  scripted_keys::install(keys);
  return ChooseYesNo(38, 13, 8, 0, 6, kCyan);
}

TEST(ChooseYesNo, AnswersByEnterLettersAndEscape) {
  // The selector compares only the last byte of a key with its arrow codes, which is why the plain
  // letters K and M toggle as well.
  const std::vector<Case> cases = {
      {"enter at once", {kEnter}, 1},
      {"right enter", {kRight, kEnter}, 2},
      {"left toggles too", {kLeft, kEnter}, 2},
      {"right left enter", {kRight, kLeft, kEnter}, 1},
      {"K toggles", {text("K"), kEnter}, 2},
      {"M toggles", {text("M"), kEnter}, 2},
      {"K M enter", {text("K"), text("M"), kEnter}, 1},
      {"y", {text("y")}, 1},
      {"Y on the second answer", {kRight, text("Y")}, 1},
      {"half-width n as yes", {text(sjis("ﾝ"))}, 1},
      {"n", {text("n")}, 2},
      {"N", {text("N")}, 2},
      {"half-width mi as no", {text(sjis("ﾐ"))}, 2},
      {"esc", {kEsc}, 3},
      {"esc on the second answer", {kRight, kEsc}, 3},
      {"blank digit and other keys do nothing", {text(" "), text("5"), text("x"), kEnter}, 1},
      {"ignored keys keep the highlight", {kRight, text(" "), special(kKeyUp), kEnter}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose(c.keys), c.answer) << c.name;
    // A right answer given too soon would pass the check above; keys left in the script reveal it.
    EXPECT_TRUE(scripted_keys::script().empty()) << c.name << ": answered before its last key";
  }
}

TEST(ChooseYesNo, PaintsTheAnswerAreaAndAFiveCellHighlight) {
  key_snapshots::install({kRight, scripted_keys::idle(), text("!"), kEnter});
  ASSERT_EQ(ChooseYesNo(38, 13, 8, 0, 6, kCyan), 2);
  // While it waited after Right: the area 38-50 cyan, the highlight 46-50 cyan reverse blinking.
  const ScreenGrid& grid = key_snapshots::when_typed("!").grid;
  // The area is 8 + 5 = 13 cells, columns 38 to 50, and the highlight starts at 38 + 8 = 46. Cyan
  // is 5 * 32 + 1 = 161, and the highlight flags 6 make it 167. Two columns on either side must
  // stay untouched.
  for (int c = 36; c <= 52; ++c) {
    uint8_t expected = c < 38 || c > 50 ? kWhiteVisible : (c >= 46 ? 167 : 161);
    EXPECT_EQ(grid.at(13, c).attribute, expected) << "column " << c;
  }
  EXPECT_EQ(grid.at(12, 40).attribute, kWhiteVisible);
  EXPECT_EQ(grid.at(14, 40).attribute, kWhiteVisible);
}

TEST(AskYesNo, CentresTheQuestionAndUnderlinesTheRow) {
  struct Question {
    std::string text;
    int offset;
    int column;  // where the question starts
  };
  // The offset counts the bytes before "[y]es", in the first text 2 + 1 + 18 + 2 = 23. That text
  // has 38 bytes and starts at 1 + 42 / 2 = 22; the second has 47, and its 17.5 goes to 18.
  const std::vector<Question> questions = {
      {sjis("《 処理を続けますか？  [y]es / [n]o 》"), 23, 22},
      {sjis("《 上記ﾃｷｽﾄ･ﾌｧｲﾙを残しますか？  [y]es / [n]o 》"), 32, 18},
      {std::string(33, '-') + "  [y]es / [n]o  ", 35, 16},  // 49 bytes: 16.5 goes to 16
  };
  for (const Question& q : questions) {
    // The "?" marks the first painting. Right then moves the highlight and Enter returns without
    // painting, so the live grid still shows the second state afterwards.
    key_snapshots::install({text("?"), kRight, kEnter});
    EXPECT_EQ(AskYesNo(12, q.offset, q.text), 2);
    const ScreenGrid& grid = key_snapshots::when_typed("?").grid;
    int length = static_cast<int>(q.text.size());
    EXPECT_EQ(grid_text(12, q.column, q.column + length - 1), q.text);
    EXPECT_EQ(grid_text(12, q.column - 1, q.column - 1), " ");
    int yes = q.column + q.offset;
    EXPECT_EQ(grid_text(12, yes, yes + 4), "[y]es");
    for (int c = 1; c <= 80; ++c) {
      // Cyan underlined, the first answer cyan reverse underlined.
      uint8_t expected = c >= yes && c < yes + 5 ? 173 : 169;
      EXPECT_EQ(grid.at(12, c).attribute, expected) << q.column << " column " << c;
    }
    // After Right the highlight lies on "[n]o " and the rest of the row stays underlined.
    for (int c = 1; c <= 80; ++c) {
      uint8_t expected = c >= yes + 8 && c < yes + 13 ? 173 : 169;
      EXPECT_EQ(attribute_at(12, c), expected) << q.column << " column " << c;
    }
    EXPECT_EQ(attribute_at(11, 1), kWhiteVisible);
    EXPECT_EQ(attribute_at(13, 1), kWhiteVisible);
  }
}

TEST(AskYesNo, WritesTheQuestionInTheCurrentTextColourThenRecolours) {
  scripted_keys::install({text("y")});
  SetTextColour(kTextYellow);
  EXPECT_EQ(AskYesNo(5, 23, sjis("《 処理を続けますか？  [y]es / [n]o 》")), 1);
  EXPECT_EQ(attribute_at(5, 22), 169);
  // Column 45 is 22 + 23, the start of the first answer, still highlighted because a letter
  // answers without repainting.
  EXPECT_EQ(attribute_at(5, 45), 173);
  EXPECT_EQ(the_screen().text.text_attribute, 193);  // the text colour is the caller's
}

}  // namespace
}  // namespace quon
