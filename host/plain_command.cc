#include "host/plain_command.h"

namespace quon {

namespace {

bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("._/:@%+=,-").find(c) != std::string_view::npos;
}

// The words, or false at the first character that only the shell gives a meaning.
bool take_words(std::string_view line, std::vector<std::string>& words) {
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      const size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return false;  // a quote left open
      word.append(line.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\'') {
      word += '\'';
      ++i;
    } else if (is_plain(c)) {
      word += c;
    } else {
      return false;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return true;
}

}  // namespace

bool split_plain_command(std::string_view command_line, std::vector<std::string>& words) {
  words.clear();
  // The program as written: a path, and no assignment (NAME=value program) for the shell.
  const std::string_view program = command_line.substr(0, command_line.find(' '));
  const bool named_by_path = program.find('/') != std::string_view::npos &&
                             program.find('=') == std::string_view::npos &&
                             program.find('\'') == std::string_view::npos;
  if (!named_by_path || !take_words(command_line, words)) {
    words.clear();
    return false;
  }
  return true;
}

}  // namespace quon
