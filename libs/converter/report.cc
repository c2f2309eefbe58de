/*
 * Words the messages of a conversion: the one line for a song, lists of numbers, the warning for a
 * file cut short, and hex offsets. cut_short_warning() takes its list from numbered(), and
 * report_line() joins the warnings a Report holds.
 */
#include "libs/converter/report.h"

#include <cstdio>

namespace converter {

std::string report_line(bool converted, const Report& report) {
  if (!converted) {
    // A refusal said of the song after its name ("is a directory", "is no song of the MM2
    // group") gets its subject back once the name no longer stands before it.
    return std::string("not converted: ") + (report.error.starts_with("is ") ? "it " : "") +
           report.error;
  }
  if (report.warnings.empty()) return "nothing changed or left out";
  std::string line;
  for (const std::string& warning : report.warnings) {
    if (!line.empty()) line += "; ";
    line += warning;
  }
  return line;
}

std::string numbered(std::string_view singular, std::string_view plural,
                     const std::vector<int>& numbers) {
  if (numbers.empty()) return "";
  std::vector<std::string> items;
  for (size_t i = 0; i < numbers.size();) {
    size_t run = i;
    while (run + 1 < numbers.size() && numbers[run + 1] == numbers[run] + 1) ++run;
    // `run` is the index of the run's last number, so a difference of 2 means three numbers: 4, 5,
    // 6, 7 become "4 to 7", while 3, 4 stay two items.
    if (run - i >= 2) {
      items.push_back(std::to_string(numbers[i]) + " to " + std::to_string(numbers[run]));
      i = run + 1;
    } else {
      items.push_back(std::to_string(numbers[i]));
      ++i;
    }
  }
  // Chosen by the numbers, not the items: 7 to 10 is one item but takes the plural.
  std::string text(numbers.size() == 1 ? singular : plural);
  for (size_t i = 0; i < items.size(); ++i) {
    // The first item is tested first, so a lone one gets a space and no "and".
    text += i == 0 ? " " : i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::string cut_short_warning(std::string_view singular, std::string_view plural,
                              const std::vector<int>& cut, int count, size_t file_size,
                              int ends_after) {
  if (cut.empty()) return "";
  const std::string where = ends_after > 0 ? "after the records of " : "inside ";
  // Without ends_after the file ends inside the first part cut, which is why `cut` must be
  // ascending.
  const int named = ends_after > 0 ? ends_after : cut.front();
  return "the file ends at byte " + std::to_string(file_size) + ", " + where +
         std::string(singular) + " " + std::to_string(named) + " of " + std::to_string(count) +
         ": " + numbered(singular, plural, cut) + (cut.size() == 1 ? " is" : " are") + " left out";
}

std::string hex(size_t value) {
  char text[24];
  snprintf(text, sizeof text, "0x%zX", value);
  return text;
}

}  // namespace converter
