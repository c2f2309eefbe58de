#include "terminal/terminal_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "terminal/glyphs.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

// Widths as a terminal in a UTF-8 locale gives them: CJK and full-width forms two columns, the
// rest one (● and Σ among them).
int test_width(char32_t c) {
  if (c < 0x20) return -1;
  if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60)) return 2;
  return 1;
}
// A terminal that draws ● (and every other glyph outside ASCII) two columns wide.
int wide_width(char32_t c) {
  // ASCII keeps its usual widths, so the controls below 0x20 still give -1 here.
  return c < 0x80 ? test_width(c) : 2;
}

// Covers code points up to 0xFFFF, in at most three bytes. 漢, U+6F22, becomes E6 BC A2: 0xE0 | 6,
// then 0x80 | 0x3C, then 0x80 | 0x22.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The first `columns` columns of a row as text: each column's glyph, "+" for a column that the
// wide glyph before it covers.
std::string shown_text(int row, int columns, GlyphWidth width = test_width) {
  // layout_row sizes this to the grid's width, whatever `columns` says, so `columns` must not
  // exceed that width: the loop below indexes without a check.
  ShownRow cells;
  layout_row(the_screen().grid, row, the_screen().text.display_on, width, cells);
  std::string text;
  for (int c = 0; c < columns; ++c) {
    if (cells[c].kind == kCoveredColumn) {
      text += '+';
    } else {
      append_utf8(text, cells[c].glyph);
    }
  }
  return text;
}

// The columns that an expected text stands for: one per character.
int columns_of(std::string_view text) {
  int n = 0;
  // Counts the bytes that do not continue a UTF-8 character (10xxxxxx). "漢+x" has five bytes, two
  // of them continuations, so it stands for three columns.
  for (char ch : text) n += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
  return n;
}

ShownCell shown_at(int row, int column) {
  ShownRow cells;
  layout_row(the_screen().grid, row, the_screen().text.display_on, test_width, cells);
  return cells[column - 1];
}

void write_at(int row, int column, std::string_view utf8) {
  // The cursor has to be placed first, as WriteText is given no position. The text goes in as
  // Shift-JIS, so a kanji fills two cells.
  MoveCursor(row, column);
  WriteText(sjis(utf8));
}

TEST(TerminalLayout, CellsBecomeColumns) {
  // The lambdas capture nothing, which lets them convert to plain function pointers; they act on
  // the global screen.
  const struct {
    const char* what;
    void (*draw)();
    const char* shown;
  } cases[] = {
      {"ASCII and half-width katakana", [] { write_at(1, 1, "Az ｱｲ"); }, "Az ｱｲ"},
      {"the frame codes", [] { DrawFrame(0, 1, 1, 2, 0, 0x9C, 0x9D, 0x9E, 0x9F, 0x95, 0x96); },
       "╭──╮"},
      {"the compartment's tees",
       [] { DrawFrame(1, 1, 1, 1, 0, 0x93, 0x92, 0x9E, 0x9F, 0x95, 0x96); }, "├─┤"},
      {"a wide kanji takes both columns", [] { write_at(1, 1, "漢x"); }, "漢+x"},
      {"a narrow ● and Σ get a blank after them", [] { write_at(1, 1, "●Σx"); }, "● Σ x"},
      {"an unknown single byte",
       [] {
         FillCharacters(1, 1, 1, 1, 0x80);
         FillCharacters(1, 2, 1, 1, 0x7F);
       },
       "\uFFFD\uFFFD"},
      {"a left half without its right half",
       [] {
         write_at(1, 1, "漢");
         // Setting the cell directly leaves the left half in column 1 alone. It becomes a blank
         // and the layout moves on by one column only, so the y still shows.
         the_screen().grid.at(1, 2) = TextCell{'y', kWhiteVisible, kWholeCell};
       },
       " y"},
      {"a right half without its left half",
       [] {
         write_at(1, 1, "漢");
         the_screen().grid.at(1, 1) = TextCell{'y', kWhiteVisible, kWholeCell};
       },
       "y "},
      {"two left halves of one code, then its right half",
       [] {
         write_at(1, 2, "漢");
         // Columns 1 to 3 now hold left, left, right, all of one code. Comparing codes alone would
         // pair columns 1 and 2; the layout also requires a right half, so the pair is columns 2
         // and 3.
         the_screen().grid.at(1, 1) = the_screen().grid.at(1, 2);
       },
       " 漢+"},
      {"an invisible cell",
       [] {
         write_at(1, 1, "abc");
         FillAttributes(1, 2, 1, 1, 1, kWhite);
       },
       "a c"},
      {"an invisible double-byte character",
       [] {
         write_at(1, 1, "漢x");
         // Hides both halves. If only the left one were hidden, the second column would still be a
         // blank in the right half's own attribute.
         FillAttributes(1, 1, 2, 1, 1, kWhite);
       },
       "  x"},
      {"the display off",
       [] {
         write_at(1, 1, "a漢●");
         SetTextDisplay(false);
       },
       "      "},
  };
  for (const auto& c : cases) {
    ResetScreen();
    c.draw();
    // The expected text decides how many columns are compared; what stands to the right of them is
    // not checked.
    EXPECT_EQ(shown_text(1, columns_of(c.shown)), c.shown) << c.what;
  }
}

