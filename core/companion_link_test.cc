/*
 * Checks the link to the companion at three levels. The block tests turn a filled state into words
 * and texts and back without any socket, the locate test feeds made-up handlers to the vector
 * search, and the fixture tests run whole operations against a fake handler in a scratch
 * directory. That handler answers from a script and records its requests, so a test can compare
 * the exact bytes sent. Round trips are judged by packing the returned state again and comparing
 * the blocks.
 */
#include "core/companion_link.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <string>

#include "tests/support/fake_handler.h"
#include "tests/support/scratch_directory.h"
#include "ui/screen.h"

namespace quon {

namespace {

// Raising letters byte by byte would turn 0x62 into 0x42 and so change the character; the home
// directory test relies on this.
const std::string kKatakanaTsu = "\x83\x62";  // its second byte is the letter b
const std::string kHyou = "\x95\x5c";         // its second byte is a backslash

// A state in which every field that travels holds a value of its own.
AppState filled_state() {
  AppState state;
  const int switches[] = {1, 2, 0, 1, 2, 1, 0, 2};
  for (int i = 0; i < kSwitchCount; ++i) {
    switch_at(state.switches, i) = static_cast<SwitchState>(switches[i]);
  }
  state.current_drive = 4;
  state.drive_count = 6;
  state.mask_index = 8;
  state.temp_dir = "D:\\TMP\\";
  state.filer_command = "filer $p";
  state.editor_command = "vi $c";
  state.return_command = "ret $x";
  state.tool_commands = {"slgc $c", "rcpconv $c", "sngconv $c", "mm2conv $c"};
  for (int i = 0; i < 10; ++i) state.command_words[i] = "WORD" + std::to_string(i);
  state.drive_paths[4] = "D:\\" + kHyou + "\\";
  // A path for a drive that is not the current one: it must stay behind, as only the current
  // drive's path travels.
  state.drive_paths[3] = "C:\\OTHER\\";
  state.file_mask = "*.MID";
  for (int i = 1; i <= 10; ++i) state.mask_slots[i] = "slot" + std::to_string(i);
  for (int i = 6; i <= 10; ++i) state.trimmed_masks[i] = "*.m" + std::to_string(i);
  state.merged_name = "MERGED" + kKatakanaTsu;
  return state;
}

TEST(CompanionBlocks, WordBlockTravelsInItsOrderAndComesBack) {
  AppState state = filled_state();
  WordBlock words = word_block_of(state, 5, 321);
  // Eight switches, then drive 4, drive count 6, mask index 8, cursor row 5 and cursor index 321.
  WordBlock expected = {1, 2, 0, 1, 2, 1, 0, 2, 4, 6, 8, 5, 321};
  EXPECT_EQ(words, expected);

  AppState back;
  int row = 0, index = 0;
  take_word_block(back, words, row, index);
  // Packing the returned state again compares all the words at once, the row and index included.
  EXPECT_EQ(word_block_of(back, row, index), expected);
}

TEST(CompanionBlocks, EachTextFieldHasItsPlace) {
  AppState state = filled_state();
  TextFields fields = text_fields_of(state, "ABC     .MID");
  // The keys count fields from 1, hence the field - 1 below. Of each run only the two ends are
  // listed: 9 and 18 for the command words, 21 and 30 for the slots, 31 and 35 for the trimmed
  // masks.
  std::map<int, std::string> expected = {
      {1, "D:\\TMP\\"},
      {2, "filer $p"},
      {3, "vi $c"},
      {4, "ret $x"},
      {5, "slgc $c"},
      {6, "rcpconv $c"},
      {7, "sngconv $c"},
      {8, "mm2conv $c"},
      {9, "WORD0"},
      {18, "WORD9"},
      {19, "D:\\" + kHyou + "\\"},
      {20, "*.MID"},
      {21, "slot1"},
      {30, "slot10"},
      {31, "*.m6"},
      {35, "*.m10"},
      {36, "ABC     .MID"},
      {37, "MERGED" + kKatakanaTsu},
  };
  for (const auto& [field, text] : expected) EXPECT_EQ(fields[field - 1], text) << field;

  AppState back;
  // Must match the drive the texts were saved under and be set first: with 0 here the drive path
  // would be dropped and the comparison below would fail.
  back.current_drive = 4;
  std::string entry;
  take_text_fields(back, fields, entry);
  EXPECT_EQ(text_fields_of(back, entry), fields);
  EXPECT_TRUE(back.drive_paths[3].empty());
}

TEST(CompanionBlocks, JoinedFieldsCutBackWhole) {
  TextFields fields = text_fields_of(filled_state(), "X.Y");
  FieldLengths lengths;
  std::string text;
  join_text_fields(fields, lengths, text);
  // temp_dir is the first field and 7 bytes long, so it opens the joined text.
  EXPECT_EQ(text.substr(0, 7), "D:\\TMP\\");
  EXPECT_EQ(cut_text_fields(lengths, restore_buffer(text)), fields);
}

TEST(CompanionBlocks, DriveOutsideTheAlphabetIsNotTaken) {
  // 0 and 27 lie just outside 1..26, and 0xFFFF reads as -1.
  for (uint16_t drive : {uint16_t{0}, uint16_t{27}, uint16_t{0xFFFF}}) {
    AppState state;
    state.current_drive = 2;
    WordBlock words{};
    words[8] = drive;
    int row, index;
    take_word_block(state, words, row, index);
    EXPECT_EQ(state.current_drive, 2) << drive;

    AppState fresh;  // current_drive 0 as on a fresh start
    TextFields fields;
    // Place 18 is the drive path. With no drive to file it under, it must not turn up in any
    // element of drive_paths.
    fields[18] = "Q:\\NOWHERE\\";
    std::string entry;
    take_text_fields(fresh, fields, entry);
    for (const std::string& path : fresh.drive_paths) EXPECT_TRUE(path.empty());
  }
}

TEST(CompanionBlocks, EmptyTextBlockLeavesAFreshStart) {
  AppState state;
  FieldLengths lengths{};
  std::string entry = "OLD";
  // All lengths are zero, so every field is cut empty. The old entry name is overwritten by that,
  // while merged_name keeps its default because an empty field does not replace it.
  take_text_fields(state, cut_text_fields(lengths, restore_buffer("")), entry);
  EXPECT_TRUE(state.file_mask.empty());
  EXPECT_EQ(state.merged_name, "SMFmerge");
  EXPECT_TRUE(entry.empty());
}

TEST(CompanionBlocks, RestoreCutsTheTextAtItsRoom) {
  FieldLengths lengths{};
  lengths[0] = 2990;
  // Bytes 2990 to 3009 of the text: the room of 3000 leaves the first 10 of them.
  lengths[1] = 20;  // crosses the end of the room
  lengths[2] = 5;   // wholly beyond it
  std::string text = std::string(2990, 'a') + std::string(20, 'b') + "ccccc";
  std::string buffer = restore_buffer(text);
  EXPECT_EQ(buffer.size(), 3000u);
  TextFields fields = cut_text_fields(lengths, buffer);
  EXPECT_EQ(fields[0], std::string(2990, 'a'));
  EXPECT_EQ(fields[1], std::string(10, 'b'));
  EXPECT_EQ(fields[2], "");
}

TEST(CompanionLocate, SignatureRules) {
  struct Case {
    const char* what;
    std::map<int, std::string> tags;
    int expected;
  };
  // A tag is judged in two steps. "quoX001" shares only three characters with the product and is
  // passed over, while "quonX01" shares four, counts as another version and ends the search with
  // -1. As the search runs downwards, a right tag at 100 wins before a wrong one at 50 is seen.
  const Case cases[] = {
      {"nothing published", {}, 0},
      {"the higher of two wins", {{200, "quon001"}, {100, "quon001"}}, 200},
      {"another version above a right one", {{200, "quon002"}, {100, "quon001"}}, -1},
      {"another version below a right one", {{100, "quon001"}, {50, "quon002"}}, 100},
      {"three characters match", {{200, "quoX001"}, {100, "quon001"}}, 100},
      {"four characters match", {{200, "quonX01"}, {100, "quon001"}}, -1},
      {"only three, nothing else", {{255, "quo_001"}}, 0},
      {"letter case counts", {{150, "QUON001"}}, 0},
      {"last character differs", {{1, "quon00X"}}, -1},
      {"vector 1 is searched", {{1, "quon001"}}, 1},
  };
  for (const Case& c : cases) {
    int examined_zero = 0;
    int found = find_companion_vector("quon001", [&](int v, HandlerHead& head) {
      // 0 is the result for "none found", so vector 0 must never be offered as a candidate.
      if (v == 0) ++examined_zero;
      auto it = c.tags.find(v);
      if (it == c.tags.end()) return false;
      head = handler_head(it->second);
      return true;
    });
    EXPECT_EQ(found, c.expected) << c.what;
    EXPECT_EQ(examined_zero, 0);
  }
}

// A fake companion on vector 96 of a private table.
class CompanionLinkTest : public ::testing::Test {
 protected:
  // Remembers whether the variable was set at all, not just its text, so that TearDown can tell an
  // absent variable from an empty one.
  void SetUp() override {
    const char* old = getenv(kVectorsVariable);
    had_vectors_ = old != nullptr;
    if (had_vectors_) old_vectors_ = old;
    // Only names the socket. Nobody serves it until a test calls start, which is what the test
    // without a companion uses.
    setenv(kVectorsVariable, ("96=" + scratch_ / "96").c_str(), 1);
  }
  void TearDown() override {
    if (had_vectors_) {
      setenv(kVectorsVariable, old_vectors_.c_str(), 1);
    } else {
      unsetenv(kVectorsVariable);
    }
  }
  FakeHandler::Script script() { return {}; }
  // The script is passed by value, so it must be complete before this call. The test owns the
  // handler and has to keep the pointer for as long as it wants answers or the recorded requests.
  std::unique_ptr<FakeHandler> start(FakeHandler::Script script) {
    auto handler = std::make_unique<FakeHandler>(scratch_ / "96", scratch_ / "log", script);
    EXPECT_TRUE(handler->running());
    return handler;
  }

