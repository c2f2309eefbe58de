// The translations of the full screen's texts: a compiled GNU gettext catalogue (an .mo file) read
// into the texts that may stand for the originals on the grid.
//
// The original texts are the keys, in UTF-8 as the sources write them; a translation is taken only
// where it takes exactly the cells of its original, so that no layout moves whatever a catalogue
// holds. A text without a fitting translation is shown as the original.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quon {

// Marks an original screen text that a table keeps for later, so that the catalogue's template
// (xgettext, keyword original_text) finds it; ScreenText (ui/screen_text.h) looks it up when it
// is shown.
constexpr const char* original_text(const char* utf8) {
  return utf8;
}

// One text of a catalogue: the original and its translation, both UTF-8.
struct CatalogueEntry {
  std::string original;
  std::string translation;
};

// The entries of a compiled catalogue, in the file's order, without its header. False, and no
// entries, when the bytes are no .mo file of either byte order, a table or a text lies outside
// them, or the header names a character set other than UTF-8. Entries with a context or plural
// forms, and empty translations, are left out: the screen asks for neither.
bool read_catalogue_entries(std::string_view bytes, std::vector<CatalogueEntry>& entries);

// Whether a translation can be drawn where its original is (both Shift-JIS): exactly as many
// bytes, so as many cells; no control byte; and every "[y]es / [n]o" of the original at the same
// place in the translation, where the yes/no selector paints its answers.
bool translation_fits(std::string_view original, std::string_view translation);

// The screen's texts in one language: each original (UTF-8) with its fitting translation, in
// Shift-JIS. Empty, it stands for the original texts.
class TextCatalogue {
 public:
  // Takes the entries whose translation converts to Shift-JIS and fits; gives how many.
  int take(const std::vector<CatalogueEntry>& entries);
  // The translation of an original, or null where there is none.
  const std::string* find(std::string_view original) const;
  bool empty() const { return translations_.empty(); }
  int size() const { return static_cast<int>(translations_.size()); }

 private:
  std::map<std::string, std::string, std::less<>> translations_;
};

// The Shift-JIS text to show for an original: its translation in `texts`, else the original.
std::string shown_text(const TextCatalogue& texts, std::string_view original);

}  // namespace quon
