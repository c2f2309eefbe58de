#include "host/screen_language.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "host/installed_places.h"

namespace quon {

namespace {

// A catalogue of the screen's texts is a few kilobytes; a file far larger is none of ours.
constexpr off_t kLargestCatalogue = 1 << 20;

const char* set_variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// A part of a locale name that may become part of a path: letters, digits, "-" and "_".
bool plain_part(std::string_view part) {
  return std::all_of(part.begin(), part.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

void add(std::vector<std::string>& names, std::string name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

// The catalogue names a locale name stands for, as gettext tries them: "en_GB.UTF-8@euro" gives
// en_GB@euro, en_GB, en@euro and en (the character set does not matter: every catalogue is
// UTF-8, shown in Shift-JIS). C, POSIX and Japanese give the original texts ("").
void add_locale_name(std::string_view locale, std::vector<std::string>& names) {
  std::string_view modifier;
  if (size_t at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at + 1);
    locale = locale.substr(0, at);
  }
  if (size_t dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
  std::string_view language = locale, territory;
  if (size_t underscore = locale.find('_'); underscore != std::string_view::npos) {
    language = locale.substr(0, underscore);
    territory = locale.substr(underscore + 1);
  }
  if (language == "C" || language == "POSIX" || language == "ja") {
    add(names, "");
    return;
  }
  if (language.empty() || !plain_part(language) || !plain_part(territory) ||
      !plain_part(modifier)) {
    return;
  }
  const std::string with_modifier = modifier.empty() ? "" : "@" + std::string(modifier);
  if (!territory.empty()) {
    std::string both = std::string(language) + "_" + std::string(territory);
    if (!modifier.empty()) add(names, both + with_modifier);
    add(names, both);
  }
  if (!modifier.empty()) add(names, std::string(language) + with_modifier);
  add(names, std::string(language));
}

bool is_c_locale(std::string_view locale) {
  return locale == "C" || locale == "POSIX" || locale.starts_with("C.") || locale.starts_with("C@");
}

// The whole file, when it is a plain file of a catalogue's size.
bool read_small_file(const std::string& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestCatalogue;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    bytes.resize(done);
  }
  close(fd);
  return ok;
}

}  // namespace

std::vector<std::string> wanted_languages() {
  std::vector<std::string> names;
  if (const char* chosen = set_variable("QUON_LANG")) add_locale_name(chosen, names);
  const char* locale = set_variable("LC_ALL");
  if (locale == nullptr) locale = set_variable("LC_MESSAGES");
  if (locale == nullptr) locale = set_variable("LANG");
  if (locale != nullptr && !is_c_locale(locale)) {
    if (const char* list = set_variable("LANGUAGE")) {
      std::string_view rest = list;
      while (!rest.empty()) {
        size_t colon = rest.find(':');
        add_locale_name(rest.substr(0, colon), names);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      }
    }
    add_locale_name(locale, names);
    add(names, "en");
  }
  add(names, "");
  names.erase(std::find(names.begin(), names.end(), "") + 1, names.end());
  return names;
}

TextCatalogue chosen_screen_texts(const std::string& system_directory) {
  for (const std::string& language : wanted_languages()) {
    if (language.empty()) break;
    std::string bytes;
    std::vector<CatalogueEntry> entries;
    if (!read_small_file(shipped_catalogue(system_directory, language), bytes) ||
        !read_catalogue_entries(bytes, entries)) {
      continue;
    }
    TextCatalogue texts;
    if (texts.take(entries) > 0) return texts;
  }
  return {};
}

}  // namespace quon
