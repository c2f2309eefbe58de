/*
 * Feeds short SLG texts to SlgReader and compares what comes back, with GoogleTest. compile()
 * reads the header and then block after block until read_track() returns false, and hands back the
 * error text with the tracks read so far. events() turns a track into one line of text, so that a
 * test can state ticks, bytes and order in a single string. Tests that loop over kWays run the
 * same text through three byte sources, because how bytes arrive and whether the source can go
 * back must not change the result.
 */
#include "libs/slg/slg_reader.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

// On a fault `error` is set and `tracks` still holds the blocks read before it, so a test should
// check `error` first.
struct Compiled {
  std::string error;
  SmfHeader header;
  std::vector<Track> tracks;
};

// A source that cannot go back, as a pipe (the conductor is then held from its start), and one
// that gives a few bytes at a time, as a file still being written.
class PipeSource : public ByteSource {
 public:
  // Keeps the memory source as a member instead of deriving from it, so that only read() is passed
  // on and nothing else MemorySource offers can be reached.
  explicit PipeSource(std::string_view data) : data_(data) {}
  size_t read(void* destination, size_t n) override { return data_.read(destination, n); }

 private:
  MemorySource data_;
};

class DribbleSource : public MemorySource {
 public:
  explicit DribbleSource(std::string_view data) : MemorySource(data) {}
  // Gives at most 1, 2, ... 7 bytes in turn and then 1 again, so line ends and keywords get split
  // between reads at changing places. The size is never 0, which could be taken for the end of the
  // text.
  size_t read(void* destination, size_t n) override {
    return MemorySource::read(destination, std::min<size_t>(n, 1 + reads_++ % 7));
  }

 private:
  size_t reads_ = 0;
};

// The ways a text is read: whole from memory, from a pipe, in small reads.
struct Way {
  enum Source { kMemory, kPipe, kDribble } source;
  const char* name;
};
// The first entry is also the default way of compile(), so it must stay the plain read from
// memory.
const Way kWays[] = {
    {Way::kMemory, "from memory"},
    {Way::kPipe, "from a pipe"},
    {Way::kDribble, "in small reads"},
};

// All three sources are built over `text`, though only one is read. They and the reader live no
// longer than this call, and the result owns its data.
Compiled compile(const std::string& text, const Way& way = kWays[0]) {
  Compiled c;
  MemorySource memory(text);
  PipeSource pipe(text);
  DribbleSource dribble(text);
  // The casts give the branches a common type: PipeSource and DribbleSource are unrelated to each
  // other except through ByteSource.
  ByteSource& source = way.source == Way::kPipe      ? static_cast<ByteSource&>(pipe)
                       : way.source == Way::kDribble ? static_cast<ByteSource&>(dribble)
                                                     : memory;
  SlgReader reader(source, TextEncoding::kShiftJis);
  if (!reader.read_header(&c.header)) {
    c.error = reader.error();
    return c;
  }
  // One Track is filled again for each block, so it is copied into the list, not moved or referred
  // to.
  Track t;
  while (reader.read_track(&t)) c.tracks.push_back(t);
  // read_track() returns false both at the end of the text and on a fault; only an empty error
  // tells the two apart.
  c.error = reader.error();
  return c;
}

// "tick:status data..." for each event, and "end:tick".
std::string events(const Track& t) {
  // Status, meta type and data bytes come out in hex, the two data values of a channel event in
  // decimal. Both values are printed even where the message has just one, so program 3 on channel
  // 2 reads "C1 3 0". The end tick comes from the track and not from its last event: a block
  // without @EOT shows "end:0" even after later events.
  std::string out;
  char b[32];
  for (const Event& e : t.events) {
    snprintf(b, sizeof b, "%u:%02X", e.tick, e.status);
    out += b;
    if (e.status < 0xF0) {
      snprintf(b, sizeof b, " %d %d", e.data1, e.data2);
      out += b;
    } else {
      // The type of a meta event is kept in data1, outside its bytes: in "FF 51 07 A1 20" the 51
      // comes from here and the rest from the loop below.
      if (e.status == kMeta) {
        snprintf(b, sizeof b, " %02X", e.data1);
        out += b;
      }
      for (uint32_t i = 0; i < e.size; ++i) {
        snprintf(b, sizeof b, " %02X", t.bytes[e.offset + i]);
        out += b;
      }
    }
    out += ", ";
  }
  return out + "end:" + std::to_string(t.end_tick);
}