TEST(TerminalLayout, MachineCodesAndStandIns) {
  ResetScreen();
  const uint16_t codes[] = {0x86A5, 0x86B9, 0x86C5, 0x8540};
  for (int i = 0; i < 4; ++i) {
    TextCell cell{codes[i], kWhiteVisible, kLeftHalf};
    the_screen().grid.at(1, 1 + 2 * i) = cell;
    // Both halves carry the same code, since the layout joins only halves whose codes match.
    cell.half = kRightHalf;
    the_screen().grid.at(1, 2 + 2 * i) = cell;
  }
  // The box glyphs are one column wide here and leave a blank behind them. 〓 is U+3013, two
  // columns wide by test_width, so it covers its second column instead.
  EXPECT_EQ(shown_text(1, 8), "│ └ ├ 〓+");
}

TEST(TerminalLayout, AUnicodeCellShowsItsCharacterInOneColumn) {
  ResetScreen();
  write_at(1, 1, "Sp r 1");
  the_screen().grid.at(1, 3) = TextCell{0xE5, kWhiteVisible, kUnicodeCell};    // å
  the_screen().grid.at(1, 7) = TextCell{0x4E00, kWhiteVisible, kUnicodeCell};  // wide: a stand-in
  the_screen().grid.at(1, 8) = TextCell{0x01, kWhiteVisible, kUnicodeCell};    // a control
  EXPECT_EQ(shown_text(1, 8), "Spår 1\uFFFD\uFFFD");
  EXPECT_EQ(shown_at(1, 3).kind, kNarrowGlyph);
}

TEST(TerminalLayout, ADoubleByteCharacterStartingInTheLastColumnIsABlank) {
  ResetScreen();
  // Column 80 has no neighbour in its row, and rows are laid out separately, so the matching right
  // half at the start of row 2 does not complete it.
  the_screen().grid.at(1, 80) = TextCell{0x8ABF, kWhiteVisible, kLeftHalf};
  the_screen().grid.at(2, 1) = TextCell{0x8ABF, kWhiteVisible, kRightHalf};
  EXPECT_EQ(shown_at(1, 80), ShownCell{});
  EXPECT_EQ(shown_at(2, 1), ShownCell{});
}

TEST(TerminalLayout, AWideTerminalGlyphFillsBothColumns) {
  ResetScreen();
  write_at(1, 1, "●x");
  EXPECT_EQ(shown_text(1, 3, wide_width), "●+x");
}

