/*
 * Reads slgc's arguments in one pass from left to right into an Options, and holds the usage text.
 * A faulty option or a second file name ends the pass at once, while a missing file name can only
 * be told after it. When parsing fails, the Options may already hold what stood before the fault.
 */
#include "command_line.h"

namespace slg {

const char kUsage[] =
    "usage: slgc [-f] [-o OUT] [--encoding ENC] FILE\n"
    "  FILE is an SMF: writes its SLG text beside it (FILE with the extension SLG).\n"
    "  FILE is an SLG text, single-file or arrange form: writes the SMF (extension MID).\n"
    "  The file name is found without regard to letter case; \"-\" reads standard input.\n"
    "options:\n"
    "  -f          replace an existing SMF (an SLG text is always replaced)\n"
    "  -o OUT      write OUT instead (\"-\" for standard output)\n"
    "  --encoding ENC\n"
    "              the texts of the SLG text, written and read: shift-jis (the default,\n"
    "              and what quon uses) or utf-8; in UTF-8 they read back to the same\n"
    "              Shift-JIS bytes, and bytes that are no Shift-JIS stay escaped\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "See slgc(1); the SLG text format is described in slg(5).\n";

bool parse_command_line(int argc, const char* const* argv, Options* options, std::string* error) {
  bool names_only = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" is too short to be an option and becomes the file name, as does everything after
    // "--".
    if (!names_only && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        names_only = true;
      } else if (arg == "-f" || arg == "--force") {
        options->force = true;
      } else if (arg == "-h" || arg == "--help") {
        options->help = true;
      } else if (arg == "--version") {
        options->version = true;
      } else if (arg == "--encoding" || arg.rfind("--encoding=", 0) == 0) {
        // "--encoding=" is 11 characters long, so "--encoding=utf-8" leaves "utf-8" and a bare
        // "--encoding=" an empty name. Without the "=" the next argument is taken.
        std::string name = arg.size() > 10 ? arg.substr(11) : (i + 1 < argc ? argv[++i] : "");
        if (!parse_text_encoding(name, &options->encoding)) {
          *error = name.empty() ? "--encoding needs shift-jis or utf-8"
                                : "unknown encoding " + name + " (shift-jis or utf-8)";
          return false;
        }
      } else if (arg.rfind("-o", 0) == 0) {
        // "-oout.slg" carries its name with it. A bare "-o" takes the next argument even if that
        // starts with '-', which lets "-o -" through.
        options->output = arg.size() > 2 ? arg.substr(2) : (i + 1 < argc ? argv[++i] : "");
        if (options->output.empty()) {
          *error = "-o needs a file name";
          return false;
        }
      } else {
        *error = "unknown option " + arg;
        return false;
      }
      continue;
    }
    if (!options->input.empty()) {
      *error = "one file at a time (" + options->input + " and " + arg + ")";
      return false;
    }
    options->input = arg;
  }
  // Help and version need no file.
  if (options->input.empty() && !options->help && !options->version) {
    *error = "no file given";
    return false;
  }
  return true;
}

}  // namespace slg
