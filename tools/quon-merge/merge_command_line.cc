/*
 * Turns the words of the command line into a MergeCommandLine and answers with an empty string, or
 * with the message for the first thing found wrong. One pass over argv takes files and plain flags
 * itself and hands the song-join options that carry a value to merge_option, which gets the value
 * through option_value and translates it with choose or read_gap. Checks that compare several
 * options wait until the pass is over, so the order of the words does not matter to them. When a
 * message comes back, the options hold whatever was read before the error.
 */
#include "merge_command_line.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "libs/output/escaped_name.h"

namespace quon {

// Each option listed here has its branch in parse_merge_command_line or merge_option, so a new one
// needs both places. The default output name is repeated from MergeCommandLine::output and must
// change with it.
const char kMergeUsage[] =
    "usage: quon-merge [options] FILE...\n"
    "Merges MIDI files one after the other into one SMF, as quon's merge does: SMF (.MID), SLG\n"
    "texts (.SLG) and the formats whose converters quon.cfg names, in the order given.\n"
    "  -o, --output FILE  the merged SMF (default SMFmerge.MID here)\n"
    "  --replace          replace the merged SMF (and text) when they exist\n"
    "  --no-replace       never replace them: stop when they exist\n"
    "  --keep-text        keep the merged SLG text beside the SMF (.SLG)\n"
    "  --keep-going       leave out a file that cannot be merged, name it, merge the rest\n"
    "  --end bar|last-note|exact\n"
    "                     where the next song starts: at the first bar line at or after the\n"
    "                     song's end of track (bar, the default) or its last note's release\n"
    "                     (last-note), or at its end of track itself (exact)\n"
    "  --gap BARS         that many whole bars of silence between two songs (default 0)\n"
    "  --seams clean|none at each song's start release the notes still sounding and lift the\n"
    "                     pedals, centre the bend, reset the controllers of the channels used\n"
    "                     (clean), or send nothing (none, the default)\n"
    "  --markers          a marker with each song's title (its first track's name, else its\n"
    "                     file name) where the song starts\n"
    "  --format 0|1       the merged SMF's format: 1, a track per track (the default), or 0,\n"
    "                     one track holding every event\n"
    "  --stack[=channels] the songs side by side, each from bar 1, in the first song's tempo\n"
    "                     and meters (the others' are left out); =channels moves each song\n"
    "                     to channels no song before it uses\n"
    "  --plan[=json]      change nothing; print where each file would start and what it holds\n"
    "                     (=json: as one JSON object, for scripts)\n"
    "  -v, --verbose      a line per step on standard error, and what was written\n"
    "  -q, --quiet        nothing on standard error but what went wrong\n"
    "  -h, --help         this text     --version   the version\n"
    "  --extensions       the extensions of the files it takes, one a line\n"
    "Any number of files can be merged. quon.cfg is $QUON_HOME/quon.cfg when QUON_HOME is set\n"
    "(and nothing else: without one there the run stops), else the first of\n"
    "~/.config/quon/quon.cfg ($XDG_CONFIG_HOME), the $XDG_CONFIG_DIRS and the one that comes\n"
    "with this program. When its compiler is the slgc that lies beside this program\n"
    "(as in the shipped quon.cfg), the SMFs are compiled and the merged text made an SMF here,\n"
    "through slgc's own library: the same code, so the same bytes, with no process per file (a\n"
    "compile template with options of its own still runs slgc as a program). Any other\n"
    "compiler, and every converter, runs as a program.\n";

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE": false when this word is
// not the option; `wrong` says why a value is missing.
bool option_value(std::string_view name, int argc, char** argv, int& i, std::string& value,
                  std::string& wrong) {
  std::string_view word = argv[i];
  if (word == name) {
    // A missing value still returns true: the word was the option, and the caller learns of the
    // trouble from `wrong`. Returning false would send the word on to be reported as an unknown
    // option.
    if (i + 1 >= argc) {
      wrong = std::string(name) + " needs a value";
    } else {
      // Moves the caller's loop index on, so the value is not read again as a file or an option.
      // The value is taken whatever it looks like: "--gap -1" gives "-1", which read_gap then
      // refuses.
      value = argv[++i];
    }
    return true;
  }
  // The size test comes first so that word[name.size()] lies inside the word. "--gap=2" gives "2",
  // "--gap=" gives an empty value that read_gap refuses, and "--gapless=1" does not match because
  // an 'l' stands where the '=' must be.
  if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
    value = std::string(word.substr(name.size() + 1));
    return true;
  }
  return false;
}

// A gap of 0 to 9999 bars (four digits at most: a pause longer than that is no pause).
std::string read_gap(const std::string& value, int& bars) {
  bars = 0;
  // The length limit also keeps the sum in `bars` far from overflow. Once a character fails,
  // `digits` stays false and adding stops: "12" goes 1, then 12, while "1x" leaves 1 in `bars` but
  // returns the message.
  bool digits = !value.empty() && value.size() <= 4;
  for (char c : value) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) bars = bars * 10 + (c - '0');
  }
  return digits ? ""
                : "--gap takes a whole number of bars, 0 to 9999, not \"" +
                      tool_output::escaped_text(value) + "\"";
}

// One of the words an option takes, as what it means; `wrong` says which words it takes.
template <typename Meaning>
std::string choose(std::string_view option, const std::string& value,
                   std::initializer_list<std::pair<const char*, Meaning>> words, Meaning& chosen) {
  // Collects the words passed over, for the message. With three words the joins are ", " and then
  // " or ", as in "bar, last-note or exact". `chosen` is written only on a match, so a wrong word
  // leaves the earlier setting alone.
  std::string names;
  size_t k = 0;
  for (const auto& [word, meaning] : words) {
    if (value == word) {
      chosen = meaning;
      return {};
    }
    if (k > 0) names += k + 1 == words.size() ? " or " : ", ";
    names += word;
    ++k;
  }
  return std::string(option) + " takes " + names + ", not \"" + tool_output::escaped_text(value) +
         "\"";
}

