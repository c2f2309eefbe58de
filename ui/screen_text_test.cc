/*
 * Checks the lookup on a single text, with and without a catalogue, and then the compiled
 * catalogues themselves as data. The second test finds its languages by listing the build's locale
 * directory, so a new language is covered without a change here.
 */
#include "ui/screen_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/sjis.h"
#include "tests/support/english_texts.h"
#include "ui/screen.h"

namespace quon {

namespace {

TEST(ScreenText, TheOriginalWithoutACatalogueAndTheTranslationWithOne) {
  // Starts from the original texts, whatever catalogue an earlier test left on the screen.
  ResetScreen();
  EXPECT_EQ(ScreenText(" [ 終　    　了 ] "), sjis(" [ 終　    　了 ] "));
  {
    // The English texts last as long as this block; the check after it expects the original again.
    EnglishTexts english;
    EXPECT_EQ(ScreenText(" [ 終　    　了 ] "), " [     Quit     ] ");
    EXPECT_EQ(ScreenText("a text of no catalogue"), "a text of no catalogue");
  }
  EXPECT_EQ(ScreenText(" [ 終　    　了 ] "), sjis(" [ 終　    　了 ] "));
}

// Every entry of every catalogue the build compiled (share/locale/*.po): its translation takes
// exactly the cells of its original and keeps "[y]es / [n]o" in place, so it is shown.
TEST(ScreenText, EveryTranslationOfEveryCatalogueFitsItsOriginal) {
  const std::filesystem::path locale = std::string(QUON_BUILD_DIR) + "/bin/locale";
  int languages = 0;
  for (const auto& directory : std::filesystem::directory_iterator(locale)) {
    const std::string language = directory.path().filename().string();
    const std::vector<CatalogueEntry> entries = built_catalogue_entries(language);
    // Without this check an empty list would pass, since the loop below would have nothing to
    // test.
    EXPECT_FALSE(entries.empty()) << language << ": no texts read";
    for (const CatalogueEntry& entry : entries) {
      std::string original, translation;
      EXPECT_TRUE(sjis_from_utf8(entry.original, original)) << language << ": " << entry.original;
      EXPECT_TRUE(sjis_from_utf8(entry.translation, translation))
          << language << ": " << entry.translation << " has a character Shift-JIS lacks";
      // Both sizes are counted in Shift-JIS bytes, which equal cells; the UTF-8 lengths would not.
      EXPECT_TRUE(translation_fits(original, translation))
          << language << ": \"" << entry.translation << "\" (" << translation.size()
          << " cells) for \"" << entry.original << "\" (" << original.size() << " cells)";
    }
    TextCatalogue texts;
    // The count that take returns must match the list, so no entry may be dropped on the way in.
    EXPECT_EQ(texts.take(entries), static_cast<int>(entries.size())) << language;
    ++languages;
  }
  // Guards against an empty directory, for which the loop would check nothing.
  EXPECT_GE(languages, 1);  // English at least
}

}  // namespace

}  // namespace quon
