#include "libs/mm2/score_reading.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mm2 {
namespace {

// A track written as words: a letter is a record that plays, "|" a bar line, "|:" and ":|N" a
// repeat (N passes), "DS", "S", "TC", "C", "1.", "2.", "Fine" the marks.
std::vector<ScoreItem> items_of(const std::string& text, std::string& letters) {
  std::vector<ScoreItem> items;
  std::istringstream words(text);
  std::string w;
  while (words >> w) {
    if (w == "|") {
      items.push_back({Mark::kBarLine});
    } else if (w == "|:") {
      items.push_back({Mark::kRepeatStart});
    } else if (w.starts_with(":|")) {
      items.push_back({Mark::kRepeatEnd, static_cast<uint8_t>(std::stoi(w.substr(2)))});
    } else if (w == "DS") {
      items.push_back({Mark::kDalSegno});
    } else if (w == "S") {
      items.push_back({Mark::kSegno});
    } else if (w == "TC") {
      items.push_back({Mark::kToCoda});
    } else if (w == "C") {
      items.push_back({Mark::kCoda});
    } else if (w == "1.") {
      items.push_back({Mark::kFirstEnding});
    } else if (w == "2.") {
      items.push_back({Mark::kSecondEnding});
    } else if (w == "Fine") {
      items.push_back({Mark::kFine});
    } else {
      items.push_back({Mark::kNone});
      letters.resize(items.size(), ' ');
      letters[items.size() - 1] = w[0];
    }
  }
  letters.resize(items.size(), ' ');
  return items;
}

struct Played {
  std::string order;  // the letters played, each bar after a blank
  std::string source_bars;
  int64_t endless_end = -1;
  std::string notes;
};

Played play(const std::string& text, int loops = 2) {
  std::string letters;
  std::vector<ScoreItem> items = items_of(text, letters);
  PlayingLimits limits;
  limits.loops = loops;
  PlayingBudget budget;
  ScoreReading reading;
  PassedOver passed;
  read_score(items, limits, budget, reading, passed);
  Played p;
  for (size_t j = 0; j < reading.bars.size(); ++j) {
    const size_t end =
        j + 1 < reading.bars.size() ? reading.bars[j + 1].begin : reading.played.size();
    if (j > 0) p.order += ' ';
    for (size_t k = reading.bars[j].begin; k < end; ++k) p.order += letters[reading.played[k]];
    p.source_bars += static_cast<char>('0' + reading.bars[j].source_bar);
  }
  p.endless_end = reading.endless_end;
  converter::Report report;
  passed.tell("t", report);
  for (const std::string& w : report.warnings) p.notes += w + ";";
  return p;
}

TEST(ScoreReading, RepeatsEndingsAndSignsPlayAsAScoreIsRead) {
  struct Case {
    const char* track;
    const char* order;
    const char* source_bars;
  } cases[] = {
      {"a | b | c", "a b c", "012"},
      // A repeat of two passes, then three; its count is the number of passes.
      {"a | |: b | c :|2 | d", "a b c b c d", "012123"},
      {"|: a :|3 | b", "a a a b", "0001"},
      {"|: a :|1 | b", "a b", "01"},
      // A repeat end placed before its bar line still closes the bar.
      {"|: a b :|2 | c", "ab ab c", "001"},
      // Without a start: back to the start, or to after the last repeat closed.
      {"a | b :|2 | c", "a b a b c", "01012"},
      {"|: a :|2 | b :|2 | c", "a a b b c", "00112"},
      // 1st and 2nd endings, with the repeat end in the 1st ending or without one.
      {"|: a | 1. b :|2 | 2. c", "a b a c", "0102"},
      {"|: a | 1. b | 2. c", "a b a c", "0102"},
      {"|: a | 1. b :|3 | 2. c", "a b a b a c", "010102"},
      // Nested repeats start their count again on every pass of the outer one.
      {"|: a |: b :|2 :|2 c", "ab b ab bc", "0000"},
      // D.S. back to the Segno, once; then To Coda goes on at the Coda and Fine ends.
      {"a | S b | c DS | d", "a b c b c d", "012123"},
      {"a | S b TC | c DS | C d", "a b c b d", "01213"},
      {"a | S b Fine | c DS | d", "a b c b", "0121"},
      // Before the D.S., To Coda and Fine do nothing; a D.S. without a Segno goes to the start.
      {"a TC | b DS | C c", "a b a c", "0102"},
      {"a | b Fine | c DS", "a b c a b", "01201"},
      {"a | b DS | c", "a b a b c", "01012"},
      // After the D.S. no repeat is taken, and the 1st ending is passed over.
      {"|: a | 1. b :|2 | 2. c DS", "a b a c a c", "010202"},
      {"S |: a :|2 | b DS | c", "a a b a b c", "001012"},
  };
  for (const Case& c : cases) {
    Played p = play(c.track);
    EXPECT_EQ(p.order, c.order) << c.track;
    EXPECT_EQ(p.source_bars, c.source_bars) << c.track;
  }
}

TEST(ScoreReading, ARepeatWithoutEndPlaysTheLoopsAskedAndSaysWhereItEnded) {
  Played twice = play("a | |: b | c :|0 | d");
  EXPECT_EQ(twice.order, "a b c b c d");
  EXPECT_EQ(twice.endless_end, 5);  // after the second c
  EXPECT_NE(twice.notes.find("a repeat without end is played 2 times"), std::string::npos);
  Played three = play("|: b :|0 | d", 3);
  EXPECT_EQ(three.order, "b b b d");
  EXPECT_EQ(three.endless_end, 3);
  EXPECT_EQ(play("|: a :|2 d").endless_end, -1);
  // Met on every pass of a repeat around it, it is said once.
  Played nested = play("|: a |: b :|0 :|3");
  EXPECT_EQ(nested.order, "ab b ab b ab b");
  EXPECT_EQ(nested.notes, "t: a repeat without end is played 2 times;");
}

TEST(ScoreReading, RepeatsThatWouldNotEndStopAtTheBudget) {
  // Sixteen nested repeats of 255 passes: far more than any song plays.
  std::string track;
  for (int i = 0; i < 16; ++i) track += "|: ";
  track += "a";
  for (int i = 0; i < 16; ++i) track += " :|255";
  std::string letters;
  std::vector<ScoreItem> items = items_of(track, letters);
  PlayingLimits limits;
  limits.max_played = 10000;
  PlayingBudget budget;
  ScoreReading reading;
  PassedOver passed;
  read_score(items, limits, budget, reading, passed);
  EXPECT_EQ(reading.played.size(), 10000u);
  converter::Report report;
  passed.tell("track 1", report);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("would play on without end"), std::string::npos);
}

