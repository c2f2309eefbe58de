/*
 * Compiles the same text with the one reader of slg_to_smf and with slg_to_smf_side_by_side, and
 * requires the same report and, where it succeeds, the same SMF bytes. A table of texts, some with
 * faults whose error is pinned, runs through four feeds and four sets of limits, so that blocks
 * are compiled where they are cut, as they are read and in the pool. A second test takes its texts
 * from random SMFs turned into SLG.
 */
#include "libs/slg/blocks_side_by_side.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "libs/slg/tests/random_smf.h"
#include "libs/slg/tests/trickle_source.h"

namespace slg {
namespace {

using slg_testing::TrickleSource;

// A source whose reads fail after its first `good` bytes.
class BrokenSource : public ByteSource {
 public:
  BrokenSource(std::string_view text, size_t good) : text_(text.substr(0, good)) {}
  // Good bytes come out even from the read that fails. With 10 good bytes and reads of 8, the
  // first gives 8; the second gives 2 and sets failed_; the next gives 0 and failed_ stays set.
  // BlockCutter asks failed() only after a read of 0 bytes.
  size_t read(void* destination, size_t n) override {
    const size_t part = std::min(n, text_.size() - position_);
    memcpy(destination, text_.data() + position_, part);
    position_ += part;
    failed_ = part < n;
    return part;
  }
  bool failed() const override { return failed_; }

