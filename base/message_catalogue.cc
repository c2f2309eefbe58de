#include "base/message_catalogue.h"

#include <cstdint>

#include "base/sjis.h"

namespace quon {

namespace {

// The .mo file's first word, as the writer's byte order leaves it.
constexpr uint32_t kMagic = 0x950412DE;
constexpr uint32_t kMagicSwapped = 0xDE120495;
// Far more than the screen has texts; a count above it is no catalogue of ours.
constexpr uint32_t kMostEntries = 100000;
constexpr std::string_view kAnswers = "[y]es / [n]o";

struct MoReader {
  std::string_view bytes;
  bool swapped = false;

  bool word(uint64_t offset, uint32_t& value) const {
    if (offset + 4 > bytes.size()) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      int shift = swapped ? 8 * (3 - i) : 8 * i;
      v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << shift;
    }
    value = v;
    return true;
  }

  // Text k of the table at `table`: its length and offset, both inside the file.
  bool text(uint32_t table, uint32_t k, std::string_view& out) const {
    uint32_t length = 0, offset = 0;
    uint64_t entry = uint64_t{table} + uint64_t{k} * 8;
    if (!word(entry, length) || !word(entry + 4, offset)) return false;
    if (uint64_t{offset} + length > bytes.size()) return false;
    out = bytes.substr(offset, length);
    return true;
  }
};

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The header's "charset=" value, lowered; empty when it names none.
std::string header_charset(std::string_view header) {
  size_t at = header.find("charset=");
  if (at == std::string_view::npos) return {};
  std::string charset;
  for (size_t i = at + 8; i < header.size(); ++i) {
    char c = header[i];
    if (c == '\n' || c == ' ' || c == ';' || c == '\t') break;
    charset += lower(c);
  }
  return charset;
}

}  // namespace

bool read_catalogue_entries(std::string_view bytes, std::vector<CatalogueEntry>& entries) {
  entries.clear();
  MoReader mo{bytes};
  uint32_t magic = 0, revision = 0, count = 0, originals = 0, translations = 0;
  if (!mo.word(0, magic)) return false;
  if (magic == kMagicSwapped) {
    mo.swapped = true;
  } else if (magic != kMagic) {
    return false;
  }
  if (!mo.word(4, revision) || !mo.word(8, count) || !mo.word(12, originals) ||
      !mo.word(16, translations)) {
    return false;
  }
  // Major revisions 0 and 1 share the tables read here.
  if ((revision >> 16) > 1 || count > kMostEntries) return false;

  std::vector<CatalogueEntry> read;
  bool utf8 = false;
  for (uint32_t k = 0; k < count; ++k) {
    std::string_view original, translation;
    if (!mo.text(originals, k, original) || !mo.text(translations, k, translation)) return false;
    if (original.empty()) {
      std::string charset = header_charset(translation);
      utf8 = charset == "utf-8" || charset == "utf8";
      continue;
    }
    // A context ("context" 0x04 "text") or plural forms ("text" 0 "plural") the screen never asks
    // for; an empty translation stands for none.
    if (original.find('\x04') != std::string_view::npos ||
        original.find('\0') != std::string_view::npos || translation.empty()) {
      continue;
    }
    read.push_back({std::string(original), std::string(translation)});
  }
  if (!utf8) return false;
  entries = std::move(read);
  return true;
}

bool translation_fits(std::string_view original, std::string_view translation) {
  if (translation.size() != original.size()) return false;
  // Characters only: a double-byte character whole, or a single byte that shows as one (ASCII
  // or half-width katakana); no control byte, no graphic code of the frames.
  for (size_t i = 0; i < translation.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(translation[i]);
    if (is_text_lead_byte(b)) {
      if (++i == translation.size()) return false;
      continue;
    }
    if (!((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF))) return false;
  }
  for (size_t at = original.find(kAnswers); at != std::string_view::npos;
       at = original.find(kAnswers, at + 1)) {
    if (translation.substr(at, kAnswers.size()) != kAnswers) return false;
  }
  return true;
}

int TextCatalogue::take(const std::vector<CatalogueEntry>& entries) {
  int taken = 0;
  for (const CatalogueEntry& entry : entries) {
    std::string original, translation;
    if (!sjis_from_utf8(entry.original, original) ||
        !sjis_from_utf8(entry.translation, translation) ||
        !translation_fits(original, translation)) {
      continue;
    }
    translations_[entry.original] = std::move(translation);
    ++taken;
  }
  return taken;
}

const std::string* TextCatalogue::find(std::string_view original) const {
  auto found = translations_.find(original);
  return found == translations_.end() ? nullptr : &found->second;
}

std::string shown_text(const TextCatalogue& texts, std::string_view original) {
  if (const std::string* translation = texts.find(original)) return *translation;
  return sjis(original);
}

}  // namespace quon