const char kHeader[] = "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n";

TEST(SlgReader, ReadsHeaderAndBlocksInAnyCaseAndIndentation) {
  for (const Way& way : kWays) {
    // At timebase 96 the end of track at 1|2|000 falls on tick 96, and the length 0|048 puts the
    // note's off at tick 48. Block numbers may skip from 1 to 3. The text ends at the \x1A: the
    // unfinished block 4 behind it gives neither a track nor an error.
    Compiled c = compile(
        "%MIDIFILE ARRANGE FORM\n@mthd\n  @Format 2\n@TIMEBASE   96\n@end\n; a comment\n"
        "@MTrk 1\n  1|1|000 @TEMPO 120\n\n 1|2|000 @eot\t\n@END\n\n"
        "@mtrk 3\r\n1|1|000 01:NOTE C4 100 0|048\r\n@END\n\x1A\n@MTrk 4\n",
        way);
    ASSERT_EQ(c.error, "") << way.name;
    EXPECT_EQ(c.header.format, 2);
    EXPECT_EQ(c.header.timebase, 96);
    ASSERT_EQ(c.tracks.size(), 2u) << way.name;
    EXPECT_EQ(events(c.tracks[0]), "0:FF 51 07 A1 20, end:96") << way.name;
    EXPECT_EQ(events(c.tracks[1]), "0:90 60 100, 48:90 60 0, end:0") << way.name;
  }
}

TEST(SlgReader, RefusesBrokenTextsNamingTheLine) {
  // The two tick limits are tight. Measure 1118483 starts at 1118482 * 1920 = 2147485440, just
  // past 2147483647. Measure 1118482 starts at 2147483520, which still fits, so there it is the
  // note's length of 4320 ticks that goes over.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "no \"@MThd\" header"},
      {"hello\n", "line 1: \"@MThd\" header expected"},
      {"@MThd\n@FORMAT 3\n", "line 2: @FORMAT must be 0, 1 or 2"},
      {"@MThd\n@FORMAT 1\n@TIMEBASE 0\n", "line 3: @TIMEBASE must be 1 to 32767"},
      {"@MThd\n@FORMAT 1\n@TIMEBASE 40000\n", "@TIMEBASE must be 1 to 32767"},
      {"@MThd\n@TIMEBASE 48\n@END\n", "line 3: the header has no @FORMAT line"},
      {"@MThd\n@FORMAT 1\n@END\n", "no @TIMEBASE line"},
      {"@MThd\n@FORMAT 1\n@TIMEBASE 48\n@TRACKS 2\n", "line 4: \"@TRACKS 2\" does not belong"},
      {"@MThd\n@FORMAT 1\n@TIMEBASE 48\n", "line 3: the text ends inside the header"},
      {std::string(kHeader) + "1|1|000 01:CC 1 2\n",
       "line 6: \"1|1|000 01:CC 1 2\" stands outside"},
      {std::string(kHeader) + "@MTrk\n", "line 6: @MTrk needs a track number"},
      {std::string(kHeader) + "@MTrk 1\n1|1|000 01:CC 1 2\n",
       "line 7: the text ends inside the track block of line 6"},
      {std::string(kHeader) + "@MTrk 1\n@MTrk 2\n", "line 7: track block of line 6 has no @END"},
      {std::string(kHeader) + "@MTrk 1\n@END\n@MTrk 1\n@END\n", "line 8: track 1 follows track 1"},
      {std::string(kHeader) + "@MTrk 1\n@END now\n", "line 7: unexpected text after @END"},
      {std::string(kHeader) + "@MTrk 1\n%x\n@END\n", "line 7: \"%x\" is not an event line"},
      {std::string(kHeader) + "@MTrk 1\n1|1|000 01:CC 1 2\n+ 01\n@END\n",
       "line 8: continuation line (\"+\") after a line without data"},
      {std::string(kHeader) + "@MTrk 1\n2|1|000 @BEAT 3/4\n1|1|000 @BEAT 2/4\n@END\n",
       "line 8: time signature before the one of the line above"},
      {std::string(kHeader) + "@MTrk 1\n1118483|1|000 01:CC 1 2\n@END\n",
       "line 7: position lies beyond tick 2147483647"},
      {std::string(kHeader) + "@MTrk 1\n@END\n@MTrk 2\n1118482|1|000 01:NOTE C4 1 9|000\n@END\n",
       "line 9: the note ends beyond tick 2147483647"},
      {std::string(kHeader) + "@MTrk 1\n1|1|000 " + std::string(5000, 'x') + "\n",
       "line 7: longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    for (const Way& way : kWays) {
      // The expected text need only occur somewhere in the message, so some cases leave out the
      // line number or the end of the wording.
      std::string error = compile(c.text, way).error;
      EXPECT_NE(error.find(c.error), std::string::npos)
          << c.text.substr(0, 80) << "\n-> " << error << " (" << way.name << ")";
    }
  }
}

