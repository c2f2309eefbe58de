// Checks a `tmux capture-pane -e -p` capture cell by cell: which character stands in which column
// (wide characters take two) and with which colours and effects.
//
//   screen_check CAPTURE EXPECTATIONS
//
// Each expectation line is: row column |text| [fg=COLOUR] [bg=COLOUR] [reverse] [underline]
// [blink] [bold] [-reverse] [-underline] [-blink] [-bold]; rows and columns count from 1, COLOUR is
// a name of the eight (black, red, green, yellow, blue, magenta, cyan, white) or "default". Every
// cell of the text must hold that character, one after another by their widths, with those
// properties. Lines starting with # are comments. Prints each mismatch; exits 1 when there is one.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One screen column. The defaults describe an untouched blank, which check also relies on for
// places the capture does not reach.
struct Cell {
  std::string text = " ";
  bool covered = false;  // the second column of a wide character
  int fg = -1, bg = -1;  // -1: the terminal's default
  bool reverse = false, underline = false, blink = false, bold = false;
};

// The colours and effects in force while the capture is read. An escape sequence changes them and
// each later character copies them into its cell.
struct Pen {
  int fg = -1, bg = -1;
  bool reverse = false, underline = false, blink = false, bold = false;
};

// The order is the SGR colour digit, so 31 and 41 both lead to index 1, red. Both directions of
// the name lookup depend on it.
const char* const kColourNames[] = {"black", "red",     "green", "yellow",
                                    "blue",  "magenta", "cyan",  "white"};

// Numbers from 8 up have no name here: bright red, SGR 91, is stored as 9 and printed as
// "colour9".
std::string colour_name(int colour) {
  if (colour < 0) return "default";
  if (colour < 8) return kColourNames[colour];
  return "colour" + std::to_string(colour);
}

// Works through the parameters from left to right, so "0;1;31" clears everything, then sets bold,
// then red. Numbers it does not know leave the pen as it is.
void apply_sgr(Pen& pen, const std::string& parameters) {
  std::vector<int> p;
  std::stringstream in(parameters);
  std::string item;
  while (std::getline(in, item, ';')) p.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
  // A bare ESC[m yields no items at all and means a reset, the same as ESC[0m.
  if (p.empty()) p.push_back(0);
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0)
      pen = Pen{};
    else if (v == 1)
      pen.bold = true;
    else if (v == 22)
      pen.bold = false;
    else if (v == 4)
      pen.underline = true;
    else if (v == 5)
      pen.blink = true;
    else if (v == 7)
      pen.reverse = true;
    else if (v == 24)
      pen.underline = false;
    else if (v == 25)
      pen.blink = false;
    else if (v == 27)
      pen.reverse = false;
    else if (v >= 30 && v <= 37)
      pen.fg = v - 30;
    else if (v == 39)
      pen.fg = -1;
    else if (v >= 40 && v <= 47)
      pen.bg = v - 40;
    else if (v == 49)
      pen.bg = -1;
    else if (v >= 90 && v <= 97)
      pen.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107)
      pen.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[i + 2];
      // Steps over the operands. Otherwise the 5 and the 1 of "38;5;1" would be read again as
      // blink and bold.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      i += 4;  // direct colours do not occur here
    }
  }
}