  ScratchDirectory scratch_;
  bool had_vectors_ = false;
  std::string old_vectors_;
};

TEST_F(CompanionLinkTest, QueryHomePrefixesTheDirectory) {
  FakeHandler::Script s;
  s.home = "C:\\QUON" + kKatakanaTsu + "\\";
  auto handler = start(s);
  AppState state;
  ASSERT_TRUE(query_home(state).ok());
  EXPECT_EQ(state.config_path, "C:\\QUON" + kKatakanaTsu + "\\quon.cfg");
  // Only "quon.com" is raised here: the 0x62 before the backslash is a second byte and stays,
  // though on its own it would be the letter b.
  EXPECT_EQ(state.command_words[0], "C:\\QUON" + kKatakanaTsu + "\\QUON.COM");
}

TEST_F(CompanionLinkTest, NoCompanionEndsWithTheNotFoundMessage) {
  AppState state;  // the table names a socket that nobody serves
  const std::string kNotFound = "quon.exe : faild to get interrupt address.  weep...  (^^*";
  EXPECT_EQ(query_home(state).message(), kNotFound);
  // Now the variable itself is missing, which must end in the same message as a socket without a
  // server. TearDown puts the old value back.
  unsetenv(kVectorsVariable);
  EXPECT_EQ(query_home(state).message(), kNotFound);
  // The failed search returns before the directory is added, so the default path is untouched
  // after both calls.
  EXPECT_EQ(state.config_path, "quon.cfg");
}

TEST_F(CompanionLinkTest, HandOverSavesTheBlocksAndPassesTheCommand) {
  auto handler = start(script());
  AppState state = filled_state();
  state.selection.count = 2;
  state.selection.entries[1] = 3;
  state.selection.entries[2] = -1;
  state.list_text = std::string(3 * kListingLineLength, ' ');
  // Index 17 comes before row 4 here, while word_block_of below takes the row first.
  EXPECT_TRUE(hand_over(state, "vi $c", "ABC     .MID", 17, 4).ok());

  std::vector<RecordedRequest> requests = handler->requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].function, kServiceSaveWords);
  EXPECT_EQ(requests[1].function, kServiceSaveTexts);
  EXPECT_EQ(requests[2].function, kServiceCommand);
  EXPECT_EQ(requests[3].function, kServiceMarkedFiles);

