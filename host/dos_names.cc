#include "host/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_set>

#include "base/sjis.h"

namespace quon {

namespace {

// ASCII characters that DOS allowed in a file name besides letters and digits.
bool is_dos_name_ascii(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_{}~").find(c) != std::string_view::npos;
}

// Length of the UTF-8 sequence at `text[i]`, or 1 for a byte that starts none, so that a walk
// over bad input always advances and keeps the good bytes after a bad one.
size_t utf8_length_at(std::string_view text, size_t i) {
  uint8_t b = static_cast<uint8_t>(text[i]);
  size_t length = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 1;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// Appends the Shift-JIS form of one host character when DOS allowed it in a name; false when it
// did not. A non-ASCII character must become a Japanese character: CP932 turns a few symbols
// (U+00A5, U+203E) into ASCII bytes, which would then stand for another name.
bool append_dos_character(std::string_view utf8, std::string& out) {
  if (utf8.size() == 1) {
    if (!is_dos_name_ascii(utf8[0])) return false;
    out += utf8[0];
    return true;
  }
  std::string sjis_text;
  if (!sjis_from_utf8(utf8, sjis_text)) return false;
  uint8_t first = static_cast<uint8_t>(sjis_text.empty() ? 0 : sjis_text[0]);
  bool double_byte = sjis_text.size() == 2 && is_text_lead_byte(first);
  bool half_width_katakana = sjis_text.size() == 1 && first >= 0xA1 && first <= 0xDF;
  if (!double_byte && !half_width_katakana) return false;
  out += sjis_text;
  return true;
}

// The Shift-JIS text of the characters of a host text that DOS allowed, in order; `complete`
// tells whether every character was one of them.
std::string dos_characters(std::string_view host_text, bool& complete) {
  std::string out;
  complete = true;
  for (size_t i = 0; i < host_text.size();) {
    size_t length = utf8_length_at(host_text, i);
    if (!append_dos_character(host_text.substr(i, length), out)) complete = false;
    i += length;
  }
  return out;
}

// The whole characters at the start of a Shift-JIS text that fit in `limit` bytes; a
// double-byte character is never cut.
std::string first_characters(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    size_t width =
        is_text_lead_byte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return std::string(text.substr(0, end));
}

// What an alias is made of. The base (the host name without its last extension) tells which
// names share a number.
struct AliasParts {
  std::string stem;       // up to six bytes, upper case; "_" when no character is usable
  std::string extension;  // up to three bytes, upper case
  std::string base;       // the host name up to its last dot
};

AliasParts alias_parts(std::string_view host_name) {
  // Leading dots belong to hidden names (".bashrc"), not to an extension.
  size_t leading = host_name.find_first_not_of('.');
  if (leading == std::string_view::npos) leading = host_name.size();
  std::string_view rest = host_name.substr(leading);
  size_t dot = rest.rfind('.');
  std::string_view base = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : rest.substr(dot + 1);

  AliasParts parts;
  bool complete = false;
  parts.stem = dos_upper(first_characters(dos_characters(base, complete), 6));
  if (parts.stem.empty()) parts.stem.push_back('_');
  parts.extension = dos_upper(first_characters(dos_characters(extension, complete), 3));
  parts.base = std::string(host_name.substr(0, leading + base.size()));
  return parts;
}

// "MYSONG~1.MID"; numbers of two or more digits take bytes from the stem, as VFAT does.
std::string make_alias(const std::string& stem, int number, const std::string& extension) {
  std::string digits = std::to_string(number);
  std::string cut = first_characters(stem, 8 - 1 - digits.size());
  std::string alias = cut + "~" + digits;
  if (!extension.empty()) alias += "." + extension;
  return alias;
}

void hand_out(DirectoryAliases& given, const std::string& host_name, const std::string& dos_name) {
  given.dos_of_host[host_name] = dos_name;
  given.host_of_dos[dos_name] = host_name;
}

}  // namespace

std::string dos_upper(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    if (is_text_lead_byte(static_cast<uint8_t>(out[i]))) {
      ++i;  // the second byte may look like a lower-case letter
    } else if (out[i] >= 'a' && out[i] <= 'z') {
      out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
  }
  return out;
}

bool dos_name_if_fits(std::string_view host_name, std::string& dos_name) {
  dos_name.clear();
  if (host_name.size() > 12 * 4) return false;  // more than any 8.3 name could take in UTF-8
  size_t dot = host_name.find('.');
  if (dot != std::string_view::npos && host_name.find('.', dot + 1) != std::string_view::npos) {
    return false;
  }
  std::string_view base = host_name.substr(0, dot);
  bool base_complete = false;
  bool extension_complete = true;
  std::string base_text = dos_characters(base, base_complete);
  std::string extension_text;
  if (dot != std::string_view::npos) {
    extension_text = dos_characters(host_name.substr(dot + 1), extension_complete);
    // "NAME." is not a name DOS could hold: it reads it as "NAME".
    if (extension_text.empty()) return false;
  }
  if (!base_complete || !extension_complete || base_text.empty() || base_text.size() > 8 ||
      extension_text.size() > 3) {
    return false;
  }
  std::string name = base_text;
  if (dot != std::string_view::npos) name += "." + extension_text;
  dos_name = dos_upper(name);
  return true;
}

std::vector<std::string> dos_names_of_directory(const std::vector<std::string>& host_names) {
  DirectoryAliases fresh;
  return dos_names_keeping(host_names, fresh);
}

std::vector<std::string> dos_names_keeping(const std::vector<std::string>& host_names,
                                           DirectoryAliases& given) {
  std::vector<std::string> dos_names(host_names.size());
  std::vector<size_t> order;  // the names not seen before
  for (size_t i = 0; i < host_names.size(); ++i) {
    auto known = given.dos_of_host.find(host_names[i]);
    if (known != given.dos_of_host.end()) {
      dos_names[i] = known->second;
    } else {
      order.push_back(i);
    }
  }
  if (order.empty()) return dos_names;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return host_names[a] < host_names[b]; });
  order.erase(std::unique(order.begin(), order.end(),
                          [&](size_t a, size_t b) { return host_names[a] == host_names[b]; }),
              order.end());

