#include "host/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/sjis.h"

namespace quon {

namespace {

TEST(DosNameFits, NamesThatFitKeepThemselvesInUpperCase) {
  struct Case {
    const char* host;
    const char* dos;  // UTF-8 here, compared in Shift-JIS; "" when the name does not fit
  } cases[] = {
      {"song.mid", "SONG.MID"},
      {"README", "README"},
      {"ABCDEFGH.MID", "ABCDEFGH.MID"},
      {"a", "A"},
      {"_tmp_001.001", "_TMP_001.001"},
      {"!#$%&'()", "!#$%&'()"},
      {"-@^_{}~.x", "-@^_{}~.X"},
      {"MYSONG~1.MID", "MYSONG~1.MID"},
      {"曲.mid", "曲.MID"},
      {"日本語曲.slg", "日本語曲.SLG"},  // 8 Shift-JIS bytes
      {"ｱｲｳ.ｴｵｶ", "ｱｲｳ.ｴｵｶ"},            // half-width katakana are single bytes
      {"ABCDEFGHI.MID", ""},             // base of nine
      {"a.midi", ""},                    // extension of four
      {"日本語曲名.mid", ""},            // base of ten Shift-JIS bytes
      {"a.曲曲", ""},                    // extension of four Shift-JIS bytes
      {"a.b.c", ""},
      {"my song.mid", ""},
      {"a+b.mid", ""},
      {"a[1].mid", ""},
      {".bashrc", ""},
      {"name.", ""},
      {"", ""},
      {"😀.mid", ""},          // no Shift-JIS code
      {"¥.mid", ""},          // CP932 would make it a backslash
      {"‾.mid", ""},          // ... and this one a tilde
      {"é.mid", ""},          // not Japanese
      {"\xff.mid", ""},       // not UTF-8
      {"a\xe6\x9b.mid", ""},  // a cut UTF-8 sequence
  };
  for (const Case& c : cases) {
    std::string dos;
    bool fits = dos_name_if_fits(c.host, dos);
    EXPECT_EQ(fits, *c.dos != 0) << c.host;
    EXPECT_EQ(dos, sjis(c.dos)) << c.host;
  }
}

TEST(DosUpper, LeavesSecondBytesOfDoubleByteCharactersAlone) {
  // "ッ" is 83 62: its second byte is a lower-case "b".
  EXPECT_EQ(dos_upper(sjis("ッa.mid")),
            "\x83\x62"
            "A.MID");
  std::string dos;
  ASSERT_TRUE(dos_name_if_fits("ッ.mid", dos));
  EXPECT_EQ(dos, "\x83\x62.MID");
}

// The 8.3 names a directory of these host names shows, as UTF-8 for readable failures.
std::map<std::string, std::string> view_of(const std::vector<std::string>& host_names) {
  std::vector<std::string> dos = dos_names_of_directory(host_names);
  std::map<std::string, std::string> view;
  for (size_t i = 0; i < host_names.size(); ++i) {
    std::string utf8;
    utf8_from_sjis(dos[i], utf8);
    view[host_names[i]] = utf8;
  }
  return view;
}

TEST(DosAlias, NamesThatDoNotFitGetVfatStyleAliases) {
  struct Case {
    std::vector<std::string> directory;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {{"My Song (final).mid"}, {{"My Song (final).mid", "MYSONG~1.MID"}}},
      {{"a.b.c.mid"}, {{"a.b.c.mid", "ABC~1.MID"}}},
      {{"song.midi"}, {{"song.midi", "SONG~1.MID"}}},
      {{".bashrc"}, {{".bashrc", "BASHRC~1"}}},
      {{"a b"}, {{"a b", "AB~1"}}},
      {{"日本語の曲名.mid"}, {{"日本語の曲名.mid", "日本語~1.MID"}}},
      {{"a😀b.mid"}, {{"a😀b.mid", "AB~1.MID"}}},
      {{"bad\xffname.txt"}, {{"bad\xffname.txt", "BADNAM~1.TXT"}}},
      {{"song.😀"}, {{"song.😀", "SONG~1"}}},
      // No usable character in the base: the stem is "_".
      {{"😀.mid", "+++", "\xfe\xff"}, {{"+++", "_~1"}, {"😀.mid", "_~2.MID"}, {"\xfe\xff", "_~3"}}},
      // One number per base, in the sorted order of the names.
      {{"My Songs.mid", "My Song.slg", "My Song.mid"},
       {{"My Song.mid", "MYSONG~1.MID"},
        {"My Song.slg", "MYSONG~1.SLG"},
        {"My Songs.mid", "MYSONG~2.MID"}}},
      // Two names of one base that would get the same alias.
      {{"a b.midi", "a b.mid"}, {{"a b.mid", "AB~1.MID"}, {"a b.midi", "AB~2.MID"}}},
      // Case-only twins: the first in sorted order keeps the 8.3 name.
      {{"abc.mid", "ABC.MID", "Abc.mid"},
       {{"ABC.MID", "ABC.MID"}, {"Abc.mid", "ABC~1.MID"}, {"abc.mid", "ABC~2.MID"}}},
      // An alias never takes a real 8.3 name.
      {{"My Song.mid", "MYSONG~1.MID"},
       {{"MYSONG~1.MID", "MYSONG~1.MID"}, {"My Song.mid", "MYSONG~2.MID"}}},
      {{"My Song.mid", "My Song.slg", "mysong~1.slg"},
       {{"mysong~1.slg", "MYSONG~1.SLG"},
        {"My Song.mid", "MYSONG~2.MID"},
        {"My Song.slg", "MYSONG~2.SLG"}}},
      {{"..", "x y"}, {{"..", ".."}, {"x y", "XY~1"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view_of(c.directory), c.expected) << c.directory.front();
  }
}

TEST(DosAlias, NumbersOfTwoDigitsShortenTheStem) {
  std::vector<std::string> names;
  for (int i = 1; i <= 11; ++i) names.push_back("long name " + std::to_string(100 + i) + ".txt");
  std::map<std::string, std::string> view = view_of(names);
  EXPECT_EQ(view["long name 101.txt"], "LONGNA~1.TXT");
  EXPECT_EQ(view["long name 109.txt"], "LONGNA~9.TXT");
  EXPECT_EQ(view["long name 110.txt"], "LONGN~10.TXT");
  EXPECT_EQ(view["long name 111.txt"], "LONGN~11.TXT");

  // A double-byte character is dropped whole, never cut in two.
  std::vector<std::string> japanese;
  for (int i = 1; i <= 10; ++i) japanese.push_back("日本語 " + std::to_string(i));
  EXPECT_EQ(view_of(japanese)["日本語 9"], "日本~10");  // sorted: "10" comes before "2"
}

TEST(DosAlias, DoesNotDependOnTheOrderOfTheDirectory) {
  std::vector<std::string> names = {"My Song.mid",     "My Song.slg", "my song.mid", "MYSONG~2.MID",
                                    "Another one.mid", "another.mid", "ANOTHER.MID", "a.b.c",
                                    "日本語の曲.mid",  "\xff\xfe",    "x y z.txt",   "xyz.txt"};
  std::map<std::string, std::string> first = view_of(names);
  std::sort(names.begin(), names.end());
  int permutations = 0;
  do {
    ASSERT_EQ(view_of(names), first);
    std::rotate(names.begin(), names.begin() + 1, names.end());
    std::reverse(names.begin() + 3, names.end());
  } while (++permutations < 50);

  // Every entry has its own 8.3 name.
  std::map<std::string, int> uses;
  for (const auto& [host, dos] : first) ++uses[dos];
  for (const auto& [dos, count] : uses) EXPECT_EQ(count, 1) << dos;
}

TEST(DosNameLookup, FindsWhatTheWholeViewShows) {
  std::vector<std::string> names = {"readme",   "README",       "ReadMe",       "Song.mid",
                                    "SONG.MID", "song one.mid", "SONGON~1.MID", "x.txt",
                                    "曲.mid",   "My Song.mid",  "\xff.mid"};
  std::vector<std::string> dos_names = dos_names_of_directory(names);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(find_by_dos_name(names, dos_names[i]), static_cast<long>(i)) << names[i];
  }
  for (const char* absent : {"READM", "SONG.MI", "X.TXT.", "MYSONG~2.MID", "Y.TXT", ""}) {
    EXPECT_EQ(find_by_dos_name(names, absent), -1) << absent;
  }
}

}  // namespace

}  // namespace quon
