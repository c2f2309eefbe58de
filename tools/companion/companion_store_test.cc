/*
 * Tests the store through its service calls, with requests built byte by byte in the layouts the
 * store reads. Each test starts from a fresh store and reuses one answer string, so a call that
 * failed to clear it would show up in a later comparison. Together they cover a save and its
 * return, the limit on returned text, the reset between runs and requests too short for their
 * count.
 */
#include "tools/companion/companion_store.h"

#include <gtest/gtest.h>

#include "base/companion_wire.h"
#include "host/companion_transport.h"

namespace quon {

namespace {

std::string counted(std::initializer_list<uint16_t> words) {
  std::string payload;
  put_word(payload, static_cast<uint16_t>(words.size()));
  for (uint16_t w : words) put_word(payload, w);
  return payload;
}

std::string give_texts_request(uint16_t count, uint32_t room) {
  std::string request;
  put_word(request, count);
  put_length(request, room);
  return request;
}

TEST(CompanionStore, BeforeAnySaveGivesZerosAndNoText) {
  CompanionStore store;
  std::string answer;
  // The length 2 is given because the literal holds a zero byte; 0x0D asks for 13 words, hence 26
  // bytes of zeros.
  answer_service(store, kServiceGiveWords, std::string("\x0D\0", 2), answer);
  EXPECT_EQ(answer, std::string(26, '\0'));
  // 37 lengths of two bytes make 74, and no text follows since none was saved.
  answer_service(store, kServiceGiveTexts, give_texts_request(37, 3000), answer);
  EXPECT_EQ(answer, std::string(74, '\0'));
}

TEST(CompanionStore, GivesBackWhatWasSaved) {
  CompanionStore store;
  std::string answer;
  std::string words = counted({1, 2, 0, 1, 2, 1, 0, 2, 3, 4, 10, 5, 77});
  answer_service(store, kServiceSaveWords, words, answer);
  EXPECT_EQ(answer, "");
  std::string texts = counted({3, 0, 4}) + "abc" + "\x83\x62zz";
  answer_service(store, kServiceSaveTexts, texts, answer);

  answer_service(store, kServiceGiveWords, std::string("\x0D\0", 2), answer);
  // The reply has the save's layout without its leading count, so dropping two bytes gives the
  // expected answer.
  EXPECT_EQ(answer, words.substr(2));
  answer_service(store, kServiceGiveTexts, give_texts_request(3, 3000), answer);
  EXPECT_EQ(answer, texts.substr(2));
  EXPECT_EQ(saved_field(store, 0), "abc");
  EXPECT_EQ(saved_field(store, 2), "\x83\x62zz");
  EXPECT_EQ(saved_word(store, 12), 77);
}

TEST(CompanionStore, KeepsAllTheTextButGivesAtMostTheRoom) {
  CompanionStore store;
  std::string answer;
  std::string text(3500, 't');
  answer_service(store, kServiceSaveTexts, counted({3500}) + text, answer);
  EXPECT_EQ(store.text.size(), 3500u);
  answer_service(store, kServiceGiveTexts, give_texts_request(1, 3000), answer);
  EXPECT_EQ(word_at(answer, 0), 3500);
  EXPECT_EQ(answer.size(), 2u + 3000u);
}

TEST(CompanionStore, TakesTheHandOverOfARun) {
  CompanionStore store;
  std::string answer;
  // Ten bytes: five of command, the ending zero and four that must be dropped.
  answer_service(store, kServiceCommand, std::string("vi $c\0junk", 10), answer);
  answer_service(store, kServiceMarkedFiles, counted({3, 0xFFFF}) + "LISTING", answer);
  EXPECT_TRUE(store.command_given);
  EXPECT_EQ(store.command_line, "vi $c");
  EXPECT_EQ(store.marked, (std::vector<int16_t>{3, -1}));
  EXPECT_EQ(store.list_text, "LISTING");

  answer_service(store, kServiceSaveWords, counted({9}), answer);
  start_new_run(store);
  EXPECT_FALSE(store.command_given);
  EXPECT_TRUE(store.marked.empty());
  EXPECT_EQ(saved_word(store, 0), 9);  // the blocks outlive the run
}

TEST(CompanionStore, ShortOrStrangeRequestsLoseNothingElse) {
  CompanionStore store;
  store.home_text = "C:\\Q\\";
  std::string answer;
  // These two words make it visible whether the short save replaces the block or leaves it alone.
  answer_service(store, kServiceSaveWords, counted({5, 6}), answer);
  struct Case {
    uint8_t function;
    std::string request;
  };
  const Case cases[] = {
      {kServiceSaveWords, std::string("\xFF\x7F\x01", 3)},  // claims 32767 words, holds none
      {kServiceMarkedFiles, ""},
      {kServiceGiveTexts, ""},
      {0x00, "x"},
      {0x99, "x"},
  };
  // One store serves all the cases, so damage done by an earlier request would carry into the
  // later ones and the final checks.
  for (const Case& c : cases) {
    answer_service(store, c.function, c.request, answer);
    if (c.function != kServiceSaveWords) {
      EXPECT_EQ(answer, "") << int(c.function);
    }
  }
  EXPECT_TRUE(store.words.empty());  // the short save replaced them with what it held: nothing
  answer_service(store, kServiceHome, "", answer);
  EXPECT_EQ(answer, "C:\\Q\\");
}

}  // namespace

}  // namespace quon
