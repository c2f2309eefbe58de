/*
 * Checks the path from the bytes of a compiled catalogue to the text put on the screen: reading
 * the entries, judging whether a translation fits, and looking one up with the original as
 * fallback. The reading tests build their input with compiled_catalogue, and most refusals cut or
 * patch a readable file in one place. The fitting and lookup tests need no file and pass texts or
 * entries in directly. Only the constant kTexts is shared, so the tests can run in any order.
 */
#include "base/message_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/compiled_catalogue.h"

namespace quon {

namespace {

// Both sides of a pair are UTF-8, since the reader hands texts back unconverted;
// TextCatalogue::take converts them later.
const std::vector<std::pair<std::string, std::string>> kTexts = {
    {" [ 終　    　了 ] ", " [     Quit     ] "},
    {"<menu>", "<MENU>"},
};

// A word of the file, written in place (little-endian, as compiled_catalogue writes by default).
void put_word(std::string& bytes, size_t offset, uint32_t value) {
  // Lowest byte first: 0x12345678 goes in as 78 56 34 12. The four bytes must already exist, as
  // the string is not grown.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(MessageCatalogue, ReadsTheTextsInEitherByteOrder) {
  for (bool big_endian : {false, true}) {
    std::vector<CatalogueEntry> entries;
    ASSERT_TRUE(read_catalogue_entries(compiled_catalogue(kTexts, big_endian), entries));
    // Two, not three: the header, stored under the empty original, is read for its character set
    // and left out.
    ASSERT_EQ(entries.size(), 2u) << big_endian;
    EXPECT_EQ(entries[0].original, kTexts[0].first);
    EXPECT_EQ(entries[0].translation, kTexts[0].second);
    EXPECT_EQ(entries[1].original, "<menu>");
    EXPECT_EQ(entries[1].translation, "<MENU>");
  }
}

TEST(MessageCatalogue, RefusesWhatIsNoCatalogueInUtf8) {
  const std::string good = compiled_catalogue(kTexts);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"a text file", "msgid \"<menu>\"\nmsgstr \"<MENU>\"\n"},
      {"cut inside the header", good.substr(0, 20)},
      {"cut inside the strings", good.substr(0, good.size() - 4)},
      {"another character set",
       compiled_catalogue(kTexts, false, "Content-Type: text/plain; charset=EUC-JP\n")},
      {"no character set", compiled_catalogue(kTexts, false, "Language: en\n")},
      {"an empty header", compiled_catalogue(kTexts, false, "")},
  };
  Case magic{"another first word", good};
  put_word(magic.bytes, 0, 0x12345678);
  Case revision{"a later major revision", good};
  // The major revision is the upper half of the word, so this is major 2; the reader accepts 0 and
  // 1.
  put_word(revision.bytes, 4, 2u << 16);
  Case count{"more texts than any catalogue", good};
  put_word(count.bytes, 8, 0x7FFFFFFF);
  Case table{"a table beyond the end", good};
  // Entry 0 then takes the last eight bytes of the file and entry 1 lies past the end, so reading
  // fails there at the latest.
  put_word(table.bytes, 12, static_cast<uint32_t>(good.size() - 8));
  Case text{"a text beyond the end", good};
  // 28 skips the words before the table of originals, 8 the header's entry, 4 the length word. An
  // offset equal to the file's size leaves no room for a single byte.
  put_word(text.bytes, 28 + 8 + 4, static_cast<uint32_t>(good.size()));  // the first text's offset
  cases.insert(cases.end(), {magic, revision, count, table, text});
  for (const Case& c : cases) {
    // Filled beforehand, to show that a refusal also clears what the caller passed in.
    std::vector<CatalogueEntry> entries = {{"left", "over"}};
    EXPECT_FALSE(read_catalogue_entries(c.bytes, entries)) << c.name;
    EXPECT_TRUE(entries.empty()) << c.name;
  }
}

TEST(MessageCatalogue, LeavesOutContextsPluralsAndEmptyTranslations) {
  std::vector<CatalogueEntry> entries;
  // The explicit length 10 keeps the NUL and the plural form after it in the string.
  ASSERT_TRUE(read_catalogue_entries(compiled_catalogue({{std::string("menu\x04<menu>"), "x"},
                                                         {std::string("file\0files", 10), "y"},
                                                         {"<switch>", ""},
                                                         {"<menu>", "<MENU>"}}),
                                     entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].original, "<menu>");
}

TEST(MessageCatalogue, ATranslationFitsInTheCellsOfItsOriginal) {
  struct Case {
    const char* original;
    const char* translation;
    bool fits;
  } cases[] = {
      {" [ 終　    　了 ] ", " [     Quit     ] ", true},
      {" [ 終　    　了 ] ", " [ Quit ] ", false},  // shorter
      {"<menu>", "<main menu>", false},             // longer
      {"<switch>", "<めにゅ>", true},               // double-byte
      {"<menu>", "<ﾒﾆｭｰ>", true},                   // half-width
      {"   quit.  [y]es / [n]o", "   Quit?  [y]es / [n]o", true},
      {"   quit.  [y]es / [n]o", "  Quit?  [y]es / [n]o ", false},   // the answers moved
      {"   quit.  [y]es / [n]o", "   Quit?  [j]a / [n]ein", false},  // no answers
      {"<menu>", "<me\tu>", false},                                  // a control byte
  };
  for (const Case& c : cases) {
    // Fitting counts Shift-JIS bytes, hence the conversion: "<めにゅ>" is 1 + 3 * 2 + 1 = 8 bytes, as
    // many as "<switch>".
    EXPECT_EQ(translation_fits(sjis(c.original), sjis(c.translation)), c.fits)
        << c.original << " as " << c.translation;
  }
  // Bytes that no character of the screen is: a lone lead byte at the end, a frame's code.
  EXPECT_FALSE(translation_fits("<menu>", "<menu\x82"));
  // Still six bytes, so the length passes and the byte check decides: 0x80 and 0xFD lie just
  // outside the lead bytes 0x81-0x9F and 0xE0-0xFC.
  EXPECT_FALSE(translation_fits("<menu>", "<me\x80u>"));
  EXPECT_FALSE(translation_fits("<menu>", "<me\xFDu>"));
}

TEST(MessageCatalogue, TakesTheTranslationsThatFitAndShowsTheOriginalOtherwise) {
  TextCatalogue texts;
  EXPECT_EQ(texts.take({{" [ 終　    　了 ] ", " [     Quit     ] "},
                        {"<menu>", "<main menu>"},  // too long: the original stays
                        {"<switch>", "<sw😀h>"},     // no Shift-JIS for the emoji
                        {"off", "aus"}}),
            2);
  EXPECT_EQ(texts.size(), 2);
  EXPECT_EQ(shown_text(texts, " [ 終　    　了 ] "), " [     Quit     ] ");
  EXPECT_EQ(shown_text(texts, "off"), "aus");
  EXPECT_EQ(shown_text(texts, "<menu>"), "<menu>");
  EXPECT_EQ(shown_text(texts, "<switch>"), "<switch>");
  // An empty catalogue still converts: the original comes back in Shift-JIS, not in UTF-8.
  EXPECT_EQ(shown_text(TextCatalogue(), " [ 終　    　了 ] "), sjis(" [ 終　    　了 ] "));
}

}  // namespace

}  // namespace quon