// The second text has the line at 2|2|000 after the meter of measure 3, but it still lies in
// measure 2 and must keep tick 1440 + 480 = 1920.
TEST(SlgReader, FirstBlockMakesTheGridOfAllBlocks) {
  // Lines of the conductor in time order, and a line before a meter that comes later in time.
  for (const char* text :
       {"@MTrk 1\n1|1|000 @BEAT 3/4\n2|2|000 @TEXT \"x\"\n3|1|000 @BEAT 6/8\n",
        "@MTrk 1\n1|1|000 @BEAT 3/4\n3|1|000 @BEAT 6/8\n2|2|000 @TEXT \"x\"\n"}) {
    for (const Way& way : kWays) {
      // Block 2 has no meter of its own and counts in the conductor's grid: 3|2|000 is 2880 + 240
      // = 3120, and 4|1|000 is 2880 + 1440 = 4320.
      Compiled c = compile(std::string(kHeader) + text +
                               "@END\n@MTrk 2\n3|2|000 01:CC 1 2\n4|1|000 01:CC 1 3\n@END\n",
                           way);
      ASSERT_EQ(c.error, "") << way.name;
      // 3/4 measures of 1440 ticks, then 6/8 measures of 1440 ticks with beats of 240.
      EXPECT_EQ(events(c.tracks[0]),
                "0:FF 58 03 02 18 08, 1920:FF 01 78, 2880:FF 58 06 03 18 08, end:0");
      EXPECT_EQ(events(c.tracks[1]), "3120:B0 1 2, 4320:B0 1 3, end:0");
    }
  }
}

TEST(SlgReader, DefaultsBecomeEventsOnlyWhereTheyChangeWhatIsInForce) {
  // File 1 of a merge in 3/4 at 100 per minute, file 2 with the defaults, file 3 too.
  Compiled c = compile(std::string(kHeader) +
                       "@MTrk 1\n"
                       "1|1|000 @BEAT 4/4 default\n1|1|000 @TEMPO 120 default\n"
                       "1|1|000 @BEAT 3/4\n1|1|000 @TEMPO 100\n2|4|000 @EOT\n"
                       "3|1|000 @BEAT 4/4 default\n3|1|000 @TEMPO 120 default\n4|5|000 @EOT\n"
                       "5|1|000 @BEAT 4/4 default\n5|1|000 @TEMPO 120 default\n5|2|000 @EOT\n"
                       "@END\n");
  ASSERT_EQ(c.error, "");
  // The defaults at tick 0 give way to the 3/4 and 100 on the same tick. Those at 3|1|000, tick
  // 2880, change both and become events; those at 5|1|000 find 4/4 and 120 already in force and
  // vanish. Beat 5 of measure 4 is the bar line of measure 5, tick 6720, so the last @EOT at
  // 5|2|000 gives 7200.
  EXPECT_EQ(events(c.tracks[0]),
            "0:FF 58 03 02 18 08, 0:FF 51 09 27 C0, 2880:FF 58 04 02 18 08, "
            "2880:FF 51 07 A1 20, end:7200");
}