 private:
  std::string_view text_;
  size_t position_ = 0;
  bool failed_ = false;
};

// An output that takes nothing.
class FullSink : public ByteSink {
 public:
  bool write(const void*, size_t) override { return false; }
  bool overwrite(uint64_t, const void*, size_t) override { return false; }
};

struct Outcome {
  bool ok = false;
  std::string smf;
  Report report;
};

// Failure messages print these as numbers: 2 is kBroken, 3 is kFullOutput.
enum class Feed { kWhole, kTrickle, kBroken, kFullOutput };

// `side_by_side` false: the one reader of slg_to_smf without threads.
Outcome compile(const std::string& text, Feed feed, bool side_by_side,
                const BlockLimits& limits = {}) {
  MemorySource whole(text);
  TrickleSource trickle(text, 7);
  // A text of 1000 bytes fails after 600. When this falls in a block that is held, the cutter's
  // failed() goes along as read_failed, so the block's reader meets the read fault in a worker
  // too.
  BrokenSource broken(text, text.size() * 3 / 5);
  ByteSource& in = feed == Feed::kTrickle  ? static_cast<ByteSource&>(trickle)
                   : feed == Feed::kBroken ? static_cast<ByteSource&>(broken)
                                           : static_cast<ByteSource&>(whole);
  StringSink sink;
  FullSink full;
  ByteSink& out = feed == Feed::kFullOutput ? static_cast<ByteSink&>(full) : sink;
  Outcome outcome;
  // 3 threads give a pool of four, and a block is added only while at most three wait, so four are
  // in flight at most.
  outcome.ok = side_by_side ? slg_to_smf_side_by_side(in, out, &outcome.report,
                                                      TextEncoding::kShiftJis, 3, limits)
                            : slg_to_smf(in, out, &outcome.report);
  outcome.smf = sink.data();
  return outcome;
}

// `lines` must be empty or end with its line break, or @END would join its last line.
std::string block(int number, const std::string& lines) {
  return "@MTrk " + std::to_string(number) + "\r\n" + lines + "@END\r\n";
}

// Lines of a block from its measure `first` on, two notes and a controller a measure; positions
// past the meters of the conductor below.
std::string measures(int first, int count, int channel) {
  // Three lines a measure; for channel 3 they take 30, 19 and 29 bytes while the measure has one
  // digit, so eight measures are 624 bytes.
  std::string lines;
  const std::string ch = (channel < 10 ? "0" : "") + std::to_string(channel) + ":";
  for (int m = first; m < first + count; ++m) {
    const std::string at = std::to_string(m) + "|";
    lines += at + "1|000 " + ch + "NOTE C4 100 1|000\r\n";
    lines += at + "2|120 " + ch + "CC 7 " + std::to_string(m % 128) + "\r\n";
    lines += at + "3|000 " + ch + "NOTE E4 90 0|240\r\n";
  }
  return lines;
}

const std::string kHeader =
    "%MIDIFILE ARRANGE FORM\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n";
const std::string kConductor = block(1,
                                     "1|1|000 @BEAT 3/4\r\n1|1|000 @TEMPO 100\r\n"
                                     "4|1|000 @BEAT 6/8\r\n9|2|000 @BEAT 5/8\r\n"
                                     "12|1|000 @TEMPO 140\r\n");

// A text of a conductor and `blocks` blocks after it, block n (from 2) changed by `change`.
template <typename Change>
std::string text_of(int blocks, Change change) {
  std::string text = kHeader + kConductor;
  for (int n = 2; n <= blocks + 1; ++n) {
    // Each block is a measure longer than the one before it, from 8 in block 2.
    std::string lines = measures(1, 6 + n, n % 16 + 1);
    text += change(n, lines);
  }
  return text;
}

std::string plain(int n, const std::string& lines) {
  return block(n, lines);
}

TEST(BlocksSideBySide, GiveTheBytesAndTheFirstFaultOfOneReader) {
  const std::string lines = measures(1, 8, 3);
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // the one reader's, checked too; empty: it compiles
  } cases[] = {
      {"a conductor with meter changes and ten blocks", text_of(10, plain), ""},
      {"blocks with their lines out of time order",
       text_of(10,
               [](int n, const std::string& l) {
                 // Measure 9 comes before measure 1 here, so the finished chunk has to be put in
                 // order; ChunkSink notes this, and Assembly::take flushes the output before it
                 // uses such a result.
                 return block(n, n == 4 || n == 9 ? "9|1|000 02:CC 1 1\r\n" + l : l);
               }),
       ""},
      {"a note sounding past the block's last line, and an end of track before it",
       text_of(6,
               [](int n, const std::string& l) {
                 return block(
                     n, l + (n == 3 ? "2|1|000 @EOT\r\n4|1|000 05:NOTE G4 1 40|000\r\n" : ""));
               }),
       ""},
      {"a conductor out of time order, read again",
       kHeader + block(1, "1|1|000 @BEAT 3/4\r\n2|2|000 @TEXT \"x\"\r\n2|1|000 @BEAT 6/8\r\n") +
           block(2, lines) + block(3, lines),
       ""},
      {"comments, titles and blank lines between the blocks",
       text_of(5,
               [](int n, const std::string& l) {
                 return "\r\n; block\r\n%TITLE " + std::to_string(n) + "\r\n   \r\n" + block(n, l);
               }) +
           "\r\n;the end\r\n",
       ""},
      {"a bad line in block 5 and another in block 9",
       text_of(10,
               [](int n, const std::string& l) {
                 return block(n, n == 5 || n == 9 ? l + "7|1|000 01:CC 1\r\n" : l);
               }),
       "line 134: value missing"},
      {"a gap too long for a delta time in block 3",
       kHeader + kConductor + block(2, lines) +
           block(3, lines + "1300000|1|000 01:CC 1 3\r\n" + lines) + block(4, lines + "x\r\n"),
       "line 64: more than 268435455 ticks after the event before it, which an SMF delta time "
       "cannot span"},
      {"blocks numbered out of order",
       kHeader + kConductor + block(2, lines) + block(4, lines) + block(3, lines),
       "line 65: track 3 follows track 4; blocks must come in increasing order"},
      {"a line outside every block", kHeader + kConductor + block(2, lines) + "1|1|000 CC 1 2\r\n",
       "line 39: \"1|1|000 CC 1 2\" stands outside a track block (@MTrk n ... @END)"},
      {"a block without @END before the next",
       kHeader + kConductor + "@MTrk 2\r\n" + measures(1, 2, 3) + block(3, lines),
       "line 20: track block of line 13 has no @END before this @MTrk"},
      {"text after @END", kHeader + kConductor + block(2, lines + "@END x\r\n") + block(3, lines),
       "line 38: unexpected text after @END"},
      {"a text ending inside a block", kHeader + kConductor + "@MTrk 2\r\n" + lines,
       "line 37: the text ends inside the track block of line 13 (no @END)"},
      {"Ctrl-Z ending the text after block 3",
       kHeader + kConductor + block(2, lines) + block(3, lines) + "\x1A\r\njunk\r\n" +
           block(4, lines),
       ""},
      {"Ctrl-Z inside a block", kHeader + kConductor + block(2, lines + "\x1A\r\n@END\r\n"),
       "line 38: the text ends inside the track block of line 13 (no @END)"},
      {"a line too long in block 3",
       kHeader + kConductor + block(2, lines) + block(3, std::string(5000, ';') + "\r\n"),
       "line 40: longer than 4096 bytes"},
      {"a header alone", kHeader, ""},
      {"a header without its end", "@MThd\r\n@FORMAT 1\r\n",
       "line 2: the text ends inside the header (no @END)"},
      {"no text", "", "line 0: no \"@MThd\" header: not an SLG text"},
  };
  // Eight measures exceed 300 bytes, so read_block stops there and the block is compiled from
  // those bytes and then straight from the cutter. With small_block 0 no block with text that is
  // held whole is compiled on the reading thread.
  const BlockLimits kept_small{.held_block = 300, .held_text = 900, .small_block = 0};
  // Every block held and given to a worker, several in flight.
  const BlockLimits in_workers{.held_block = 4000, .held_text = 12000, .small_block = 0};
  for (const Case& c : cases) {
    for (Feed feed : {Feed::kWhole, Feed::kTrickle, Feed::kBroken, Feed::kFullOutput}) {
      const Outcome one = compile(c.text, feed, false);
      // Only the whole feed has its error pinned: a broken source or a full output brings faults
      // of its own, for which the one reader is the measure.
      if (feed == Feed::kWhole) {
        EXPECT_EQ(one.report.error, c.error) << c.what;
        EXPECT_EQ(one.ok, std::string(c.error).empty()) << c.what;
      }
      // As they come: small ones where they are cut; none held (each compiled as it is read);
      // held a few at a time; all in their workers.
      for (const BlockLimits& limits :
           {BlockLimits{}, BlockLimits{.held_block = 0}, kept_small, in_workers}) {
        const Outcome two = compile(c.text, feed, true, limits);
        const std::string where = std::string(c.what) + ", feed " +
                                  std::to_string(static_cast<int>(feed)) + ", held block " +
                                  std::to_string(limits.held_block);
        EXPECT_EQ(two.ok, one.ok) << where;
        // Errors carry line numbers, so this also checks that each block's reader starts from the
        // cutter's lines_before().
        EXPECT_EQ(two.report.error, one.report.error) << where;
        EXPECT_EQ(two.report.output_failed, one.report.output_failed) << where;
        EXPECT_EQ(two.report.warnings, one.report.warnings) << where;
        // What a failed conversion wrote is thrown away.
        if (one.ok) {
          EXPECT_TRUE(two.smf == one.smf) << where;
        }
      }
    }
  }
}

TEST(BlocksSideBySide, RandomFilesGiveTheBytesOfOneReader) {
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    const std::string file = slg_testing::random_smf(seed, 1, 0);
    MemorySource smf(file);
    StringSink text;
    Report report;
    ASSERT_TRUE(smf_to_slg(smf, text, &report)) << report.error;
    const Outcome one = compile(text.data(), Feed::kWhole, false);
    ASSERT_TRUE(one.ok) << seed << ": " << one.report.error;
    for (Feed feed : {Feed::kWhole, Feed::kTrickle}) {
      // With small_block 0 even a short block goes to the pool when none waits before it, as long
      // as it fits held_block.
      const Outcome two = compile(text.data(), feed, true, {.small_block = 0});
      EXPECT_TRUE(two.ok) << seed << ": " << two.report.error;
      EXPECT_TRUE(two.smf == one.smf) << seed;
    }
  }
}

}  // namespace
}  // namespace slg
