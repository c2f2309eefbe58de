/*
 * Tests the planning of a hand-over, from the listing text and the store to the finished command
 * lines. Two tests call the name and macro functions directly with tables of cases. The others run
 * plan_handover on a DosMachine whose drive C is a scratch directory. Their stores are built by
 * handed_over from an AppState through the block functions, so that the planner's reading is
 * checked against those functions' layouts.
 */
#include "tools/companion/handover_plan.h"

#include <gtest/gtest.h>

#include "base/sjis.h"
#include "core/companion_link.h"
#include "host/host_command.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

// A listing line in the 37-column layout, only the name matters here.
std::string listing_line(std::string_view base, std::string_view extension) {
  // Pads to the columns that marked_dos_name cuts at: eight for the base, one for the dot or a
  // blank, then the extension, and blanks to the full line.
  std::string line(base);
  line.resize(8, ' ');
  line += extension.empty() ? " " : ".";
  line += extension;
  line.resize(kListingLineLength, ' ');
  return line;
}

// A store as the system leaves it after handing over `command` with `marked` in `directory`.
CompanionStore handed_over(int drive, const std::string& directory, const std::string& command,
                           std::vector<int16_t> marked, const std::string& list_text) {
  AppState state;
  state.current_drive = static_cast<int16_t>(drive);
  if (drive >= 1 && drive <= 26) state.drive_paths[drive] = directory;
  CompanionStore store;
  WordBlock words = word_block_of(state, 0, 0);
  store.words.assign(words.begin(), words.end());
  FieldLengths lengths;
  join_text_fields(text_fields_of(state, ""), lengths, store.text);
  store.lengths.assign(lengths.begin(), lengths.end());
  store.command_given = true;
  store.command_line = command;
  store.marked = std::move(marked);
  store.list_text = list_text;
  return store;
}

TEST(MarkedDosName, ComesFromTheListingColumns) {
  std::string list = listing_line("ABC", "MID") + listing_line("README", "") +
                     listing_line("\x83\x62", "SLG") + listing_line("", "");
  struct Case {
    int index;
    const char* name;
  };
  // Entry 4 is a line with a blank name, 5 lies past the four lines, and -32768 is the largest
  // magnitude that a marked index can have.
  const Case cases[] = {{1, "ABC.MID"},  {2, "README"}, {3, "\x83\x62.SLG"},
                        {-1, "ABC.MID"}, {4, ""},       {0, ""},
                        {5, ""},         {-32768, ""}};
  for (const Case& c : cases) EXPECT_EQ(marked_dos_name(list, c.index), c.name) << c.index;
  // Entry 2 starts after the first line and has 11 of the 12 characters it needs.
  EXPECT_EQ(marked_dos_name(std::string(kListingLineLength + 11, 'x'), 2), "");
}

TEST(FillFileMacros, FillsWhereTheShellWouldExpand) {
  FileMacroValues values{"'a b.mid'", "'a b'", "mid"};
  struct Case {
    const char* command;
    const char* filled;
    bool found;
  };
  // In the fourth case the quoted $c stays and the one after the closing quote is filled; the
  // shell joins both parts into one word. In the sixth the ' inside double quotes opens nothing,
  // so $e is still filled.
  const Case cases[] = {
      {"vi $c", "vi 'a b.mid'", true},
      {"conv $x.$e -o $x.out", "conv 'a b'.mid -o 'a b'.out", true},
      {"echo \"in $c quotes\"", "echo \"in \"'a b.mid'\" quotes\"", true},
      {"echo '/dir$cx/'$c", "echo '/dir$cx/''a b.mid'", true},
      {"echo \\$c $d $$", "echo \\$c $d $$", false},
      {"echo \"it's\" $e", "echo \"it's\" mid", true},
      {"ls $", "ls $", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the check passes only if the function sets
    // it.
    bool found = !c.found;
    EXPECT_EQ(fill_file_macros(c.command, values, found), c.filled) << c.command;
    EXPECT_EQ(found, c.found) << c.command;
  }
}

class HandoverPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_EQ(start_dos_machine(machine_, ("C=" + scratch_.path()).c_str(), scratch_.path(), error),
              0)
        << error;
  }
  ScratchDirectory scratch_;
  DosMachine machine_;
};