TEST(SlgReader, ChannelHintOfAMergedFormat0Piece) {
  for (const Way& way : kWays) {
    Compiled c = compile(std::string(kHeader) +
                             "@MTrk 1\n@END\n@MTrk 10\n1|1|000 @CH 10\n1|1|000 NOTE C2 100 0|240\n"
                             "1|1|240 02:PROG 3\n@END\n",
                         way);
    ASSERT_EQ(c.error, "") << way.name;
    // The @CH line yields no event; it supplies the channel of the NOTE line that names none
    // (status 99), while a line with its own "02:" keeps that channel (C1).
    EXPECT_EQ(events(c.tracks[1]), "0:99 36 100, 240:99 36 0, 240:C1 3 0, end:0") << way.name;
  }
}

TEST(SlgReader, ContinuationLinesExtendTheData) {
  for (const Way& way : kWays) {
    Compiled c =
        compile(std::string(kHeader) +
                    "@MTrk 1\n1|1|000 @SYSEX F0 41\n+ 42 \"C\"\n+F7\n1|1|000 @LYRIC \"a\"\n"
                    "+ \"b\"\n1|2|000 @EOT 01\n+ 02\n@END\n",
                way);
    ASSERT_EQ(c.error, "") << way.name;
    // The F0 written on the @SYSEX line becomes the status and is not repeated in the data. Quoted
    // text and hex bytes may be mixed, so "C" adds 43.
    EXPECT_EQ(events(c.tracks[0]), "0:F0 41 42 43 F7, 0:FF 05 61 62, end:480") << way.name;
    EXPECT_EQ(c.tracks[0].end_size, 2u) << way.name;
  }
}