TEST(TerminalLayout, StylesFollowTheAttribute) {
  ResetScreen();
  write_at(1, 1, "ab  ●漢");
  // The fifth argument is a set of flags: 2 blinks, 4 reverses, 8 underlines, so the 10 below is 8
  // + 2.
  FillAttributes(1, 1, 1, 1, 4, kYellow);   // a: yellow reversed
  FillAttributes(1, 2, 1, 1, 10, kCyan);    // b: cyan underlined, blinking
  FillAttributes(1, 3, 1, 1, 2, kRed);      // a blinking red blank looks like any blank
  FillAttributes(1, 4, 1, 1, 4, kGreen);    // a reversed blank shows
  FillAttributes(1, 6, 1, 1, 4, kMagenta);  // the blank after ● in its right half's colours
  FillAttributes(1, 8, 1, 1, 8, kBlue);     // the right half of a wide glyph: not its own
  // The colour sits in the top three bits of the style. The attribute's visible bit is masked away
  // and must not be expected here.
  EXPECT_EQ(shown_at(1, 1).style, kYellow << 5 | kReverseBit);
  EXPECT_EQ(shown_at(1, 2).style, kCyan << 5 | kUnderlineBit | kBlinkBit);
  EXPECT_EQ(shown_at(1, 3), ShownCell{});
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(shown_at(1, 4), (ShownCell{U' ', kGreen << 5 | kReverseBit, kNarrowGlyph}));
  EXPECT_EQ(shown_at(1, 5), (ShownCell{U'●', kPlainStyle, kNarrowGlyph}));
  EXPECT_EQ(shown_at(1, 6), (ShownCell{U' ', kMagenta << 5 | kReverseBit, kNarrowGlyph}));
  EXPECT_EQ(shown_at(1, 7), (ShownCell{U'漢', kPlainStyle, kWideGlyph}));
  EXPECT_EQ(shown_at(1, 8), (ShownCell{U'漢', kPlainStyle, kCoveredColumn}));
}

// A sink that records the runs it is given.
struct SentRun {
  int row, column, count;
  bool operator==(const SentRun&) const = default;
};
struct Recorder {
  std::vector<SentRun> runs;
  std::vector<ShownCell> cells;
};
void record(void* context, int row, int column, const ShownCell* cells, int count) {
  auto* recorder = static_cast<Recorder*>(context);
  recorder->runs.push_back({row, column, count});
  // Copied at once, because send_changes reuses its row buffer for the next row.
  recorder->cells.insert(recorder->cells.end(), cells, cells + count);
}

struct Refresh {
  std::vector<SentRun> runs;
  RenderStats stats;
};
Refresh refresh_into(ShownShadow& shadow) {
  // A new recorder for each call, so the runs are those of this refresh alone; what lasts between
  // calls is the caller's shadow.
  Recorder recorder;
  Refresh refresh;
  refresh.stats = send_changes(shadow, the_screen(), test_width, CellSink{record, &recorder});
  refresh.runs = recorder.runs;
  return refresh;
}

TEST(TerminalRefresh, SendsOnlyWhatChanged) {
  ResetScreen();
  ShownShadow shadow;
  // The new shadow has no rows or columns, so its size differs from the grid's and every cell is
  // sent, blanks included.
  Refresh first = refresh_into(shadow);
  EXPECT_EQ(first.stats.cells_sent, kScreenRows * kScreenColumns);
  EXPECT_EQ(first.stats.rows_touched, kScreenRows);
  EXPECT_EQ(refresh_into(shadow).stats.cells_sent, 0);

  // The cases build on each other and must keep their order: "the same letter again" needs the x
  // before it, and the two cases at column 31 need the 漢 drawn at column 30. Unchanged columns
  // split a row into runs, so the words at columns 10 and 20 arrive separately.
  const struct {
    const char* what;
    void (*change)();
    std::vector<SentRun> runs;
  } cases[] = {
      {"one letter", [] { write_at(12, 5, "x"); }, {{12, 5, 1}}},
      {"the same letter again", [] { write_at(12, 5, "x"); }, {}},
      {"two words on two rows",
       [] {
         write_at(3, 10, "ab");
         write_at(3, 20, "cd");
         write_at(7, 1, "e");
       },
       {{3, 10, 2}, {3, 20, 2}, {7, 1, 1}}},
      {"a row painted reverse", [] { FillAttributes(12, 1, 80, 1, 4, kCyan); }, {{12, 1, 80}}},
      {"a colour change of blanks only", [] { FillAttributes(20, 1, 80, 1, 0, kRed); }, {}},
      {"a wide glyph", [] { write_at(5, 30, "漢"); }, {{5, 30, 2}}},
      {"the right half of a wide glyph painted", [] { FillAttributes(5, 31, 1, 1, 4, kRed); }, {}},
      {"a wide glyph's right half written over", [] { write_at(5, 31, "y"); }, {{5, 30, 2}}},
      {"a narrow glyph with its blank", [] { write_at(6, 79, "●"); }, {{6, 79, 1}}},
      {"the cursor only moves", [] { MoveCursor(10, 10); }, {}},
  };
  for (const auto& c : cases) {
    c.change();
    Refresh refresh = refresh_into(shadow);
    EXPECT_EQ(refresh.runs, c.runs) << c.what;
    int cells = 0;
    for (const SentRun& run : c.runs) cells += run.count;
    EXPECT_EQ(refresh.stats.cells_sent, cells) << c.what;
  }
}

