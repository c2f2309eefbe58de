/*
 * Runs the panel against a scripted keyboard and compares the cells, colours, switches, name and
 * item it leaves behind. A typical test installs the keyboard, draws with mode 0, queues the keys
 * and then visits with mode 1; this order matters because a visit needs the panel on screen, and
 * because the screen and the key script are shared by all tests. What a visit looked like midway
 * comes from marker keys such as "?" or "!", which the panel ignores on a switch. The screen kept
 * with a marker is copied back into the_screen().grid, where grid_text and attribute_at read it.
 */
#include "ui/switch_panel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/english_texts.h"
#include "tests/support/grid_text.h"
#include "tests/support/key_snapshots.h"
#include "tests/support/scripted_keys.h"
#include "ui/keyboard.h"
#include "ui/main_menu.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

using scripted_keys::special;
using scripted_keys::text;

// The panel is 39 cells wide, so from column 42 it reaches column 80. Many checks below use
// literal positions, such as row 13 and columns 69-76 for the name, and hold for this placement
// alone.
constexpr int kColumn = 42;  // the file list's placement
constexpr int kRow = 2;

const HostKey kEnter = text("\r");
const HostKey kEsc = text("\x1b");
const HostKey kSpace = text(" ");
const HostKey kUp = special(kKeyUp);
const HostKey kDown = special(kKeyDown);
const HostKey kLeft = special(kKeyLeft);
const HostKey kRight = special(kKeyRight);

constexpr SwitchState kOn = SwitchState::kOn;
constexpr SwitchState kOff = SwitchState::kOff;
constexpr SwitchState kNone = SwitchState::kNotAvailable;

// Mixes all three states, so that a wrong line or a wrong default shows. Both kNone switches are
// drawn as off, which means the screen alone cannot tell them from kOff.
SwitchSet some_switches() {
  SwitchSet s;
  s.merger = kOn;
  s.compiler = kOff;
  s.rcp = kNone;
  s.sng = kOn;
  s.mm2 = kOff;
  s.gs = kOn;
  s.gm = kOff;
  s.cm = kNone;
  return s;
}

// Compares the states themselves, so kNotAvailable and kOff count as different although the panel
// shows both as off.
bool same(const SwitchSet& a, const SwitchSet& b) {
  for (int i = 0; i < kSwitchCount; ++i) {
    if (switch_at(a, i) != switch_at(b, i)) return false;
  }
  return true;
}

// Every cell of the screen holds a dot, so what the panel blanks and what it leaves show.
void fill_screen() {
  for (int r = 1; r <= 25; ++r) {
    MoveCursor(r, 1);
    // Eighty characters fill the row exactly and the wrap waits for a further one, so writing row
    // 25 does not scroll the screen.
    WriteText(std::string(80, '.'));
  }
  MoveCursor(1, 1);
}

// One panel row of 39 cells: a border, 37 cells of text and a border. A shorter text is padded
// with blanks and a longer one is cut. The length counts bytes, so the text must already be
// Shift-JIS, where a double-byte character fills two cells.
std::string line(const std::string& middle, char left = '\x96', char right = '\x96') {
  std::string inside = middle;
  inside.resize(37, ' ');
  return left + inside + right;
}