  std::unordered_set<std::string_view> present;  // filled when a holder's presence matters
  auto is_present = [&](const std::string& name) {
    if (present.empty()) present.insert(host_names.begin(), host_names.end());
    return present.count(name) != 0;
  };

  // Real 8.3 names first, so that no alias can take one; of names that differ only by letter
  // case the first in sorted order keeps it.
  std::vector<size_t> to_alias;
  for (size_t i : order) {
    const std::string& name = host_names[i];
    if (name == "." || name == "..") {
      hand_out(given, name, name);
      continue;
    }
    std::string fitting;
    if (dos_name_if_fits(name, fitting)) {
      auto holder = given.host_of_dos.find(fitting);
      if (holder == given.host_of_dos.end()) {
        hand_out(given, name, fitting);
        continue;
      }
      std::string own;
      if (!is_present(holder->second) && dos_name_if_fits(holder->second, own) && own == fitting) {
        // Its holder had it as its own name and has gone; should it come back it is a new name.
        given.dos_of_host.erase(holder->second);
        hand_out(given, name, fitting);
        continue;
      }
    }
    to_alias.push_back(i);
  }

  // Aliases, one stem after the other. Within a stem each distinct base gets one number, in the
  // order its first name comes in the sorted names, so "My Song.mid" and "My Song.slg" share it;
  // when a base holds two names with the same alias extension ("a b.mid", "a b.midi"), the second
  // one is numbered as a base of its own.
  std::vector<AliasParts> parts(host_names.size());
  using UnitKey = std::pair<std::string, int>;  // base, and which repeat of an extension
  std::map<std::string, std::vector<std::vector<size_t>>> units_by_stem;
  std::map<UnitKey, size_t> unit_of;
  std::map<std::pair<std::string, std::string>, int> repeats;  // base, extension
  for (size_t i : to_alias) {
    parts[i] = alias_parts(host_names[i]);
    UnitKey key{parts[i].base, repeats[{parts[i].base, parts[i].extension}]++};
    std::vector<std::vector<size_t>>& units = units_by_stem[parts[i].stem];
    auto [unit, is_new] = unit_of.emplace(key, units.size());
    if (is_new) units.emplace_back();
    units[unit->second].push_back(i);
  }

  for (const auto& stem_units : units_by_stem) {
    const std::string& stem = stem_units.first;
    int& number = given.next_number.try_emplace(stem, 1).first->second;
    for (const std::vector<size_t>& unit : stem_units.second) {
      // A number is free when it gives no name of the unit an 8.3 name already given.
      auto is_free = [&](int n) {
        return std::none_of(unit.begin(), unit.end(), [&](size_t i) {
          return given.host_of_dos.count(make_alias(stem, n, parts[i].extension)) != 0;
        });
      };
      // A base seen before keeps its number where it can ("My Song.slg" made beside an earlier
      // "My Song.mid"); numbers already passed are never given again.
      const std::string& base = parts[unit.front()].base;
      auto known = given.number_of_base.find(base);
      int chosen = 0;
      if (known != given.number_of_base.end() && is_free(known->second)) {
        chosen = known->second;
      } else {
        while (!is_free(number)) ++number;
        chosen = number++;
        given.number_of_base.try_emplace(base, chosen);
      }
      for (size_t i : unit)
        hand_out(given, host_names[i], make_alias(stem, chosen, parts[i].extension));
    }
  }
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (dos_names[i].empty()) dos_names[i] = given.dos_of_host[host_names[i]];
  }
  return dos_names;
}

long find_by_dos_name(const std::vector<std::string>& host_names, const std::string& dos_name) {
  bool plain = dos_name.find('~') == std::string::npos;
  for (char c : dos_name) plain = plain && static_cast<uint8_t>(c) < 0x80;
  std::string fitting;
  if (plain && dos_name_if_fits(dos_name, fitting) && fitting == dos_name) {
    // Only host names that equal it but for the case of letters have this 8.3 name, and of
    // those the first in sorted order keeps it.
    long found = -1;
    for (size_t i = 0; i < host_names.size(); ++i) {
      const std::string& name = host_names[i];
      if (name.size() != dos_name.size() || dos_upper(name) != dos_name) continue;
      if (found < 0 || name < host_names[found]) found = static_cast<long>(i);
    }
    return found;
  }
  std::vector<std::string> dos_names = dos_names_of_directory(host_names);
  for (size_t i = 0; i < dos_names.size(); ++i) {
    if (dos_names[i] == dos_name) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace quon
