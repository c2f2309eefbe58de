/*
 * Answers the system's service calls out of one CompanionStore and reads the saved blocks back for
 * the hand-over planning. A call clears the answer, then either replaces a part of the store or
 * builds its answer from it. Saves take only the words a request really carries, while a request
 * for words gets as many as it names, with zeros past the saved ones.
 */
#include "tools/companion/companion_store.h"

#include <algorithm>

#include "base/companion_wire.h"
#include "host/companion_transport.h"

namespace quon {

namespace {

// cx and the words after it, as many as the request holds.
std::vector<uint16_t> counted_words(std::string_view request, size_t& end) {
  size_t count = word_at(request, 0);
  // Cut to the whole words that follow the count: a 3-byte request claiming 32767 words gives (3 -
  // 2) / 2 = 0.
  count = std::min(count, request.size() < 2 ? 0 : (request.size() - 2) / 2);
  std::vector<uint16_t> words(count);
  for (size_t i = 0; i < count; ++i) words[i] = word_at(request, 2 + 2 * i);
  end = 2 + 2 * count;
  return words;
}

// An empty request leaves `end` at 2, past its size, where substr would throw.
std::string_view rest_after(std::string_view request, size_t end) {
  return end < request.size() ? request.substr(end) : std::string_view();
}

}  // namespace

void start_new_run(CompanionStore& store) {
  store.command_given = false;
  store.command_line.clear();
  store.marked.clear();
  store.list_text.clear();
}

void answer_service(CompanionStore& store, uint8_t function, std::string_view request,
                    std::string& answer) {
  answer.clear();
  size_t end = 0;
  switch (function) {
    case kServiceHome:
      answer = store.home_text;
      break;
    case kServiceCommand:
      store.command_given = true;
      store.command_line = std::string(request.substr(0, request.find('\0')));
      break;
    case kServiceMarkedFiles: {
      std::vector<uint16_t> indices = counted_words(request, end);
      // Indices turn signed here, so the word 0xFFFF is kept as -1.
      store.marked.assign(indices.begin(), indices.end());
      store.list_text = std::string(rest_after(request, end));
      break;
    }
    case kServiceSaveWords:
      store.words = counted_words(request, end);
      break;
    case kServiceSaveTexts:
      store.lengths = counted_words(request, end);
      store.text = std::string(rest_after(request, end));
      break;
    case kServiceGiveWords: {
      uint16_t count = word_at(request, 0);
      for (uint16_t i = 0; i < count; ++i) put_word(answer, saved_word(store, i));
      break;
    }
    case kServiceGiveTexts: {
      uint16_t count = word_at(request, 0);
      uint32_t room = length_at(request, 2);
      for (uint16_t i = 0; i < count; ++i) {
        // Lengths go out as saved even when the text below is cut to the room, so 3500 can stand
        // before 3000 bytes.
        put_word(answer, i < store.lengths.size() ? store.lengths[i] : 0);
      }
      answer.append(store.text, 0, std::min<size_t>(room, store.text.size()));
      break;
    }
    default:
      break;
  }
}

std::string saved_field(const CompanionStore& store, int index) {
  FieldLengths lengths{};
  for (size_t i = 0; i < lengths.size() && i < store.lengths.size(); ++i) {
    lengths[i] = store.lengths[i];
  }
  if (index < 0 || index >= kTextFieldCount) return {};
  return cut_text_fields(lengths, store.text)[index];
}

uint16_t saved_word(const CompanionStore& store, int index) {
  return index >= 0 && static_cast<size_t>(index) < store.words.size() ? store.words[index] : 0;
}

}  // namespace quon
