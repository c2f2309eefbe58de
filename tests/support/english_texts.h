// The screens in English for a test: the build's English catalogue (share/locale/en.po,
// compiled into <build>/bin/locale) on the screen while the test runs, and what the English
// screens are held to against the originals. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/message_catalogue.h"
#include "ui/screen.h"

namespace quon {

// The entries of the build's catalogue of `language`; none when it is not built.
inline std::vector<CatalogueEntry> built_catalogue_entries(const std::string& language) {
  std::ifstream file(
      std::string(QUON_BUILD_DIR) + "/bin/locale/" + language + "/LC_MESSAGES/quon.mo",
      std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<CatalogueEntry> entries;
  read_catalogue_entries(bytes, entries);
  return entries;
}

// The English texts from construction to destruction; the original texts again after. Make it
// after the screen is reset (scripted_keys::install resets it to the original texts).
class EnglishTexts {
 public:
  EnglishTexts() {
    std::vector<CatalogueEntry> entries = built_catalogue_entries("en");
    EXPECT_FALSE(entries.empty()) << "the English catalogue is not built";
    the_screen().texts.take(entries);
  }
  ~EnglishTexts() { the_screen().texts = TextCatalogue(); }
  EnglishTexts(const EnglishTexts&) = delete;
  EnglishTexts& operator=(const EnglishTexts&) = delete;
};

// An English screen keeps the original's layout: every cell in the same colours and effects.
inline void expect_same_colours(const ScreenGrid& original, const ScreenGrid& english,
                                const std::string& what) {
  ASSERT_EQ(original.cells.size(), english.cells.size()) << what;
  for (int r = 1; r <= original.rows; ++r) {
    for (int c = 1; c <= original.columns; ++c) {
      EXPECT_EQ(english.at(r, c).attribute, original.at(r, c).attribute)
          << what << ": the colour at " << r << "," << c;
    }
  }
}

}  // namespace quon