// One UTF-8 character at text[i]; its length.
size_t utf8_length(unsigned char b) {
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Builds rows in which the index is the screen column minus one. The pen lives outside the loop
// because colours carry on over a line end until a sequence changes them.
std::vector<std::vector<Cell>> parse_capture(const std::string& capture) {
  std::vector<std::vector<Cell>> rows(1);
  Pen pen;
  size_t i = 0;
  while (i < capture.size()) {
    unsigned char b = static_cast<unsigned char>(capture[i]);
    if (b == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
      // Only sequences ending in 'm' touch the pen; others are skipped whole. One cut off by the
      // end of the capture leaves end at the size, which ends the loop.
      if (end < capture.size() && capture[end] == 'm')
        apply_sgr(pen, capture.substr(i + 2, end - i - 2));
      i = end + 1;
      continue;
    }
    if (b == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    size_t length = utf8_length(b);
    std::string character = capture.substr(i, length);
    i += length;
    wchar_t wide = 0;
    std::mbstate_t state{};
    std::mbrtowc(&wide, character.data(), character.size(), &state);
    int width = wcwidth(wide);
    // A character of no width joins the cell before it, so the columns after it do not shift. At
    // the start of a row it gets a cell of its own.
    if (width == 0 && !rows.back().empty()) {
      rows.back().back().text += character;  // a combining mark
      continue;
    }
    Cell cell;
    cell.text = character;
    cell.fg = pen.fg, cell.bg = pen.bg;
    cell.reverse = pen.reverse, cell.underline = pen.underline, cell.blink = pen.blink;
    cell.bold = pen.bold;
    rows.back().push_back(cell);
    if (width == 2) {
      // The second half gets its own cell so that index and column stay in step: in "漢c" the c
      // lands at index 2, column 3.
      cell.covered = true;
      rows.back().push_back(cell);
    }
  }
  return rows;
}

int colour_of(const std::string& name) {
  if (name == "default") return -1;
  for (int i = 0; i < 8; ++i) {
    if (name == kColourNames[i]) return i;
  }
  // Differs from -1 so that a misspelt colour fails the check instead of passing as the default.
  return -2;
}

std::string describe(const Cell& cell) {
  std::string d = "'" + cell.text + "' fg=" + colour_name(cell.fg) + " bg=" + colour_name(cell.bg);
  if (cell.reverse) d += " reverse";
  if (cell.underline) d += " underline";
  if (cell.blink) d += " blink";
  if (cell.bold) d += " bold";
  return d;
}

// Checks one expectation line; prints what differs. Returns the number of mismatches.
int check(const std::vector<std::vector<Cell>>& rows, const std::string& line) {
  std::istringstream in(line);
  int row = 0, column = 0;
  in >> row >> column;
  // The first and the last bar delimit the text, so it may hold bars itself: |a|b| means a|b.
  size_t open = line.find('|'), close = line.rfind('|');
  // A malformed line counts as a mismatch, so a typing error cannot let the run pass.
  if (!in || open == std::string::npos || close == open) {
    std::printf("bad expectation: %s\n", line.c_str());
    return 1;
  }
  std::string text = line.substr(open + 1, close - open - 1);
  std::istringstream options(line.substr(close + 1));
  std::vector<std::string> wanted;
  for (std::string option; options >> option;) wanted.push_back(option);

  int mismatches = 0;
  size_t i = 0;
  int c = column;
  while (i < text.size()) {
    size_t length = utf8_length(static_cast<unsigned char>(text[i]));
    std::string character = text.substr(i, length);
    i += length;
    wchar_t wide = 0;
    std::mbstate_t state{};
    std::mbrtowc(&wide, character.data(), character.size(), &state);
    int width = wcwidth(wide) == 2 ? 2 : 1;
    Cell blank;
    // Beyond the captured rows or columns a plain blank is compared, so an expected space without
    // colours passes there.
    const Cell& cell =
        row - 1 < static_cast<int>(rows.size()) && c - 1 < static_cast<int>(rows[row - 1].size())
            ? rows[row - 1][c - 1]
            : blank;
    // A text that starts on the second half of a wide character fails, although that cell holds
    // the same character.
    bool ok = !cell.covered && cell.text == character;
    // Properties the line does not name are not compared; an unknown word fails every character of
    // the text.
    for (const std::string& option : wanted) {
      if (option.rfind("fg=", 0) == 0)
        ok = ok && cell.fg == colour_of(option.substr(3));
      else if (option.rfind("bg=", 0) == 0)
        ok = ok && cell.bg == colour_of(option.substr(3));
      else if (option == "reverse")
        ok = ok && cell.reverse;
      else if (option == "underline")
        ok = ok && cell.underline;
      else if (option == "blink")
        ok = ok && cell.blink;
      else if (option == "-reverse")
        ok = ok && !cell.reverse;
      else if (option == "-underline")
        ok = ok && !cell.underline;
      else if (option == "-blink")
        ok = ok && !cell.blink;
      else if (option == "bold")
        ok = ok && cell.bold;
      else if (option == "-bold")
        ok = ok && !cell.bold;
      else
        ok = false;
    }
    if (!ok) {
      std::printf("row %d column %d: want '%s'%s%s, got %s\n", row, c, character.c_str(),
                  wanted.empty() ? "" : " ", line.substr(close + 1).c_str(),
                  describe(cell).c_str());
      ++mismatches;
    }
    // Advances by the expected character's width, not the captured one's, so a wrong cell does not
    // shift the ones after it. For "漢c" at column 5, c is looked up at column 7.
    c += width;
  }
  return mismatches;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: screen_check CAPTURE EXPECTATIONS\n");
    return 2;
  }
  // Must come before any parsing: mbrtowc and wcwidth follow the locale, and the startup "C"
  // locale does not decode UTF-8.
  std::setlocale(LC_ALL, "C.UTF-8");
  std::ifstream capture_file(argv[1], std::ios::binary);
  std::stringstream capture;
  capture << capture_file.rdbuf();
  auto rows = parse_capture(capture.str());
  std::ifstream expectations(argv[2]);
  int mismatches = 0;
  for (std::string line; std::getline(expectations, line);) {
    if (line.empty() || line[0] == '#') continue;
    mismatches += check(rows, line);
  }
  // The count itself is not returned because an exit status keeps only eight bits: 256 mismatches
  // would look like success.
  return mismatches == 0 ? 0 : 1;
}
