/*
 * Gives the inputs their short names in the work directory and turns such names back into what the
 * user knows. The width set by set_input_count is both what base_name writes and what input_at
 * demands, so it has to be set before either is used. input_at is the one parser: whole-name
 * lookups call it at 0 and require it to take the entire string, while with_user_names tries it
 * inside longer text. Names given to add are compared literally, once the input pattern has
 * failed.
 */
#include "work_names.h"

#include <algorithm>

#include "libs/output/escaped_name.h"

namespace quon {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A character that may stand inside a name: what comes before or after a work name is none.
bool is_name_character(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' ||
         c == '~' || c == '-';
}

}  // namespace

void WorkNames::set_input_count(size_t count) {
  count_ = count;
  digits_ = std::max<size_t>(3, std::to_string(count).size());
}

std::string WorkNames::base_name(size_t index) const {
  std::string number = std::to_string(index + 1);
  // The min keeps the subtraction from wrapping when the number is wider than digits_. With 10000
  // inputs, index 41 becomes "42" behind three zeros: F00042.
  return "F" + std::string(digits_ - std::min(digits_, number.size()), '0') + number;
}

void WorkNames::add(std::string work_name, std::string user_name) {
  others_.emplace_back(std::move(work_name), std::move(user_name));
}

bool WorkNames::input_at(std::string_view text, size_t at, size_t& index, size_t& length) const {
  // Room for the F, the digits, the dot and one character of extension, which also keeps text[end]
  // below in range.
  if (at + 1 + digits_ + 2 > text.size() || text[at] != 'F') return false;
  size_t number = 0;
  for (size_t i = at + 1; i < at + 1 + digits_; ++i) {
    if (!is_digit(text[i])) return false;
    number = number * 10 + static_cast<size_t>(text[i] - '0');
  }
  size_t end = at + 1 + digits_;
  // Number 0 has to fail here, or number - 1 would wrap to a huge index.
  if (text[end] != '.' || number < 1 || inputs_ == nullptr || number > inputs_->size()) {
    return false;
  }
  size_t extension_end = end + 1;
  // Takes three characters at most: in F001.MIDI it stops before the last I, and the check after
  // the loop then refuses the name.
  while (extension_end < text.size() && extension_end - end <= 3 &&
         is_name_character(text[extension_end]) && text[extension_end] != '.') {
    ++extension_end;
  }
  if (extension_end == end + 1) return false;
  if (extension_end < text.size() && is_name_character(text[extension_end])) return false;
  index = number - 1;
  length = extension_end - at;
  return true;
}

std::string WorkNames::user_name(std::string_view work_name) const {
  size_t index = 0;
  size_t length = 0;
  if (input_at(work_name, 0, index, length) && length == work_name.size()) {
    const EngineInput& input = (*inputs_)[index];
    std::string_view extension = work_name.substr(2 + digits_);
    if (extension == input.extension) return input.shown_name;
    return input.shown_name + " (its ." + std::string(extension) + ")";
  }
  for (const auto& [name, shown] : others_) {
    if (name == work_name) return shown;
  }
  return std::string(work_name);
}

std::string WorkNames::given_name(std::string_view work_name) const {
  size_t index = 0;
  size_t length = 0;
  if (input_at(work_name, 0, index, length) && length == work_name.size()) {
    return (*inputs_)[index].shown_name;
  }
  return std::string(work_name);
}

bool WorkNames::index_of(std::string_view work_name, size_t& index) const {
  size_t length = 0;
  // For "F001.MID x" the parser has already written index when the length check fails, so callers
  // may use index only on true.
  return input_at(work_name, 0, index, length) && length == work_name.size();
}

std::string WorkNames::with_user_names(std::string_view text) const {
  std::string shown;
  size_t copied = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (at > 0 && is_name_character(text[at - 1])) continue;
    size_t index = 0;
    size_t length = 0;
    std::string_view found;
    if (input_at(text, at, index, length)) {
      found = text.substr(at, length);
    } else {
      for (const auto& [name, user] : others_) {
        const size_t end = at + name.size();
        if (text.substr(at, name.size()) == name &&
            (end == text.size() || !is_name_character(text[end]))) {
          found = text.substr(at, name.size());
        }
      }
    }
    if (found.empty()) continue;
    shown.append(text.substr(copied, at - copied));
    shown += tool_output::escaped_name(user_name(found));
    copied = at + found.size();
    // The loop's own ++at then goes on right behind the replaced name.
    at = copied - 1;
  }
  shown.append(text.substr(copied));
  return shown;
}

}  // namespace quon
