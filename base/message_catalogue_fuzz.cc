// The catalogue reader over arbitrary bytes: a catalogue is a file beside the programs that any
// copy of the tree may hold, and whatever it holds, reading it must neither crash nor read past
// it, and what the screen takes from it must fit.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/message_catalogue.h"
#include "base/sjis.h"

#include "tests/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<CatalogueEntry> entries;
  bool read = read_catalogue_entries(bytes, entries);
  check(read || entries.empty());
  TextCatalogue texts;
  int taken = texts.take(entries);
  check(taken >= 0 && taken <= static_cast<int>(entries.size()));
  for (const CatalogueEntry& entry : entries) {
    check(entry.original.size() <= size && entry.translation.size() <= size);
    if (const std::string* shown = texts.find(entry.original)) {
      check(translation_fits(sjis(entry.original), *shown));
    }
  }
  return 0;
}
