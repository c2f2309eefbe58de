// What the companion keeps for the system: the word block and the text block it last saved, kept
// across the system's runs, and what one run handed over (the command line and the marked files).
// Only in memory; nothing of it is ever written out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quon {

struct CompanionStore {
  std::string home_text;  // the answer of 01h

  std::vector<uint16_t> words;    // empty until the system saved them
  std::vector<uint16_t> lengths;  // field lengths of the text block
  std::string text;               // the text block, whole

  // The hand-over of the current run.
  bool command_given = false;
  std::string command_line;     // without its ending byte 0
  std::vector<int16_t> marked;  // listing indices in marking order
  std::string list_text;
};

// Forgets the previous run's hand-over; the blocks stay.
void start_new_run(CompanionStore& store);

// Answers one service call of the system (function number, request payload) in the transport's
// layouts. A request too short for what it claims is taken as far as it goes; an unknown function
// gets an empty answer.
void answer_service(CompanionStore& store, uint8_t function, std::string_view request,
                    std::string& answer);

// Field `index` (0-based) of the saved text block; empty when there is none.
std::string saved_field(const CompanionStore& store, int index);
// Word `index` (0-based) of the saved word block; 0 when there is none.
uint16_t saved_word(const CompanionStore& store, int index);

}  // namespace quon