TEST(SwitchPanel, DrawsTheSwitchesTheNameAndTheTitleBox) {
  scripted_keys::install();
  fill_screen();
  SwitchSet switches = some_switches();
  std::string name = "SMFmerge";
  int item = 0;
  bool active = false;
  EXPECT_EQ(SwitchPanel(0, kColumn, kRow, switches, name, item, active), kPanelLeft);

  const std::string rule(37, '\x95');
  const std::string separator = sjis(" ……………………………………………･");
  const std::vector<std::string> rows = {
      "\x9C\x95\x95<switch>" + std::string(27, '\x95') + "\x9D",
      line(sjis("Σslg -> mid  merger    sw : [  on ]")),
      line("  mid -> slg  compiler  sw : [ off ]"),
      line("  rcp -> mid  converter sw : [ off ]"),
      line("  sng -> mid  converter sw : [  on ]"),
      line("  mm2 -> mid  converter sw : [ off ]"),
      line(separator),
      line(" GS sound module selection : [  on ]"),
      line(" GM sound module selection : [ off ]"),
      line(" CM sound module selection : [ off ]"),
      line(separator),
      line(" mergence filename -> : [ SMFmerge ]"),
      "\x93" + rule + "\x92",
      line(sjis(" ←file selection ↑on/off = [space]")),
      "\x9E" + rule + "\x9F",
      std::string(39, '.'),
      "\x9C" + rule + "\x9D",
      line(""),
      line(std::string(10, ' ') + "SMF merger : quon"),
      line(""),
      line(""),
      line(""),
      "\x9E" + rule + "\x9F",
  };
  // The first entry is row 2 and the last of the 23 is row 24. The 41 columns left of the panel
  // must keep their dots, as must the gap on row 17 between the two boxes.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    EXPECT_EQ(grid_text(kRow + i, kColumn, 80), rows[i]) << "row " << kRow + i;
    EXPECT_EQ(grid_text(kRow + i, 1, kColumn - 1), std::string(41, '.')) << "row " << kRow + i;
  }

  // Checks the colour of the whole screen. The conditions run from the outside in and a later one
  // overrides an earlier one, so their order matters: cell (5, 74) becomes 161 for the frame, then
  // white for the line, and ends as 193 for the value.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      uint8_t expected = kWhiteVisible;
      if (r >= 2 && r <= 16 && c >= 42) expected = 161;  // the frame in cyan, then
      if (r >= 3 && r <= 12 && c >= 43 && c <= 78) expected = kWhiteVisible;  // lines written
      if (r == 13 && c >= 44 && c <= 78) expected = kWhiteVisible;            // in the text colour
      // The yellow block runs through rows 3-11 without a break, so it takes in the separator on
      // row 8 as well as the eight values.
      if (r >= 3 && r <= 11 && c >= 73 && c <= 77) expected = 193;            // values in yellow
      if (r == 13 && c >= 69 && c <= 76) expected = 193;                      // the name in yellow
      if (r >= 18 && r <= 24 && c >= 42) expected = 161;                      // title box
      if (r >= 19 && r <= 23 && c >= 44 && c <= 78) expected = 165;           // its inside
      EXPECT_EQ(attribute_at(r, c), expected) << r << "," << c;
    }
  }
}

// Runs the same visit with and without the English texts. The wording may differ, but the cells it
// occupies and the colours must match, so the two kept screens are compared with each other at the
// end.
TEST(SwitchPanel, InEnglishInTheOriginalsCellsAndColours) {
  // Drawn, then edited: the highlight on the second switch and the bar's row blanked.
  ScreenGrid shown[2];
  for (bool in_english : {false, true}) {
    // Down moves from item 0 to item 1, the pause lets the panel act on it, and "?" then keeps the
    // screen with that highlight before Left ends the visit.
    key_snapshots::install({kDown, scripted_keys::idle(), text("?"), kLeft});
    std::optional<EnglishTexts> english;
    if (in_english) english.emplace();
    fill_screen();
    SwitchSet switches = some_switches();
    std::string name = "SMFmerge";
    int item = 0;
    bool active = false;
    SwitchPanel(0, kColumn, kRow, switches, name, item, active);
    ASSERT_EQ(SwitchPanel(1, kColumn, kRow, switches, name, item, active), kPanelLeft);
    // The flag serves as the index: 0 for the first pass, 1 for the English one. The grid is
    // copied here because the next pass installs a new keyboard and draws over the screen.
    shown[in_english] = key_snapshots::when_typed("?").grid;
  }
  the_screen().grid = shown[1];
  const std::string separator = sjis(" ……………………………………………･");
  const std::vector<std::string> rows = {
      "\x9C\x95\x95<switch>" + std::string(27, '\x95') + "\x9D",
      line(sjis("Σslg -> mid  merger    sw : [  on ]")),
      line("  mid -> slg  compiler  sw : [ off ]"),
      line("  rcp -> mid  converter sw : [ off ]"),
      line("  sng -> mid  converter sw : [  on ]"),
      line("  mm2 -> mid  converter sw : [ off ]"),
      line(separator),
      line(" GS sound module selection : [  on ]"),
      line(" GM sound module selection : [ off ]"),
      line(" CM sound module selection : [ off ]"),
      line(separator),
      line(" merged filename   -> : [ SMFmerge ]"),
      "\x93" + std::string(37, '\x95') + "\x92",
      line(sjis(" ←file selection ↑on/off = [space]")),
  };
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    EXPECT_EQ(grid_text(kRow + i, kColumn, 80), rows[i]) << "row " << kRow + i;
  }
  // Row 20, the line of the title box that holds the program's name.
  EXPECT_EQ(grid_text(kRow + 18, kColumn, 80), line(std::string(10, ' ') + "SMF merger : quon"));
  expect_same_colours(shown[0], shown[1], "the switch panel");
}

