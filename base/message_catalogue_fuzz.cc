// The catalogue reader over arbitrary bytes: a catalogue is a file beside the programs that any
// copy of the tree may hold, and whatever it holds, reading it must neither crash nor read past
// it, and what the screen takes from it must fit.
//
// An input whose first byte is odd is the texts of a catalogue laid out whole as msgfmt lays one
// out (in the byte order its bit 1 gives), so that the fuzzer reaches the entries and their
// fitting from an empty corpus: the rest of the input cut at each NUL into originals and
// translations by turns (an empty original left out: only the header has that key), each
// translation cut or padded to its original's length where bit 2 is set (most of those fit), the
// header naming another character set than UTF-8 where bit 3 is. Laid out in UTF-8, it must be
// read.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/message_catalogue.h"
#include "base/sjis.h"

#include "tests/support/compiled_catalogue.h"
#include "tests/support/fuzz_support.h"

namespace {

std::string catalogue_around(std::string_view input) {
  const uint8_t choices = static_cast<uint8_t>(input[0]);
  std::vector<std::string> texts;
  std::string_view rest = input.substr(1);
  for (size_t cut; (cut = rest.find('\0')) != std::string_view::npos; rest.remove_prefix(cut + 1)) {
    texts.emplace_back(rest.substr(0, cut));
  }
  texts.emplace_back(rest);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    if (texts[i].empty()) continue;  // the header's key: a catalogue has one
    std::string translation = texts[i + 1];
    if ((choices & 4) != 0) translation.resize(texts[i].size(), ' ');
    pairs.emplace_back(texts[i], translation);
  }
  return quon::compiled_catalogue(
      pairs, (choices & 2) != 0,
      (choices & 8) != 0 ? "Content-Type: text/plain; charset=EUC-JP\n" : quon::kUtf8Header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  std::string laid_out;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1) != 0) {
    laid_out = catalogue_around(bytes);
    bytes = laid_out;
  }
  std::vector<CatalogueEntry> entries;
  bool read = read_catalogue_entries(bytes, entries);
  check(read || entries.empty());
  // A catalogue laid out whole in UTF-8 is read, whatever its texts.
  if (!laid_out.empty() && (data[0] & 8) == 0) check(read);
  TextCatalogue texts;
  int taken = texts.take(entries);
  check(taken >= 0 && taken <= static_cast<int>(entries.size()));
  for (const CatalogueEntry& entry : entries) {
    check(entry.original.size() <= bytes.size() && entry.translation.size() <= bytes.size());
    if (const std::string* shown = texts.find(entry.original)) {
      check(translation_fits(sjis(entry.original), *shown));
    }
  }
  return 0;
}