TEST(ScoreReading, ATrackStoppedByTheSongsBudgetSaysWhoUsedItUp) {
  // The song's budget is for all its tracks: each is read with what those before it left.
  PlayingLimits limits;
  limits.max_played = 100;
  PlayingBudget budget;
  struct Case {
    const char* track;
    size_t played;
    const char* notes;
  } cases[] = {
      {"|: a :|60", 60, ""},
      {"|: b :|60", 40,
       "t: the song's work budget was used up by the tracks before it and its own repeats; it is "
       "stopped after 40 records;"},
      {"c d", 0, "t: the song's work budget was used up by the tracks before it; it is left out;"},
  };
  for (const Case& c : cases) {
    std::string letters;
    std::vector<ScoreItem> items = items_of(c.track, letters);
    ScoreReading reading;
    PassedOver passed;
    read_score(items, limits, budget, reading, passed);
    EXPECT_EQ(reading.played.size(), c.played) << c.track;
    converter::Report report;
    passed.tell("t", report);
    std::string notes;
    for (const std::string& w : report.warnings) notes += w + ";";
    EXPECT_EQ(notes, c.notes) << c.track;
  }
  // A track without repeats stopped halfway, and a single record.
  PlayingBudget almost{99, 0};
  std::string letters;
  ScoreReading reading;
  PassedOver passed;
  read_score(items_of("e f g", letters), limits, almost, reading, passed);
  converter::Report report;
  passed.tell("t", report);
  EXPECT_EQ(report.warnings, std::vector<std::string>{"t: the song's work budget was used up by "
                                                      "the tracks before it; it is stopped after "
                                                      "1 record"});
}

TEST(ScoreReading, MarksOutOfPlaceAreFollowedAsFarAsTheyGo) {
  struct Case {
    const char* track;
    const char* order;
  } cases[] = {
      {"a :|2 :|2 b", "a a b"},    // the second end repeats what the first left: nothing
      {"a 2. b", "ab"},            // a 2nd ending without a 1st
      {"|: a 1. b", "ab"},         // a 1st ending never closed
      {"a DS DS b", "a a ab"},     // each D.S. once: the second goes back too
      {"S a TC | DS b", "a a b"},  // To Coda without a Coda plays on
      {"|: |: a :|2", "a a"},      // starts never closed
  };
  for (const Case& c : cases) EXPECT_EQ(play(c.track).order, c.order) << c.track;
}

}  // namespace
}  // namespace mm2
