#include "libs/slg/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "libs/slg/blocks_side_by_side.h"
#include "libs/slg/convert.h"
#include "libs/slg/tests/trickle_source.h"

namespace slg {
namespace {

using slg_testing::TrickleSource;

// A comment line of `length` bytes with its CR LF.
std::string comment(size_t length) {
  return ";" + std::string(length - 1, 'c') + "\r\n";
}

// A text whose last part begins `at` bytes from its start: a header, a conductor and a block of
// lines of many lengths, so that the buffers of the readers end inside lines everywhere, then
// comments up to `at`.
std::string text_before(size_t at) {
  std::string text =
      "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n"
      "1|1|000 @BEAT 3/4\r\n1|1|000 @TEMPO 100\r\n@END\r\n@MTrk 2\r\n";
  const std::string end = "@END\r\n";
  for (int measure = 1; text.size() + 200 + end.size() + 4200 < at; ++measure) {
    const std::string position = std::to_string(measure) + "|1|000 ";
    text += position + "01:NOTE C4 100 0|240\r\n";
    text += position + "@TEXT \"" + std::string(static_cast<size_t>(measure * 37 % 160), 't') +
            "\"\r\n";
  }
  text += end;
  while (at - text.size() > 4000) text += comment(2000);
  return text + comment(at - text.size() - 2);
}

struct Compiled {
  bool ok = false;
  std::string smf;
  Report report;
};

// The readers of slgc, each on one source: the one reader without threads, and the blocks that
// BlockCutter cuts from the text compiled side by side on 2 to 4 threads (small ones at once, all
// on the pool, none held).
enum class Path { kOneReader, kThreads2, kThreads3, kThreads4, kInWorkers, kNoneHeld };

Compiled compile(const std::string& text, Path path, size_t step) {
  MemorySource whole(text);
  TrickleSource trickle(text, step);
  ByteSource& in = step == 0 ? static_cast<ByteSource&>(whole) : trickle;
  StringSink out;
  Compiled compiled;
  Report& report = compiled.report;
  switch (path) {
    case Path::kOneReader:
      compiled.ok = slg_to_smf(in, out, &report, TextEncoding::kShiftJis, 1);
      break;
    case Path::kThreads2:
    case Path::kThreads3:
    case Path::kThreads4:
      compiled.ok = slg_to_smf(in, out, &report, TextEncoding::kShiftJis,
                               static_cast<int>(path) - static_cast<int>(Path::kThreads2) + 2);
      break;
    case Path::kInWorkers:
      compiled.ok =
          slg_to_smf_side_by_side(in, out, &report, TextEncoding::kShiftJis, 3, {.small_block = 0});
      break;
    case Path::kNoneHeld:
      compiled.ok =
          slg_to_smf_side_by_side(in, out, &report, TextEncoding::kShiftJis, 3, {.held_block = 0});
      break;
  }
  compiled.smf = out.data();
  return compiled;
}

// The ends of texts that have gone wrong: the last line, with and without its line end.
struct Ending {
  const char* what;
  std::string last;   // the lines from the place chosen on; the last without its end
  const char* error;  // of the text with its final line end; empty: it compiles
};

std::vector<Ending> endings() {
  return {
      // Longer than the text before them, as their line ends are longer than the lines.
      {"a title after the last block", "%" + std::string(1000, 'A'), ""},
      {"a comment", "; the end", ""},
      {"the last block's @END", "@MTrk 3\r\n1|1|000 01:CC 1 2\r\n@END", ""},
      {"a long event line, then @END",
       "@MTrk 3\r\n1|1|000 @TEXT \"" + std::string(3000, 'x') + "\"\r\n@END", ""},
      {"Ctrl-Z", "\x1A", ""},
      {"a block without its @END", "@MTrk 3\r\n1|1|000 01:CC 1 2",
       "the text ends inside the track block of line"},
      {"a long event line without @END",
       "@MTrk 3\r\n1|1|000 @TEXT \"" + std::string(1000, 'x') + "\"",
       "the text ends inside the track block of line"},
      {"an event outside every block", "1|1|000 01:CC 1 2", "stands outside a track block"},
      {"a line too long", ";" + std::string(5000, 'x'), "longer than 4096 bytes"},
  };
}

TEST(LineReader, ALastLineWithoutItsEndIsTheLineItWouldBeWithIt) {
  for (size_t at : {size_t{300}, size_t{1} << 16}) {
    const std::string before = text_before(at);
    for (const Ending& ending : endings()) {
      std::vector<std::string> expected;
      {
        const std::string text = before + ending.last + "\r\n";
        MemorySource in(text);
        LineReader reader(in);
        for (std::string_view line; reader.next(&line);) expected.emplace_back(line);
      }
      for (const char* end : {"", "\n", "\r"}) {
        const std::string text = before + ending.last + end;
        for (size_t step : {size_t{0}, size_t{1}, size_t{7}, size_t{4099}}) {
          MemorySource whole(text);
          TrickleSource trickle(text, step);
          LineReader reader(step == 0 ? static_cast<ByteSource&>(whole) : trickle);
          std::vector<std::string> lines;
          for (std::string_view line; reader.next(&line);) lines.emplace_back(line);
          const std::string where = std::string(ending.what) + " at " + std::to_string(at) +
                                    ", reads of " + std::to_string(step);
          ASSERT_EQ(lines.size(), expected.size()) << where;
          EXPECT_TRUE(lines == expected) << where << ": " << lines.back().substr(0, 40);
        }
      }
    }
  }
}

TEST(ReaderPaths, EveryPathGivesTheSameAnswerWithOrWithoutTheFinalLineEnd) {
  // The last lines begin where the first buffers end: of the one reader (64 KiB), of the cutter
  // of blocks (1 MiB), and at 256 KiB; and in a small text.
  const Path paths[] = {Path::kOneReader, Path::kThreads2,  Path::kThreads3,
                        Path::kThreads4,  Path::kInWorkers, Path::kNoneHeld};
  for (size_t at :
       {size_t{300}, (size_t{1} << 16) - 5, (size_t{1} << 18) - 5, (size_t{1} << 20) - 5}) {
    const std::string before = text_before(at);
    ASSERT_EQ(before.size(), at);
    for (const Ending& ending : endings()) {
      const std::string what = std::string(ending.what) + " at " + std::to_string(at);
      const Compiled expected = compile(before + ending.last + "\r\n", Path::kOneReader, 0);
      if (ending.error[0] == '\0') {
        EXPECT_TRUE(expected.ok) << what << ": " << expected.report.error;
      } else {
        EXPECT_NE(expected.report.error.find(ending.error), std::string::npos)
            << what << ": " << expected.report.error;
      }
      for (const char* end : {"\r\n", "\n", "", "\r"}) {
        const std::string text = before + ending.last + end;
        for (Path path : paths) {
          // Small reads only where they stay quick: every line then meets a buffer's end.
          for (size_t step : {size_t{0}, at < 100000 ? size_t{7} : size_t{65537}}) {
            const Compiled compiled = compile(text, path, step);
            const std::string where = what + ", line end " + std::to_string(strlen(end)) +
                                      ", path " + std::to_string(static_cast<int>(path)) +
                                      ", reads of " + std::to_string(step);
            EXPECT_EQ(compiled.ok, expected.ok) << where;
            EXPECT_EQ(compiled.report.error, expected.report.error) << where;
            EXPECT_EQ(compiled.report.warnings, expected.report.warnings) << where;
            EXPECT_TRUE(compiled.smf == expected.smf || !expected.ok) << where;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace slg
