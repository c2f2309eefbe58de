// The language of the full screen's texts: chosen from the environment as GNU gettext chooses a
// program's, and its catalogue read from where the programs lie.
//
// The original texts (Japanese, and the English of the original) are the source; the C and
// POSIX locales and Japanese show them. QUON_LANG, when set, comes before the locale for one run.
// The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; unless it is
// C or POSIX (C.UTF-8 included), LANGUAGE's list of languages comes before it, as in gettext.
// A language other than Japanese without a catalogue of its own shows English, what a user who
// does not read Japanese expects of an untranslated program. No installed system locale is
// needed: quon reads its catalogues itself.
#pragma once

#include <string>
#include <vector>

#include "base/message_catalogue.h"

namespace quon {

// The catalogues to try, most wanted first, by their names ("en_GB", "en"); an empty name stands
// for the original texts and ends the list. It always ends so.
std::vector<std::string> wanted_languages();

// The texts of the first wanted language whose catalogue, for the full-screen system in
// `system_directory` (host/installed_places.h), reads; empty (the original texts) when none does,
// so a missing or broken catalogue never stops the program.
TextCatalogue chosen_screen_texts(const std::string& system_directory);

}  // namespace quon
