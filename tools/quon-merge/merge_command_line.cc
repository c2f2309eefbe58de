#include "merge_command_line.h"

#include <string_view>

namespace quon {

const char kMergeUsage[] =
    "usage: quon-merge [options] FILE...\n"
    "Merges MIDI files one after the other into one SMF, as quon's merge does: SMF (.MID), SLG\n"
    "texts (.SLG) and the formats whose converters quon.cfg names, in the order given.\n"
    "  -o, --output FILE  the merged SMF (default SMFmerge.MID here)\n"
    "  --replace          replace the merged SMF (and text) when they exist\n"
    "  --no-replace       never replace them: stop when they exist\n"
    "  --keep-text        keep the merged SLG text beside the SMF (.SLG)\n"
    "  --plan             change nothing; print where each file would start and what it holds\n"
    "  -h, --help         this text     --version   the version\n"
    "Any number of files can be merged. quon.cfg is the first of $QUON_HOME/quon.cfg,\n"
    "~/.config/quon/quon.cfg ($XDG_CONFIG_HOME), the $XDG_CONFIG_DIRS and the one that comes\n"
    "with this program. When its compiler is the slgc that lies beside this program\n"
    "(as in the shipped quon.cfg), the SMFs are compiled and the merged text made an SMF here,\n"
    "through slgc's own library: the same code, so the same bytes, with no process per file (a\n"
    "compile template with options of its own still runs slgc as a program). Any other\n"
    "compiler, and every converter, runs as a program.\n";

std::string parse_merge_command_line(int argc, char** argv, MergeCommandLine& options) {
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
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
      options.replace = MergeCommandLine::Replace::kYes;
    } else if (word == "--no-replace") {
      options.replace = MergeCommandLine::Replace::kNo;
    } else if (word == "--keep-text") {
      options.keep_text = true;
    } else if (word == "--plan") {
      options.plan = true;
    } else if (word == "-h" || word == "--help") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else {
      return "unknown option " + std::string(word);
    }
  }
  if (!options.help && !options.version && options.files.empty()) return "no files to merge";
  return {};
}

}  // namespace quon