TEST(TerminalRefresh, AForgottenShadowSendsEverythingAndTheDisplaySwitchSendsTheText) {
  ResetScreen();
  ShownShadow shadow;
  refresh_into(shadow);
  write_at(2, 1, "abc");
  write_at(9, 70, "漢字");
  refresh_into(shadow);
  SetTextDisplay(false);
  Refresh dark = refresh_into(shadow);
  // Only columns that showed a glyph differ from a dark screen: three for abc, four for the two
  // kanji.
  EXPECT_EQ(dark.runs, (std::vector<SentRun>{{2, 1, 3}, {9, 70, 4}}));
  SetTextDisplay(true);
  // The grid kept its text while the display was off, so switching it on sends the same runs back.
  EXPECT_EQ(refresh_into(shadow).runs, dark.runs);
  shadow.valid = false;
  EXPECT_EQ(refresh_into(shadow).stats.cells_sent, kScreenRows * kScreenColumns);
}

TEST(TerminalRefresh, AGridOfAnotherSizeIsSentWholeOnceThenByItsChanges) {
  ResetScreen();
  ShownShadow shadow;
  refresh_into(shadow);
  ResizeScreen(30, 120);
  Refresh first = refresh_into(shadow);
  EXPECT_EQ(first.stats.cells_sent, 30 * 120);
  write_at(30, 119, "漢");
  EXPECT_EQ(refresh_into(shadow).runs, (std::vector<SentRun>{{30, 119, 2}}));
  // substr counts bytes, but the 118 columns before the kanji are blanks of one byte each, so byte
  // 118 is where column 119 starts.
  EXPECT_EQ(shown_text(30, 120).substr(118), "漢+");
  ResetScreen();
}

TEST(TerminalLook, WithoutColoursTheEffectsStayAndTheHighlightIsBold) {
  auto cell = [](int colour, int flags) {
    // The cast is needed because braces do not allow an int to narrow to the style's uint8_t.
    return ShownCell{U'x', static_cast<uint8_t>(colour << 5 | flags), kNarrowGlyph};
  };
  struct Case {
    ShownCell cell;
    bool colour;
    // In field order: reverse, underline, blink, bold, colour.
    CellLook look;
  } cases[] = {
      // With colours: the colour and the effects as they are.
      {cell(kYellow, kReverseBit), true, {true, false, false, false, kYellow}},
      {cell(kCyan, kUnderlineBit), true, {false, true, false, false, kCyan}},
      {cell(kRed, kBlinkBit), true, {false, false, true, false, kRed}},
      // Without: the terminal's default colour; reverse, underline and blink kept; the cursor
      // bar on a marked line (reverse yellow) differs from the mark (reverse white) by bold.
      {cell(kYellow, kReverseBit), false, {true, false, false, true, -1}},
      {cell(kWhite, kReverseBit), false, {true, false, false, false, -1}},
      {cell(kCyan, kUnderlineBit), false, {false, true, false, false, -1}},
      {cell(kMagenta, kBlinkBit), false, {false, false, true, false, -1}},
      {cell(kYellow, 0), false, {false, false, false, true, -1}},
      {cell(kRed, 0), false, {}},
  };
  for (const Case& c : cases) {
    // int{} makes a failure print the style as a number; a uint8_t would be printed as a
    // character.
    EXPECT_EQ(look_of(c.cell, c.colour), c.look) << int{c.cell.style} << " " << c.colour;
  }
}

TEST(TerminalLook, NoColorSetToAnyTextTurnsTheColoursOff) {
  // The value is passed in, so the test need not touch the process's environment.
  EXPECT_TRUE(colours_allowed(nullptr));
  EXPECT_TRUE(colours_allowed(""));
  EXPECT_FALSE(colours_allowed("1"));
  EXPECT_FALSE(colours_allowed("0"));  // any value counts, as the convention says
}

}  // namespace

}  // namespace quon