// The field shows exactly eight bytes: "ab" gains six blanks and "longername" loses its last two
// letters. The fitting is for display only, so the caller's string must come back unchanged.
TEST(SwitchPanel, ShowsTheNamePaddedOrCutToEightBytes) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {{"ab", "ab      "}, {"longername", "longerna"}, {"", "        "}};
  for (const auto& c : cases) {
    scripted_keys::install();
    SwitchSet switches;
    std::string name = c.name;
    int item = 0;
    bool active = false;
    SwitchPanel(0, kColumn, kRow, switches, name, item, active);
    EXPECT_EQ(grid_text(13, 69, 78), std::string(c.shown) + " ]") << c.name;
    EXPECT_EQ(name, c.name);
  }
}

TEST(SwitchPanel, OtherModesDoNothing) {
  scripted_keys::install();
  fill_screen();
  SwitchSet switches = some_switches();
  std::string name = "SMFmerge";
  int item = 3;
  bool active = false;
  EXPECT_EQ(SwitchPanel(2, kColumn, kRow, switches, name, item, active), kPanelLeft);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(grid_text(r), std::string(80, '.'));
  EXPECT_EQ(item, 3);
}

// The keys typed one at a time: each arrives only when the panel reads again, so the screen kept
// with a key (and a trap it runs) shows what every key before it did. A trap key yields no key
// string, so the read that took it waits once more: one more pause keeps the next key apart.
void type_one_by_one(const std::vector<HostKey>& keys) {
  // Drops whatever an earlier visit left unread, so that old keys cannot run into this one.
  scripted_keys::script().clear();
  for (const HostKey& key : keys) {
    scripted_keys::script().push_back(key);
    scripted_keys::script().push_back(scripted_keys::idle());
    if (key.kind == HostKey::kSpecial && key.code == kKeyStop) {
      scripted_keys::script().push_back(scripted_keys::idle());
    }
  }
}

// Draws the panel and visits it with the keys.
int visit(const std::vector<HostKey>& keys, SwitchSet& switches, std::string& name, int& item) {
  // Installed without keys, because the drawing comes first and the keys are queued just before
  // mode 1 reads them.
  key_snapshots::install();
  bool active = false;
  SwitchPanel(0, kColumn, kRow, switches, name, item, active);
  type_one_by_one(keys);
  int answer = SwitchPanel(1, kColumn, kRow, switches, name, item, active);
  // The flag must be down again however the visit ended, including visits that went through the
  // name field.
  EXPECT_FALSE(active);
  return answer;
}

// A visit that ends too early leaves its remaining keys in the script. Without this check it could
// still pass when the answer and the item happen to match.
bool all_keys_taken() {
  return scripted_keys::script().empty();
}

// One row of the visit tables. `merger` decides whether the name field belongs to the round of
// items, while the other seven switches come from some_switches. `name` labels the case in failure
// messages and is not the merged name.
struct Visit {
  const char* name;
  SwitchState merger;
  int item;  // at the start
  std::vector<HostKey> keys;
  int answer;
  int ends_on;
  // Visits start with the name "merge", so this default also checks that nothing was typed into it
  // by accident.
  const char* typed_name = "merge";  // the merged name afterwards
};

// Each case starts from fresh switches, a fresh name and a redrawn panel, so the cases do not
// depend on their order.
void expect_visits(const std::vector<Visit>& cases) {
  for (const Visit& c : cases) {
    SwitchSet switches = some_switches();
    switches.merger = c.merger;
    std::string name = "merge";
    int item = c.item;
    EXPECT_EQ(visit(c.keys, switches, name, item), c.answer) << c.name;
    EXPECT_EQ(item, c.ends_on) << c.name;
    EXPECT_EQ(name, c.typed_name) << c.name;
    EXPECT_TRUE(all_keys_taken()) << c.name << ": left before its last key";
  }
}