// Whether the word is one of the options of the songs' joins that take a value; `wrong` says
// what is wrong with the value.
bool merge_option(int argc, char** argv, int& i, MergeCommandLine& options, std::string& wrong) {
  std::string value;
  MergeOptions& merge = options.merge;
  if (option_value("--seams", argc, argv, i, value, wrong)) {
    // A message from option_value must survive: without this test, here and in the branches below,
    // a missing value would be reported as a wrong, empty one.
    if (wrong.empty()) {
      wrong = choose("--seams", value,
                     {{"clean", SeamStyle::kClean}, {"none", SeamStyle::kAsTheyAre}}, merge.seams);
    }
  } else if (option_value("--gap", argc, argv, i, value, wrong)) {
    if (wrong.empty()) wrong = read_gap(value, merge.gap_bars);
  } else if (option_value("--end", argc, argv, i, value, wrong)) {
    if (wrong.empty()) {
      wrong = choose(
          "--end", value,
          {{"bar", SongEnd::kBar}, {"last-note", SongEnd::kLastNote}, {"exact", SongEnd::kExact}},
          merge.song_end);
    }
  } else if (option_value("--format", argc, argv, i, value, wrong)) {
    if (wrong.empty()) {
      wrong = choose("--format", value,
                     {{"0", MergedLayout::kOneTrack}, {"1", MergedLayout::kTracks}}, merge.layout);
    }
  } else {
    // False means only that the word is none of these four options, and the caller goes on to its
    // remaining ones. A bad value returns true with `wrong` filled.
    return false;
  }
  return true;
}

}  // namespace

std::string parse_merge_command_line(int argc, char** argv, MergeCommandLine& options) {
  bool only_files = false;
  options.files.reserve(static_cast<size_t>(argc));  // nearly every word is a file
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    std::string wrong;
    // An empty word and a lone "-" count as files, and the empty test must come before word[0] is
    // read. After "--" even a word such as "--gap" is a file.
    if (only_files || word.empty() || word[0] != '-' || word == "-") {
      options.files.emplace_back(word);
    } else if (word == "--") {
      only_files = true;
    } else if (word == "-o" || word == "--output") {
      if (i + 1 >= argc) return std::string(word) + " needs a file name";
      options.output = argv[++i];
      if (options.output.empty()) return std::string(word) + " needs a file name";
    } else if (word.starts_with("--output=")) {
      options.output = std::string(word.substr(9));
      if (options.output.empty()) return "--output needs a file name";
    } else if (word == "--replace") {
      // Repeated options overwrite each other, so the last one wins: "--replace --no-replace" ends
      // as kNo.
      options.replace = MergeCommandLine::Replace::kYes;
    } else if (word == "--no-replace") {
      options.replace = MergeCommandLine::Replace::kNo;
    } else if (word == "--keep-text") {
      options.keep_text = true;
    } else if (word == "--keep-going") {
      options.keep_going = true;
    } else if (word == "-q" || word == "--quiet") {
      options.verbosity = Verbosity::kQuiet;
    } else if (word == "-v" || word == "--verbose") {
      options.verbosity = Verbosity::kVerbose;
    } else if (word == "--plan" || word == "--plan=text") {
      options.plan = true;
      // Cleared so that a later --plan takes back an earlier --plan=json.
      options.plan_json = false;
    } else if (word == "--plan=json") {
      options.plan = options.plan_json = true;
    } else if (word.starts_with("--plan=")) {
      // The two accepted forms were matched above, so just the other values arrive here. The 7
      // skips the length of "--plan=".
      return "--plan takes =json (or =text), not \"" + tool_output::escaped_text(word.substr(7)) +
             "\"";
    } else if (word == "--markers") {
      options.merge.markers = true;
    } else if (word == "--stack") {
      options.merge.stacking = SongStacking::kKeepChannels;
    } else if (word == "--stack=channels") {
      options.merge.stacking = SongStacking::kOwnChannels;
    } else if (word.starts_with("--stack=")) {
      return "--stack takes =channels, not \"" + tool_output::escaped_text(word.substr(8)) + "\"";
    } else if (merge_option(argc, argv, i, options, wrong)) {
      // merge_option may have moved `i` past a value by now, and its message ends the run of words
      // at once.
      if (!wrong.empty()) return wrong;
    } else if (word == "-h" || word == "--help") {
      // Reading goes on after this, so a wrong word later in the line still gives its message
      // instead of the help.
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else if (word == "--extensions") {
      options.extensions = true;
    } else {
      return "unknown option " + tool_output::escaped_text(word);
    }
  }
  // Help, version and extensions need no input, so they excuse an empty file list. This has to
  // wait for the end, since they may follow any other word.
  if (!options.help && !options.version && !options.extensions && options.files.empty()) {
    return "no files to merge";
  }
  const MergeOptions& merge = options.merge;
  // Compares values, not whether the options were given: "--stack --end bar --gap 0" passes, while
  // "--stack --gap 1" is refused. Placed after the loop, it catches both orders.
  if (merge.stacks() && (merge.song_end != SongEnd::kBar || merge.gap_bars != 0 ||
                         merge.seams != SeamStyle::kAsTheyAre || merge.markers ||
                         merge.layout == MergedLayout::kOneTrack)) {
    return "--stack puts every song at bar 1: it takes no --end, --gap, --seams, --markers or "
           "--format 0";
  }
  return {};
}

}  // namespace quon
