/*
 * Reads the arguments once from left to right into the options and answers with an empty string or
 * the first complaint. Checks that need the whole line, such as the number of files, wait until
 * the loop is over, so the order of options and names does not matter.
 */
#include "command_line.h"

#include <string_view>

namespace rcp {

// A const at namespace scope is private to its file unless declared extern, so the header's
// declaration must be seen before this.
const char kUsage[] =
    "usage: rcp2smf [options] FILE...\n"
    "Converts songs of Recomposer (RCP, R36, G36, G18 and MCP files) into Standard MIDI Files\n"
    "of format 1. Each FILE's SMF is written beside it under its base name, with the extension\n"
    "MID when FILE's extension is in upper case, else mid; an SMF there is replaced.\n"
    "options:\n"
    "  -o OUT              write the SMF of the one FILE to OUT (\"-\" for standard output)\n"
    "  --keep-muted        keep the muted tracks, which are left out as the editor does not\n"
    "                      play them\n"
    "  --no-control-files  do not look for the control files (CM6, GSD, MTD) a song names,\n"
    "                      and so send none of their settings before the song\n"
    "  -h, --help          show this text\n"
    "  --version           show the version\n"
    "A loop without end is played twice, time signatures are rebuilt from where the\n"
    "measures end, and the settings of the control files go in a setup measure before\n"
    "the song; rcp2smf(1) tells what else is converted and how.\n"
    "Exit status: 0 when every SMF was written, 1 when one was not, 2 for a wrong command line.\n";

std::string parse_command_line(int argc, const char* const* argv, Options& options) {
  bool names_only = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-" and an empty argument are taken as file names too.
    if (names_only || arg.size() < 2 || arg[0] != '-') {
      options.files.emplace_back(arg);
    } else if (arg == "--") {
      names_only = true;
    } else if (arg == "-o" || arg == "--output") {
      // The next argument is taken even if it starts with a dash, so "-o -" works. An empty name
      // is refused because an empty output means beside each file.
      if (i + 1 >= argc || *argv[i + 1] == '\0') return std::string(arg) + " needs a file name";
      options.output = argv[++i];
    } else if (arg.starts_with("-o") || arg.starts_with("--output=")) {
      // Cuts off "-o" (2 characters) or "--output=" (9), told apart by the second character:
      // "-ox.mid" gives "x.mid".
      options.output = std::string(arg.substr(arg[1] == 'o' ? 2 : 9));
      if (options.output.empty()) return "-o needs a file name";
    } else if (arg == "--keep-muted") {
      options.keep_muted = true;
    } else if (arg == "--no-control-files") {
      options.control_files = false;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  // Help and version need no file, but a bad option anywhere has already been reported.
  if (options.help || options.version) return "";
  if (options.files.empty()) return "no file given";
  if (!options.output.empty() && options.files.size() > 1) {
    return "-o names the output of one file, and " + std::to_string(options.files.size()) +
           " are given";
  }
  return "";
}

}  // namespace rcp
