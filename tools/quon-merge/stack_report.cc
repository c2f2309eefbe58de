/*
 * Turns a song's channel placement into phrases for the run's messages. An empty string means
 * there is nothing to tell, and channels_left_lines() relies on that to skip a song.
 */
#include "stack_report.h"

#include "libs/output/escaped_name.h"

namespace quon {

std::string moved_channels_text(const SongPlacement& placement) {
  std::string moves;
  for (int channel = 1; channel <= 16; ++channel) {
    const int to = placement.moved_channel(channel);
    if (to == channel) continue;
    moves += (moves.empty() ? "" : ", ") + std::to_string(channel) + " to " + std::to_string(to);
  }
  return moves.empty() ? moves : "its channels move: " + moves;
}

std::string channels_left_text(const SongPlacement& placement) {
  std::vector<int> stay;
  for (int channel = 1; channel <= 16; ++channel) {
    // Bit 0 stands for channel 1, so a mask of 0x201 gives channels 1 and 10.
    if ((placement.no_channel_left >> (channel - 1) & 1) != 0) stay.push_back(channel);
  }
  if (stay.empty()) return {};
  std::string list;
  for (size_t i = 0; i < stay.size(); ++i) {
    // Three channels read "3, 5 and 10"; testing i == 0 first keeps " and " away from a lone
    // channel.
    list += (i == 0 ? "" : i + 1 == stay.size() ? " and " : ", ") + std::to_string(stay[i]);
  }
  return "no channel was left for its channel" + std::string(stay.size() > 1 ? "s " : " ") + list +
         (stay.size() > 1 ? "; they stay on them" : "; it stays on it");
}

std::string channels_left_lines(const MergeCheck& check, const std::vector<EngineInput>& inputs) {
  std::string lines;
  // Entry i + 1 belongs to input i, so the loop also stops when the entries run out.
  for (size_t i = 0; i < inputs.size() && i + 1 < check.entries.size(); ++i) {
    const std::string text = channels_left_text(check.entries[i + 1].placement);
    if (text.empty()) continue;
    lines += "quon-merge: " + tool_output::escaped_name(inputs[i].shown_name) + ": " + text + "\n";
  }
  return lines;
}

}  // namespace quon