TEST_F(HandoverPlanTest, OncePerMarkedFileInMarkingOrderWithItsHostName) {
  scratch_.directory("songs");
  // Names with a semicolon, a blank and a quote, which would split or break a command if they went
  // in unquoted.
  const std::vector<std::string> names = {"a;touch PWNED.mid", "it's.mid", "plain.mid"};
  for (const std::string& name : names) scratch_.file("songs/" + name);
  std::vector<DosEntry> entries;
  ASSERT_EQ(list_dos_directory(machine_, "C:\\SONGS\\", entries), 0);
  std::string list;
  std::vector<int16_t> marked;
  for (const DosEntry& entry : entries) {
    if (entry.attributes & kDirectory) continue;
    size_t dot = entry.dos_name.find('.');
    list += listing_line(entry.dos_name.substr(0, dot),
                         dot == std::string::npos ? "" : entry.dos_name.substr(dot + 1));
    // The size after adding the line gives its 1-based number. Inserting in front makes the
    // marking order 3, 2, 1, so a plan made in listing order would fail.
    marked.insert(marked.begin(), static_cast<int16_t>(list.size() / kListingLineLength));
  }
  ASSERT_EQ(marked.size(), 3u);

  CompanionStore store = handed_over(3, "C:\\SONGS\\", "conv $c -o $x.out", marked, list);
  HandoverPlan plan = plan_handover(machine_, store);
  EXPECT_EQ(plan.host_directory, scratch_ / "songs");
  ASSERT_EQ(plan.command_lines.size(), 3u);
  for (size_t i = 0; i < marked.size(); ++i) {
    std::string host_name;
    for (const DosEntry& entry : entries) {
      if (entry.dos_name == marked_dos_name(list, marked[i])) host_name = entry.host_name;
    }
    FileMacroValues values;
    host_file_macros(host_name, values.full, values.name, values.extension);
    EXPECT_EQ(plan.command_lines[i], "conv " + values.full + " -o " + values.name + ".out");
  }
}

TEST_F(HandoverPlanTest, OnceWhenNothingIsLeftToFill) {
  scratch_.directory("songs");
  std::string list = listing_line("ABC", "MID");
  struct Case {
    const char* command;
    std::vector<int16_t> marked;
    size_t runs;
  };
  const Case cases[] = {
      {"filer /x", {1}, 1},  // marked, but no file macro in it
      {"vi $c", {}, 1},      // a macro but no marked file
      {"", {1}, 0},          // nothing to run
      {"   ", {1}, 0},
  };
  for (const Case& c : cases) {
    HandoverPlan plan =
        plan_handover(machine_, handed_over(3, "C:\\SONGS\\", c.command, c.marked, list));
    ASSERT_EQ(plan.command_lines.size(), c.runs) << c.command;
    if (c.runs == 1) {
      EXPECT_EQ(plan.command_lines[0], c.command);
    }
  }
}

TEST_F(HandoverPlanTest, DirectoryOnlyWhenTheSavedOneNamesAPlace) {
  scratch_.directory("songs");
  struct Case {
    int drive;
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {3, "C:\\SONGS\\", scratch_ / "songs"},
      {3, "C:\\", scratch_.path()},
      {3, "C:\\GONE\\", ""},
      {0, "C:\\SONGS\\", ""},  // nothing was saved for drive 0
      {5, "E:\\", ""},         // no mount
  };
  for (const Case& c : cases) {
    HandoverPlan plan = plan_handover(machine_, handed_over(c.drive, c.path, "true", {}, ""));
    // A trailing slash makes no difference here; the size check keeps "/" itself.
    std::string got = plan.host_directory;
    while (got.size() > 1 && got.back() == '/') got.pop_back();
    EXPECT_EQ(got, c.expected) << c.path;
  }
}

TEST_F(HandoverPlanTest, AFileNotOnDiskKeepsItsDosName) {
  scratch_.directory("songs");
  std::string list = listing_line("GONE", "MID") + listing_line("\x83\x62", "MID");
  HandoverPlan plan =
      plan_handover(machine_, handed_over(3, "C:\\SONGS\\", "rm -f $c", {1, 2, 9}, list));
  ASSERT_EQ(plan.command_lines.size(), 2u);  // entry 9 is not in the listing
  EXPECT_EQ(plan.command_lines[0], "rm -f GONE.MID");
  // The Shift JIS bytes 83 62 come out as U+30C3 in UTF-8, quoted as one word.
  EXPECT_EQ(plan.command_lines[1], "rm -f " + shell_quote("\u30c3.MID"));
}

}  // namespace

}  // namespace quon
