/*
 * Turns a converter's arguments into a CommandLine and lays out the matching usage text, both from
 * the same table of rows, so that a new option needs a row and no code here. Parsing is one pass
 * over the arguments that stops at the first problem and returns it as text; the caller's line
 * then keeps what was filled in before the stop. Rules that need the whole line, such as the
 * number of files, wait until the pass is over.
 */
#include "libs/converter/command_line.h"

namespace converter {
namespace {

// Where the help texts of the options begin in the usage.
constexpr size_t kHelpColumn = 22;

// The match is exact, so a shortened option name is unknown. The pointer leads into the caller's
// table.
const OptionRow* row_named(std::span<const OptionRow> rows, std::string_view name) {
  for (const OptionRow& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// One option of the usage: its name (and value) in the first columns, its help after them,
// each further line of it indented as far.
void add_option(std::string_view left, std::string_view help, std::string& text) {
  std::string line = "  " + std::string(left);
  // Keeps two blanks before the help: a left part of up to 18 characters shares its line (2 + 18 +
  // 2 = 22), a longer one gets a line to itself.
  if (line.size() + 2 > kHelpColumn) {
    text += line + "\n";
    line.clear();
  }
  line.resize(kHelpColumn, ' ');
  // With "<=" an empty help still gives one line, so the option's name is not lost.
  for (size_t start = 0; start <= help.size();) {
    size_t end = help.find('\n', start);
    if (end == std::string_view::npos) end = help.size();
    text += line + std::string(help.substr(start, end - start)) + "\n";
    line.assign(kHelpColumn, ' ');
    start = end + 1;
  }
}

}  // namespace

// A switch that was given yields "" and not the fallback, so has() is the question to ask for a
// switch.
std::string CommandLine::value(std::string_view name, std::string_view fallback) const {
  auto found = given.find(name);
  return std::string(found == given.end() ? fallback : std::string_view(found->second));
}

std::string parse_command_line(int argc, const char* const* argv, std::span<const OptionRow> rows,
                               CommandLine& line) {
  bool names_only = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-" and an empty argument count as file names too.
    if (names_only || arg.size() < 2 || arg[0] != '-') {
      line.files.emplace_back(arg);
    } else if (arg == "--") {
      names_only = true;
    } else if (arg == "-o" || arg == "--output") {
      // The next argument is taken even when it begins with "-", so "-o -" works. An empty name is
      // refused because an empty output means that no -o was given.
      if (i + 1 >= argc || *argv[i + 1] == '\0') return std::string(arg) + " needs a file name";
      line.output = argv[++i];
    } else if (arg.starts_with("-o") || arg.starts_with("--output=")) {
      // The second character tells the two forms apart: "-ox.mid" loses 2 characters,
      // "--output=x.mid" loses 9.
      line.output = std::string(arg.substr(arg[1] == 'o' ? 2 : 9));
      if (line.output.empty()) return "-o needs a file name";
    } else if (arg == "-v" || arg == "--report") {
      line.report = true;
    } else if (arg == "-h" || arg == "--help") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else {
      // Without "=" the position is npos, and substr then keeps the whole argument as the name.
      const size_t equals = arg.find('=');
      const std::string_view name = arg.substr(0, equals);
      const OptionRow* row = row_named(rows, name);
      if (row == nullptr) return "unknown option " + std::string(arg);
      std::string value;
      if (row->value_name.empty()) {
        if (equals != std::string_view::npos) return std::string(name) + " takes no value";
      } else if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return std::string(name) + " needs a value (" + std::string(row->value_name) + ")";
      }
      // Each value is checked before it is stored, so "--loops=0 --loops=5" is refused although
      // the last would count.
      if (row->check != nullptr) {
        if (std::string problem = row->check(value); !problem.empty()) return problem;
      }
      line.given[std::string(name)] = std::move(value);
    }
  }
  // Help and version excuse a missing file, but not an error found in the pass above.
  if (line.help || line.version) return "";
  if (line.files.empty()) return "no file given";
  if (!line.output.empty() && line.files.size() > 1) {
    return "-o names the output of one file, and " + std::to_string(line.files.size()) +
           " are given";
  }
  return "";
}

std::string usage_text(std::string_view program, std::string_view summary,
                       std::span<const OptionRow> rows, std::string_view notes) {
  std::string text = "usage: " + std::string(program) + " [options] FILE...\n";
  text += summary;
  text +=
      "\nEach FILE's SMF is written beside it under its base name, with the extension\n"
      "MID when FILE's extension is in upper case, else mid; an SMF there is replaced.\n"
      "options:\n";
  add_option("-o OUT", "write the SMF of the one FILE to OUT (\"-\" for standard output)", text);
  for (const OptionRow& row : rows) {
    std::string left(row.name);
    if (!row.value_name.empty()) left += " " + std::string(row.value_name);
    add_option(left, row.help, text);
  }
  add_option("-v, --report",
             "say on standard error, one line a FILE, what its conversion\n"
             "changed or left out",
             text);
  add_option("-h, --help", "show this text", text);
  add_option("--version", "show the version", text);
  text += notes;
  text +=
      "Exit status: 0 when every SMF was written, 1 when one was not, 2 for a wrong command "
      "line.\n";
  return text;
}

bool read_number(std::string_view text, int low, int high, int& number) {
  // Nine digits at most, leading zeros included, keep the sum within a 32-bit int. On failure
  // `number` is left as it was.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  number = value;
  return true;
}

}  // namespace converter