// With merger off the round has eight items, so Up from 0 gives 7. With merger on it has nine, and
// Up from 0 gives 8, the name field. There "x" is typed text and turns "merge" into "mergex",
// while on a switch the same key does nothing. The H and P case goes from 2 to 3, 4 and back to 3.
TEST(SwitchPanel, MovesOverTheItems) {
  expect_visits({
      {"merger off: up on the first switch goes to the last", kOff, 0, {kUp, kLeft}, kPanelLeft, 7},
      {"merger off: down on the last goes to the first", kOff, 7, {kDown, kRight}, kPanelLeft, 0},
      {"merger not available counts as off", kNone, 0, {kUp, kLeft}, kPanelLeft, 7},
      {"merger on: up on the first reaches the name field",
       kOn,
       0,
       {kUp, text("x"), kDown, kLeft},
       kPanelLeft,
       0,
       "mergex"},
      {"merger on: down on the last reaches the name field, up leaves it",
       kOn,
       7,
       {kDown, kUp, kLeft},
       kPanelLeft,
       7},
      {"down from the name field goes to the first switch", kOn, 8, {kDown, kLeft}, kPanelLeft, 0},
      {"down through the separator", kOn, 3, {kDown, kDown, kRight}, kPanelLeft, 5},
      {"up through the separator", kOn, 5, {kUp, kLeft}, kPanelLeft, 4},
      {"H and P move like Up and Down, K ends like Left",
       kOn,
       2,
       {text("P"), text("P"), text("H"), text("K")},
       kPanelLeft,
       3},
      {"M ends like Right", kOn, 1, {text("M")}, kPanelLeft, 1},
      {"other keys do nothing",
       kOn,
       1,
       {text("x"), special(kKeyHome), text("LTF"), kLeft},
       kPanelLeft,
       1},
      {"an item of 8 gets the field even with merger off",
       kOff,
       8,
       {text("y"), kDown, kLeft},
       kPanelLeft,
       0,
       "mergey"},
  });
}

// The menu opens on its continue entry, so Enter alone returns to the panel; Down then Enter takes
// run, and Up then Enter takes quit. The cases that come back end with a panel key, which shows
// that the keyboard really returned and on which item.
TEST(SwitchPanel, EnterAndEscOpenTheMainMenu) {
  expect_visits({
      {"enter, then continue: back on the same switch",
       kOn,
       1,
       {kEnter, kEnter, kLeft},
       kPanelLeft,
       1},
      {"esc, then esc in the menu", kOn, 2, {kEsc, kEsc, kDown, kLeft}, kPanelLeft, 3},
      {"the menu's run starts the processing", kOn, 3, {kEnter, kDown, kEnter}, kPanelRun, 3},
      {"enter in the name field opens it too", kOn, 8, {kEnter, kDown, kEnter}, kPanelRun, 8},
      {"esc in the name field opens it and keeps what was typed",
       kOn,
       8,
       {text("z"), kEsc, kEsc, kDown, kLeft},
       kPanelLeft,
       0,
       "mergez"},
      {"the menu's quit", kOn, 0, {kEnter, kUp, kEnter}, kPanelQuit, 0},
  });
}

// The switches as the caller sees them while the panel waits for a key.
struct Watch {
  // Points at the caller's own set, not at the copy the panel edits.
  const SwitchSet* switches = nullptr;
  std::vector<SwitchSet> seen;
};

// Runs as a key trap in the middle of a visit. It stores a full copy, since the set behind the
// pointer changes once the visit ends.
void watch(void* context) {
  auto* w = static_cast<Watch*>(context);
  w->seen.push_back(*w->switches);
}