  // The expected payload is the count followed by the words, built with the same packing function
  // that the block tests check on its own.
  std::string words;
  put_word(words, kWordBlockLength);
  for (uint16_t w : word_block_of(state, 4, 17)) put_word(words, w);
  EXPECT_EQ(requests[0].payload, words);

  FieldLengths lengths;
  std::string text;
  join_text_fields(text_fields_of(state, "ABC     .MID"), lengths, text);
  std::string texts;
  put_word(texts, kTextFieldCount);
  for (uint16_t length : lengths) put_word(texts, length);
  EXPECT_EQ(requests[1].payload, texts + text);

  // The length 6 is needed: without it the string would end before the closing zero that must be
  // sent.
  EXPECT_EQ(requests[2].payload, std::string("vi $c\0", 6));

  std::string marked;
  put_word(marked, 2);
  put_word(marked, 3);
  // The second entry, -1, as an unsigned word.
  put_word(marked, 0xFFFF);
  EXPECT_EQ(requests[3].payload, marked + state.list_text);
}

TEST_F(CompanionLinkTest, EmptyCommandLineIsTheSingleByteZeroAndNoMarksNoCall) {
  auto handler = start(script());
  AppState state = filled_state();
  state.selection.count = 0;
  EXPECT_TRUE(hand_over(state, "", "", 0, 0).ok());
  std::vector<RecordedRequest> requests = handler->requests();
  // With a count of 0 the marked files are not sent at all, not even as an empty list, so the
  // command is the last request.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].function, kServiceCommand);
  EXPECT_EQ(requests[2].payload, std::string(1, '\0'));
}

