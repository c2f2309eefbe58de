#include "host/screen_language.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/installed_places.h"
#include "tests/support/compiled_catalogue.h"
#include "tests/support/environment_guard.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

const char* const kVariables[] = {"QUON_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// The environment of one case: the variables named set, every other of them unset.
void set_only(EnvironmentGuard& guard,
              const std::vector<std::pair<const char*, const char*>>& set) {
  for (const char* name : kVariables) guard.unset(name);
  for (const auto& [name, value] : set) guard.set(name, value);
}

TEST(ScreenLanguage, TheLocaleChoosesAsGettextDoesAndJapaneseAndCAreTheOriginals) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> set;
    std::vector<std::string> wanted;
  };
  const std::vector<Case> cases = {
      {{}, {""}},
      {{{"LANG", "C"}}, {""}},
      {{{"LANG", "POSIX"}}, {""}},
      {{{"LANG", "C.UTF-8"}}, {""}},
      {{{"LANG", "ja_JP.UTF-8"}}, {""}},
      {{{"LANG", "ja_JP.eucJP"}}, {""}},
      {{{"LANG", "en_US.UTF-8"}}, {"en_US", "en", ""}},
      {{{"LANG", "en"}}, {"en", ""}},
      {{{"LANG", "en_GB.ISO-8859-1@euro"}}, {"en_GB@euro", "en_GB", "en@euro", "en", ""}},
      // Another language without Japanese in sight: English where it has no catalogue.
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de", "en", ""}},
      // LC_ALL, then LC_MESSAGES, then LANG; an empty one counts as unset.
      {{{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {""}},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}},
       {"en_US", "en", ""}},
      {{{"LC_MESSAGES", "C"}, {"LANG", "en_US.UTF-8"}}, {""}},
      // LANGUAGE's list first, but not under C, C.UTF-8 or POSIX (a Japanese reader's default).
      {{{"LANGUAGE", "fr:en"}, {"LANG", "de_DE.UTF-8"}}, {"fr", "en", "de_DE", "de", ""}},
      {{{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}}, {""}},
      {{{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}, {""}},
      {{{"LANGUAGE", "en"}}, {""}},
      // QUON_LANG before everything, for one run.
      {{{"QUON_LANG", "en"}, {"LANG", "C.UTF-8"}}, {"en", ""}},
      {{{"QUON_LANG", "en"}}, {"en", ""}},
      {{{"QUON_LANG", "ja"}, {"LANG", "en_US.UTF-8"}}, {""}},
      {{{"QUON_LANG", "de"}, {"LANG", "en_US.UTF-8"}}, {"de", "en_US", "en", ""}},
      // A name that could leave the catalogues' directory is no language.
      {{{"QUON_LANG", "../../etc"}, {"LANG", "C"}}, {""}},
      {{{"LANG", "en/../x_US"}}, {"en", ""}},
  };
  for (const Case& c : cases) {
    EnvironmentGuard guard;
    set_only(guard, c.set);
    std::string named;
    for (const auto& [name, value] : c.set) named += std::string(name) + "=" + value + " ";
    EXPECT_EQ(wanted_languages(), c.wanted) << named;
  }
}

TEST(ScreenLanguage, TheFirstCatalogueThatReadsGivesTheTextsAndNoneGivesTheOriginals) {
  ScratchDirectory tree;  // a build tree: the catalogues beside the system in locale/
  tree.file("bin/quon-system");
  tree.file("bin/locale/en/LC_MESSAGES/quon.mo", compiled_catalogue({{"<menu>", "<MENU>"}}));
  tree.file("bin/locale/de/LC_MESSAGES/quon.mo", "not a catalogue");
  tree.file("bin/locale/fr/LC_MESSAGES/quon.mo", compiled_catalogue({{"<menu>", "<menu*>"}}));
  mkdir((tree / "bin/locale/es/LC_MESSAGES/quon.mo").c_str(), 0755);  // no file at all
  struct Case {
    const char* lang;
    const char* menu;
  } cases[] = {
      {"en_US.UTF-8", "<MENU>"},
      {"fr_FR.UTF-8", "<MENU>"},  // its one text does not fit; English
                                  // is next
      {"de_DE.UTF-8", "<MENU>"},  // a broken catalogue is passed over
      {"es_ES.UTF-8", "<MENU>"},
      {"ja_JP.UTF-8", "<menu>"},
      {"C.UTF-8", "<menu>"},
  };
  for (const Case& c : cases) {
    EnvironmentGuard guard;
    set_only(guard, {{"LANG", c.lang}});
    TextCatalogue texts = chosen_screen_texts(tree / "bin");
    EXPECT_EQ(shown_text(texts, "<menu>"), c.menu) << c.lang;
  }

  // A tree moved without its catalogues, or a directory that holds none: the original texts.
  ScratchDirectory moved;
  moved.file("libexec/quon/quon-system");
  EnvironmentGuard guard;
  set_only(guard, {{"LANG", "en_US.UTF-8"}});
  EXPECT_TRUE(chosen_screen_texts(moved / "libexec/quon").empty());
  EXPECT_TRUE(chosen_screen_texts(moved / "nowhere").empty());
}

TEST(ScreenLanguage, AnInstalledTreeHasItsCataloguesInShareLocale) {
  ScratchDirectory prefix;
  prefix.file("libexec/quon/quon-system");
  const std::string installed = shipped_catalogue(prefix / "libexec/quon", "en");
  EXPECT_TRUE(installed.starts_with(prefix.path() + "/")) << installed;
  EXPECT_TRUE(installed.ends_with("/locale/en/LC_MESSAGES/quon.mo")) << installed;
  EXPECT_EQ(installed.find("libexec"), std::string::npos) << installed;
  std::filesystem::create_directories(std::filesystem::path(installed).parent_path());
  std::ofstream(installed) << compiled_catalogue({{"<menu>", "<MENU>"}});
  EnvironmentGuard guard;
  set_only(guard, {{"QUON_LANG", "en"}});
  EXPECT_EQ(shown_text(chosen_screen_texts(prefix / "libexec/quon"), "<menu>"), "<MENU>");
}

}  // namespace

}  // namespace quon
