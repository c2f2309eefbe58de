/*
 * Checks both directions of the naming: the base names made for a given count, and the user's
 * names put back for a single work name or inside a message. NamedRun builds a whole run of inputs
 * for this, and the tables of cases pair a work text with what the user should read.
 */
#include "work_names.h"

#include <gtest/gtest.h>

namespace quon {
namespace {

// The names of `count` inputs "song N.mid".
struct NamedRun {
  explicit NamedRun(size_t count) {
    names.set_input_count(count);
    for (size_t i = 0; i < count; ++i) {
      EngineInput input;
      input.base_name = names.base_name(i);
      input.extension = "MID";
      input.shown_name = "song " + std::to_string(i + 1) + ".mid";
      inputs.push_back(input);
    }
    // names keeps a pointer to this object's inputs, so a copied NamedRun would still look at the
    // inputs of the first one.
    names.set_inputs(inputs);
    names.add("SMFmerge.MID", "out/result.mid");
    names.add("SMFmerge.SLG", "the merged text");
  }
  std::vector<EngineInput> inputs;
  WorkNames names;
};

// A work name, or a text that holds some, and what the user reads.
struct Shown {
  const char* work;
  const char* user;
};

TEST(WorkNames, BaseNamesGrowWithTheCount) {
  // The width follows the count and not the index: input 0 is F001 in a run of 1 but F0001 in a
  // run of 1000.
  struct Case {
    size_t count;
    size_t index;
    const char* base;
  } cases[] = {
      {1, 0, "F001"},       {999, 998, "F999"},    {1000, 0, "F0001"},
      {1000, 999, "F1000"}, {10000, 41, "F00042"}, {10000, 9999, "F10000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamedRun(c.count).names.base_name(c.index), c.base) << c.count;
}

TEST(WorkNames, WorkNamesBecomeTheNamesTheUserGave) {
  // 1200 inputs make four digits, so F1201 has the right form but lies past the last input.
  NamedRun run(1200);
  const Shown cases[] = {
      {"F0007.MID", "song 7.mid"},        {"F0007.SLG", "song 7.mid (its .SLG)"},
      {"F1200.MID", "song 1200.mid"},     {"F1201.MID", "F1201.MID"},  // no such input
      {"F007.MID", "F007.MID"},  // another width: not a name of this run
      {"F0000.MID", "F0000.MID"},         {"SMFmerge.MID", "out/result.mid"},
      {"_tmp_0001.002", "_tmp_0001.002"},
  };
  for (const Shown& c : cases) EXPECT_EQ(run.names.user_name(c.work), c.user) << c.work;
  EXPECT_EQ(run.names.given_name("F0007.SLG"), "song 7.mid");
}

TEST(WorkNames, MessagesNameTheUsersFiles) {
  NamedRun run(12);
  const Shown cases[] = {
      {"slgc: F003.MID: warning: x", "slgc: song 3.mid: warning: x"},
      {"/opt/slgc /tmp/QM1/F012.SLG -f", "/opt/slgc /tmp/QM1/song 12.mid (its .SLG) -f"},
      {"'F001.MID' F002.MID", "'song 1.mid' song 2.mid"},
      {"XF001.MID F001.MIDI F001.", "XF001.MID F001.MIDI F001."},  // parts of other names
      {"SMFmerge.SLG: line 3", "the merged text: line 3"},
      {"SMFmerge.SLG2", "SMFmerge.SLG2"},
      {"", ""},
  };
  for (const Shown& c : cases) EXPECT_EQ(run.names.with_user_names(c.work), c.user) << c.work;
}

TEST(WorkNames, TheNamesAMessageIsGivenStayOnItsLine) {
  NamedRun run(3);
  run.inputs[0].shown_name = "clear\x1b[2J.mid";
  run.inputs[1].shown_name = "two\nlines\\.mid";
  run.inputs[2].shown_name = "Sp\xe5r \x83\x40.mid";  // Latin-1, Shift-JIS: bytes as they are
  // A fresh WorkNames, because run.names already knows SMFmerge.MID as out/result.mid and
  // user_name returns the first entry that matches; a second add there would change nothing.
  WorkNames names;
  names.set_input_count(3);
  names.set_inputs(run.inputs);
  names.add("SMFmerge.MID", "out\x7f.mid");
  const Shown cases[] = {
      {"slgc: F001.MID: x", "slgc: clear\\x1b[2J.mid: x"},
      {"F002.SLG F003.MID", "two\\nlines\\\\.mid (its .SLG) Sp\xe5r \x83\x40.mid"},
      {"cannot write SMFmerge.MID", "cannot write out\\x7f.mid"},
  };
  for (const Shown& c : cases) EXPECT_EQ(names.with_user_names(c.work), c.user) << c.work;
}

}  // namespace
}  // namespace quon