TEST(SlgReader, EventsComeOutInPlayingOrderWhateverTheLineOrder) {
  // The same lines as the conductor and as a later block, read in every way: their events go
  // out as they come until a line stands before the one above it in time, or are held from the
  // start for a conductor read from a pipe.
  struct Case {
    const char* what;
    const char* lines;
    // One expectation serves both runs, since no case has a @BEAT line and the grid stays 4/4 at
    // 1920 ticks a measure.
    const char* events;
  } cases[] = {
      // The note's off goes before the CC written on a later line at the same tick; the end of
      // track is the latest @EOT.
      {"lines out of order from the start",
       "1|3|000 01:CC 1 3\n1|1|000 01:NOTE C4 100 1|000\n1|2|000 01:CC 1 2\n1|4|000 @EOT\n"
       "1|2|000 @EOT\n",
       "0:90 60 100, 480:90 60 0, 480:B0 1 2, 960:B0 1 3, end:1440"},
      {"a line out of order once others went out, a note still sounding",
       "1|1|000 01:CC 1 1\n1|2|000 01:NOTE C4 100 2|000\n2|1|000 01:CC 1 3\n1|3|000 01:CC 1 2\n",
       "0:B0 1 1, 480:90 60 100, 960:B0 1 2, 1440:90 60 0, 1920:B0 1 3, end:0"},
      {"the end of track that went out stays the latest",
       "1|1|000 01:CC 1 1\n2|1|000 @EOT\n2|2|000 01:CC 1 2\n1|2|000 @EOT 01\n",
       "0:B0 1 1, 2400:B0 1 2, end:1920"},
      {"an earlier end of track read after a later one",
       "1|1|000 01:CC 1 1\n1|2|000 @EOT 01\n2|2|000 01:CC 1 2\n2|1|000 @EOT\n",
       "0:B0 1 1, 2400:B0 1 2, end:1920"},
      {"a default tempo is an event only where it changes the one in force",
       "1|1|000 @TEMPO 100\n2|1|000 @TEMPO 120 default\n3|1|000 @TEMPO 120 default\n",
       "0:FF 51 09 27 C0, 1920:FF 51 07 A1 20, end:0"},
      {"a default tempo that a line read later comes before",
       "2|1|000 @TEMPO 120 default\n3|1|000 01:CC 1 1\n1|1|000 @TEMPO 100\n",
       "0:FF 51 09 27 C0, 1920:FF 51 07 A1 20, 3840:B0 1 1, end:0"},
  };
  for (const Case& c : cases) {
    for (bool conductor : {true, false}) {
      // The block under test is numbered 2 in both runs. Without block 1 ahead of it, it is itself
      // the first block and so the conductor; with the empty block 1 it is a later one.
      std::string text = std::string(kHeader) + (conductor ? "" : "@MTrk 1\n@END\n") + "@MTrk 2\n" +
                         c.lines + "@END\n";
      Compiled compiled = compile(text);
      ASSERT_EQ(compiled.error, "") << c.what;
      ASSERT_EQ(compiled.tracks.size(), conductor ? 1u : 2u);
      EXPECT_EQ(events(compiled.tracks.back()), c.events)
          << c.what << (conductor ? " (conductor)" : " (later block)");
    }
  }
}

TEST(SlgReader, ALargeTextReadsTheSameInEveryWay) {
  // Far more lines than the blocks in which they are read ahead, a conductor out of time order
  // (read again from its start) and a fault near the end, named by its line.
  std::string text = std::string(kHeader) +
                     "@MTrk 1\n1|1|000 @BEAT 3/4\n3|1|000 @BEAT 6/8\n2|2|000 @TEXT \"x\"\n@END\n";
  text += "@MTrk 2\n";
  for (int m = 1; m <= 20000; ++m) {
    const std::string at = std::to_string(m) + "|1|";
    // Four lines a measure, 80000 in all. The note's off falls on the tick of the lyric, at 240,
    // and m % 128 keeps the controller value within 0 to 127.
    text += at + "000 01:NOTE C4 100 0|240\n" + at + "120 01:CC 7 " + std::to_string(m % 128) +
            "\n   " + at + "240 @LYRIC \"a long lyric\"\n+ \" and more\"\n";
  }
  text += "@END\n";
  const Compiled expected = compile(text);
  ASSERT_EQ(expected.error, "");
  // Cuts off the closing "@END\n", five characters, and puts a CC line without its value in its
  // place. That line therefore has the number the @END line had, which equals the count of line
  // feeds in `text`.
  const std::string faulty = text.substr(0, text.size() - 5) + "1|1|000 01:CC 7\n@END\n";
  const std::string fault_line =
      "line " + std::to_string(std::count(text.begin(), text.end(), '\n')) + ": ";
  for (const Way& way : kWays) {
    const Compiled c = compile(text, way);
    ASSERT_EQ(c.error, "") << way.name;
    ASSERT_EQ(c.tracks.size(), 2u) << way.name;
    EXPECT_EQ(events(c.tracks[0]), events(expected.tracks[0])) << way.name;
    // Compared with EXPECT_TRUE because EXPECT_EQ would print both huge strings on a mismatch.
    EXPECT_TRUE(events(c.tracks[1]) == events(expected.tracks[1])) << way.name;
    // Only the start of the message is compared; the ": " that ends `fault_line` keeps a longer
    // line number from matching.
    EXPECT_EQ(compile(faulty, way).error.substr(0, fault_line.size()), fault_line) << way.name;
  }
}

}  // namespace
}  // namespace slg