TEST(SwitchPanel, SpaceTogglesACopyThatReachesTheSwitchesWhenTheVisitEnds) {
  SwitchSet switches = some_switches();  // merger on, compiler off, rcp not available, sng on
  const SwitchSet before = switches;
  std::string name = "SMFmerge";
  int item = 0;
  Watch w;
  w.switches = &switches;
  key_snapshots::install();
  bool active = false;
  SwitchPanel(0, kColumn, kRow, switches, name, item, active);
  SetKeyTrapHandler(15, watch, &w);
  // The length is given because the string starts with a zero byte; without it the std::string
  // would come out empty.
  DefineKeyTrap(15, std::string("\0\x46", 2));
  EnableKeyTrap(15);
  // The stop key fires the trap after the first toggle, when the copy already differs from the
  // caller's set. Down then walks from item 0 to 3, and "1" and "2" keep the screen before and
  // after the later toggles.
  type_one_by_one({kSpace, special(kKeyStop), text("1"),  // merger off
                   kDown, kSpace,                         // compiler on
                   kDown, kSpace,                         // rcp stays
                   kDown, kSpace, kSpace,                 // sng back to on
                   text("2"), kLeft});
  EXPECT_EQ(SwitchPanel(1, kColumn, kRow, switches, name, item, active), kPanelLeft);

  // Exactly one run of the trap is required, which also makes the index below valid.
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_TRUE(same(w.seen[0], before));  // nothing reached the caller during the visit
  the_screen().grid = key_snapshots::when_typed("1").grid;
  EXPECT_EQ(grid_text(3, 72, 78), "[ off ]");
  the_screen().grid = key_snapshots::when_typed("2").grid;
  EXPECT_EQ(grid_text(4, 72, 78), "[  on ]");
  EXPECT_EQ(grid_text(5, 72, 78), "[ off ]");
  EXPECT_EQ(grid_text(6, 72, 78), "[  on ]");
  for (int c = 73; c <= 77; ++c) EXPECT_EQ(attribute_at(4, c), 193) << c;

  // Only two switches may differ. rcp must still be kNotAvailable, a difference the screen check
  // above cannot see because it reads off either way.
  SwitchSet expected = before;
  expected.merger = kOff;
  expected.compiler = kOn;
  EXPECT_TRUE(same(switches, expected));
  EXPECT_EQ(item, 3);
}

// Starts on item 5 to show that a visit resumes at the caller's item. Down then leads to item 6 on
// row 10, so the underline must leave row 9 and appear there.
TEST(SwitchPanel, UnderlinesTheItemAndBlanksRowTwentyFiveWhileItHasTheKeyboard) {
  SwitchSet switches = some_switches();
  std::string name = "SMFmerge";
  int item = 5;
  key_snapshots::install();
  bool active = false;
  SwitchPanel(0, kColumn, kRow, switches, name, item, active);
  MoveCursor(25, 1);
  WriteText(std::string(80, 'b'));
  FillAttributes(25, 1, 80, 1, 4, kCyan);
  type_one_by_one({text("?"), kDown, text("!"), kRight});
  EXPECT_EQ(SwitchPanel(1, kColumn, kRow, switches, name, item, active), kPanelLeft);

  the_screen().grid = key_snapshots::when_typed("?").grid;
  // The blanking covers columns 1-79. Column 80 keeps both its letter and its colour, 165, from
  // the fill above.
  EXPECT_EQ(grid_text(25), std::string(79, ' ') + "b");
  for (int c = 1; c <= 79; ++c) EXPECT_EQ(attribute_at(25, c), kWhiteVisible) << c;
  EXPECT_EQ(attribute_at(25, 80), 165);
  for (int c = 72; c <= 78; ++c) {
    // Item 5 stands on row 9: yellow underlined over the blank and the value, plain after it.
    uint8_t expected = c >= 73 && c <= 76 ? 201 : c == 77 ? 193 : kWhiteVisible;
    EXPECT_EQ(attribute_at(9, c), expected) << c;
    EXPECT_EQ(attribute_at(10, c), c >= 73 && c <= 77 ? 193 : kWhiteVisible) << c;
  }
  the_screen().grid = key_snapshots::when_typed("!").grid;
  EXPECT_EQ(attribute_at(9, 73), 193);
  EXPECT_EQ(attribute_at(10, 73), 201);
}

