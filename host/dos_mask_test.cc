#include <gtest/gtest.h>

#include "base/sjis.h"
#include "host/dos_machine.h"

namespace quon {

namespace {

TEST(DosMask, FollowsTheDirectorySearchRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "SONG.MID", true},
      {"*.*", "README", true},  // no extension
      {"*.*", "..", true},
      {"*.MID", "SONG.MID", true},
      {"*.mid", "SONG.MID", true},  // letter case ignored on both sides
      {"*.MID", "song.mid", true},
      {"*.MID", "SONG.SLG", false},
      {"*.MID", "SONG", false},
      {"*.MID", "SONG.MIDI", true},  // the extension has three places
      {"_TMP_*.*", "_TMP_001.002", true},
      {"_tmp_*.*", "_TMP_.X", true},
      {"_TMP_*.*", "TMP_001.002", false},
      {"A?.*", "AB.MID", true},
      {"A?.*", "A.MID", true},  // "?" also matches the padding
      {"A?.*", "ABC.MID", false},
      {"????????.???", "ABCDEFGH.MID", true},
      {"A*B.MID", "AXYZ.MID", true},  // what follows "*" in its part does not count
      {"*", "README", true},
      {"*", "SONG.MID", false},  // no dot in the mask: no extension
      {"SONG", "SONG", true},
      {"SONG", "SONG.MID", false},
      {"SONG.", "SONG", true},
      {"S*.M?D", "SONG.MID", true},
      {"S*.M?D", "SONG.MD", false},
      {"*.?", "A.B", true},
      {"*.?", "A.BC", false},
      {"*.", "README", true},  // an empty extension: names without one
      {"*.", "SONG.MID", false},
      {"ABCDEFGHIJ.MIDI", "ABCDEFGH.MID", true},  // parts cut to 8 and 3, as DOS read them
      {"???.*", "..", true},
      {"*.MID", "..", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_mask_matches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
  }
}

TEST(DosMask, ComparesDoubleByteCharactersByteForByte) {
  // "ッ" is 83 62 and "ャ" 83 83; a second byte is never folded to upper case.
  EXPECT_TRUE(dos_mask_matches(sjis("ッ*.*"), sjis("ッ.MID")));
  EXPECT_FALSE(dos_mask_matches(sjis("ッ*.*"), "\x83\x42.MID"));
  EXPECT_FALSE(dos_mask_matches(sjis("ャ.*"), sjis("ッ.MID")));
  EXPECT_TRUE(dos_mask_matches(sjis("??.MID"), sjis("曲.MID")));
}

}  // namespace

}  // namespace quon
