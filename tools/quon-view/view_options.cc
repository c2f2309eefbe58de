/*
 * Turns the command line into a ViewOptions in one pass over the words, then checks what can be
 * judged only once all of them are seen, such as options that need each other. The environment's
 * setting comes in by a second call, which must follow the parsing because it looks at whether the
 * option has already chosen a coding. Both calls hand back an Outcome: the first wrong thing found
 * ends the work with its message, and the options may by then be partly filled.
 */
#include "tools/quon-view/view_options.h"

#include <cstdlib>

namespace quon {

// The defaults told here are set in ViewOptions (bar 1, coding auto), so a change there needs one
// here.
const char kViewUsage[] =
    "usage: quon-view [--encoding E] FILE...\n"
    "       quon-view --render WAV [--bar N] FILE\n"
    "Shows each FILE in turn on the whole terminal (at least 80 x 25): a MIDI file (SMF) as a\n"
    "picture of its bars, meter and tempo changes, markers, and one lane of notes per track and\n"
    "channel, which it can play; a song of Recomposer (RCP, MCP, R36, G36, G18) as the picture\n"
    "of its conversion by rcp2smf, made in memory; any other file, and with t an SMF's SLG\n"
    "text, as text in the terminal's encoding (from UTF-8, Shift-JIS or Latin-1, as the\n"
    "bytes tell).\n"
    "keys of the picture:\n"
    "  Left Right          the cursor one cell (a bar, or part of one, or several)\n"
    "  PgUp PgDn Home End  a page back or on, the first or the last bar\n"
    "  Up Down             the lane whose notes the cursor's line tells\n"
    "  + -                 zoom in and out (16 cells a bar to 64 bars a cell)\n"
    "  p                   play from the bar under the cursor; Space stops\n"
    "  t                   the SLG text; t or q comes back\n"
    "  q Esc               the next file, or back to quon\n"
    "options:\n"
    "  --render WAV   write the song as a WAV file through the player, without a screen\n"
    "  --bar N        with --render: from bar N on (default 1)\n"
    "  --encoding E   the names and texts in E: auto (the default: UTF-8, else Shift-JIS,\n"
    "                 else Latin-1, as the bytes tell), utf-8, shift-jis or latin-1\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "environment:\n"
    "  QUON_PLAYER     the player: unset, fluidsynth with a General MIDI soundfont, else\n"
    "                  timidity; \"fluidsynth\", \"timidity\", \"none\", or a command line (words\n"
    "                  without a shell) that gets the MIDI file as its last argument\n"
    "  QUON_SOUNDFONT  fluidsynth's soundfont (default: the first found of\n"
    "                  /usr/share/sounds/sf2/default-GM.sf2 and the like)\n"
    "  QUON_VIEW_ENCODING  as --encoding, where it is not given\n";

namespace {

// Takes digits alone, so a sign, a space or an empty text is refused. At most nine digits means at
// most 999999999, which fits a 32-bit int, so atoi cannot overflow. On refusal `value` is left as
// it was.
bool whole_number(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::atoi(text.c_str());
  return true;
}

}  // namespace

Outcome parse_view_options(int argc, const char* const* argv, ViewOptions& options) {
  bool names_only = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An empty word and a lone "-" are too short to be options and count as file names.
    if (names_only || arg.size() < 2 || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    // Moves `i` past the value, so the loop does not take it again as a file or an option. A value
    // may itself begin with a dash.
    auto next_value = [&](std::string& value) {
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    std::string bar, coding;
    // "--encoding=" has 11 characters, so the value starts at index 11; cutting the word back lets
    // both spellings share one branch below.
    bool coding_in_word = arg.starts_with("--encoding=");
    if (coding_in_word) {
      coding = arg.substr(11);
      arg = "--encoding";
    }
    if (arg == "--") {
      names_only = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--render") {
      if (!next_value(options.render)) return Outcome::Failed("--render needs a WAV file name");
    } else if (arg == "--bar") {
      if (!next_value(bar) || !whole_number(bar, options.bar) || options.bar < 1) {
        return Outcome::Failed("--bar needs a bar number from 1");
      }
    } else if (arg == "--encoding") {
      // With the value in the word itself, next_value is not called and the following word stays a
      // file name.
      if ((!coding_in_word && !next_value(coding)) || !coding_choice_of(coding, options.coding)) {
        return Outcome::Failed("--encoding takes auto, utf-8, shift-jis or latin-1");
      }
      options.coding_given = true;
    } else {
      return Outcome::Failed("unknown option " + arg);
    }
  }
  // Before the checks on files, so that "--help" alone succeeds; an unknown option beside it has
  // already failed in the loop.
  if (options.help || options.version) return Outcome::Done();
  if (options.files.empty()) return Outcome::Failed("no file given");
  if (!options.render.empty() && options.files.size() != 1) {
    return Outcome::Failed("--render writes one file at a time");
  }
  if (options.render.empty() && options.bar != 1)
    return Outcome::Failed("--bar goes with --render");
  return Outcome::Done();
}

Outcome take_coding_setting(const std::string& setting, ViewOptions& options) {
  // A setting that gives way to the option is not looked at, so a wrong one does no harm then.
  if (options.coding_given || setting.empty()) return Outcome::Done();
  if (!coding_choice_of(setting, options.coding)) {
    return Outcome::Failed("QUON_VIEW_ENCODING is " + setting +
                           ": it takes auto, utf-8, shift-jis or latin-1");
  }
  return Outcome::Done();
}

}  // namespace quon