// Compares the whole screen before and after a visit that moves, opens the menu and closes it
// again. Nothing is toggled, so any difference is a highlight, a menu cell or a piece of row 25
// that was not put back.
TEST(SwitchPanel, GivesTheScreenBackExactlyAfterTheVisit) {
  SwitchSet switches = some_switches();
  std::string name = "SMFmerge";
  int item = 0;
  key_snapshots::install();
  bool active = false;
  SwitchPanel(0, kColumn, kRow, switches, name, item, active);
  MoveCursor(25, 1);
  // One byte, three double-byte characters and 73 letters make 80 cells. The pairs are there
  // because restoring them needs the left and right halves as well as the codes, which is why
  // `half` is compared too.
  WriteText("x" + sjis("あいう") + std::string(73, 'b'));
  FillAttributes(25, 1, 80, 1, 4, kCyan);
  const ScreenGrid before = the_screen().grid;
  type_one_by_one({kDown, kDown, kEnter, kEsc, kLeft});
  EXPECT_EQ(SwitchPanel(1, kColumn, kRow, switches, name, item, active), kPanelLeft);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const TextCell& was = before.at(r, c);
      const TextCell& now = the_screen().grid.at(r, c);
      EXPECT_TRUE(now.code == was.code && now.attribute == was.attribute && now.half == was.half)
          << r << "," << c;
    }
  }
}

// Space turns the compiler on, Enter and Esc open and close the menu, and "?" keeps the screen.
// The second Enter, with Down and Enter, then takes run, which must hand over the edited copy just
// as Left does.
TEST(SwitchPanel, AfterTheMenuTheSwitchIsHighlightedAgainAndRunKeepsTheToggles) {
  SwitchSet switches = some_switches();
  std::string name = "SMFmerge";
  int item = 1;
  EXPECT_EQ(visit({kSpace, kEnter, kEsc, text("?"), kEnter, kDown, kEnter}, switches, name, item),
            kPanelRun);
  EXPECT_EQ(switches.compiler, kOn);  // the toggle reached the switches with the run

  // The screen kept with the first key, before Space acted on it, and so before the menu covered
  // any of the panel.
  const ScreenGrid drawn = key_snapshots::taken().front().grid;
  the_screen().grid = key_snapshots::when_typed("?").grid;
  EXPECT_EQ(attribute_at(4, 73), 201);  // the compiler's line underlined again
  EXPECT_EQ(grid_text(4, 72, 78), "[  on ]");
  // The menu is gone: its rows are the panel's again.
  for (int r = 10; r <= 14; ++r) {
    for (int c = 30; c <= 51; ++c) {
      EXPECT_EQ(the_screen().grid.at(r, c).code, drawn.at(r, c).code) << r << "," << c;
      EXPECT_EQ(the_screen().grid.at(r, c).attribute, drawn.at(r, c).attribute) << r << "," << c;
    }
  }
}

// Starts in the field with "abc". Backspace leaves "ab", Down goes on to the first switch, and "!"
// keeps the screen there before Left ends the visit.
TEST(SwitchPanel, TheNameFieldIsAYellowLineInput) {
  SwitchSet switches = some_switches();
  std::string name = "abc";
  int item = 8;
  EXPECT_EQ(visit({text("\b"), kDown, text("!"), kLeft}, switches, name, item), kPanelLeft);
  EXPECT_EQ(name, "ab");
  // Kept as the key arrives, so it shows the field before the deletion: the cursor stands at
  // column 72, right behind the three letters that start at column 69.
  const key_snapshots::Snapshot& in_field = key_snapshots::when_typed("\b");
  the_screen().grid = in_field.grid;
  for (int c = 68; c <= 77; ++c) {
    EXPECT_EQ(attribute_at(13, c), c >= 69 && c <= 76 ? 197 : kWhiteVisible) << c;
  }
  EXPECT_TRUE(in_field.text.cursor_visible);
  EXPECT_EQ(in_field.text.cursor_row, 13);
  EXPECT_EQ(in_field.text.cursor_column, 72);
  // Back on the switches: the name plain yellow, written without the deleted byte.
  the_screen().grid = key_snapshots::when_typed("!").grid;
  for (int c = 69; c <= 76; ++c) EXPECT_EQ(attribute_at(13, c), 193) << c;
  // Two letters, six blanks of padding, then the blank and the bracket that close the field.
  EXPECT_EQ(grid_text(13, 69, 78), "ab       ]");
  EXPECT_FALSE(key_snapshots::when_typed("!").text.cursor_visible);
}

}  // namespace

}  // namespace quon
