/*
 * Joins the companion's text fields into one string with a table of lengths, cuts them apart
 * again, and finds the resident handler by its tag. The text holds no separators, so the lengths
 * alone tell where a field ends and both directions must keep the same field order.
 */
#include "base/companion_wire.h"

#include <algorithm>

namespace quon {

namespace {

constexpr int kProductTagLength = 4;  // the first four tag characters name the product

}  // namespace

void join_text_fields(const TextFields& fields, FieldLengths& lengths, std::string& text) {
  text.clear();
  for (int i = 0; i < kTextFieldCount; ++i) {
    size_t length = std::min<size_t>(fields[i].size(), 0xFFFF);
    lengths[i] = static_cast<uint16_t>(length);
    text.append(fields[i], 0, length);
  }
}

TextFields cut_text_fields(const FieldLengths& lengths, std::string_view text) {
  TextFields fields;
  size_t position = 0;
  for (int i = 0; i < kTextFieldCount; ++i) {
    // substr throws when it starts beyond the end, so such fields are skipped and stay empty.
    if (position < text.size()) fields[i] = std::string(text.substr(position, lengths[i]));
    position += lengths[i];
  }
  return fields;
}

std::string restore_buffer(std::string_view received) {
  std::string buffer(kRestoreTextRoom, ' ');
  buffer.replace(0, std::min<size_t>(received.size(), kRestoreTextRoom), received.data(),
                 std::min<size_t>(received.size(), kRestoreTextRoom));
  return buffer;
}

int find_companion_vector(std::string_view tag,
                          const std::function<bool(int vector, HandlerHead& head)>& read_head) {
  for (int v = 255; v >= 1; --v) {
    HandlerHead head{};
    if (!read_head(v, head)) continue;
    // Character k of the tag (from 1) stands at byte 1 + k after the entry point.
    size_t k = 0;
    while (k < tag.size() && k + 2 < head.size() && head[k + 2] == static_cast<uint8_t>(tag[k])) {
      ++k;
    }
    if (k == tag.size()) return v;
    // Four to six matching characters mean another version: quon002 agrees with quon001 in six.
    // Lower vectors are then left unread.
    if (k >= kProductTagLength) return -1;
  }
  return 0;
}

}  // namespace quon