TEST_F(CompanionLinkTest, TwoHundredMarkedFilesAllGo) {
  auto handler = start(script());
  AppState state = filled_state();
  state.selection.count = 200;
  // Runs down from 200 to 1, so that entries sent in another order or shifted by one would show.
  for (int i = 1; i <= 200; ++i) state.selection.entries[i] = 201 - i;
  state.list_text = std::string(200 * kListingLineLength, 'n');
  EXPECT_TRUE(hand_over(state, "x $c", "", 0, 0).ok());
  std::vector<RecordedRequest> requests = handler->requests();
  ASSERT_EQ(requests.size(), 4u);
  const std::string& payload = requests[3].payload;
  ASSERT_EQ(word_at(payload, 0), 200);
  for (int i = 1; i <= 200; ++i) EXPECT_EQ(word_at(payload, 2 * i), 201 - i);
  // The listing starts after one count word and 200 entries: 2 + 2 * 200 = 402.
  EXPECT_EQ(payload.substr(402), state.list_text);
}

TEST_F(CompanionLinkTest, RestoreTakesBackTheBlocksWithTheDisplayOff) {
  AppState saved = filled_state();
  FakeHandler::Script s;
  // The answers carry the bare words and lengths, without the count that the saving requests put
  // in front.
  for (uint16_t w : word_block_of(saved, 3, 42)) put_word(s.words_answer, w);
  FieldLengths lengths;
  std::string text;
  join_text_fields(text_fields_of(saved, "NAME    .EXT"), lengths, text);
  for (uint16_t length : lengths) put_word(s.texts_answer, length);
  s.texts_answer += text;
  auto handler = start(s);

  AppState state;
  std::string entry;
  int index = 0, row = 0;
  // Switched on first, so that finding it off afterwards proves restore did it.
  the_screen().text.display_on = true;
  ASSERT_TRUE(restore(state, entry, index, row).ok());
  EXPECT_FALSE(the_screen().text.display_on);
  EXPECT_EQ(word_block_of(state, row, index), word_block_of(saved, 3, 42));
  EXPECT_EQ(text_fields_of(state, entry), text_fields_of(saved, "NAME    .EXT"));

  std::vector<RecordedRequest> requests = handler->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].function, kServiceGiveWords);
  EXPECT_EQ(word_at(requests[0].payload, 0), kWordBlockLength);
  EXPECT_EQ(requests[1].function, kServiceGiveTexts);
  EXPECT_EQ(word_at(requests[1].payload, 0), kTextFieldCount);
  // The room asked for follows the field count, hence offset 2.
  EXPECT_EQ(length_at(requests[1].payload, 2), 3000u);
  // Put back on because the screen outlives the test and restore leaves it off.
  the_screen().text.display_on = true;
}

TEST_F(CompanionLinkTest, RestoreBeforeAnythingWasSaved) {
  FakeHandler::Script s;
  // Zeros throughout, as from a companion that has saved nothing. Drive 0 names no drive, so
  // current_drive keeps its initial 0 and no path is stored.
  s.words_answer = std::string(2 * kWordBlockLength, '\0');
  s.texts_answer = std::string(2 * kTextFieldCount, '\0');
  auto handler = start(s);
  AppState state;
  // The name and the cursor start with leftovers, to show that restore overwrites them rather than
  // leaving them alone.
  std::string entry = "STALE";
  int index = 9, row = 9;
  ASSERT_TRUE(restore(state, entry, index, row).ok());
  EXPECT_TRUE(state.file_mask.empty());
  EXPECT_EQ(state.merged_name, "SMFmerge");
  EXPECT_EQ(state.current_drive, 0);
  for (const std::string& path : state.drive_paths) EXPECT_TRUE(path.empty());
  EXPECT_TRUE(entry.empty());
  EXPECT_EQ(index, 0);
  the_screen().text.display_on = true;
}

TEST_F(CompanionLinkTest, RestoreTakesAtMostItsRoomWhateverIsSent) {
  FakeHandler::Script s;
  put_word(s.words_answer, 0);
  FieldLengths lengths{};
  // Places count from 0. The mask takes bytes 0 to 1999 and the slot claims 2000 to 3499, of which
  // the room of 3000 leaves 1000. The merged name would start at 3500, so it is cut empty and the
  // default stays.
  lengths[19] = 2000;  // file_mask
  lengths[20] = 1500;  // slot 1, crosses the room's end
  lengths[36] = 10;    // merged_name, beyond it
  for (uint16_t length : lengths) put_word(s.texts_answer, length);
  s.texts_answer += std::string(2000, 'm') + std::string(1500, 's') + "NEWNAME123";
  auto handler = start(s);
  AppState state;
  std::string entry;
  int index, row;
  ASSERT_TRUE(restore(state, entry, index, row).ok());
  EXPECT_EQ(state.file_mask, std::string(2000, 'm'));
  EXPECT_EQ(state.mask_slots[1], std::string(1000, 's'));
  EXPECT_EQ(state.merged_name, "SMFmerge");
  the_screen().text.display_on = true;
}

}  // namespace

}  // namespace quon
