/*
 * Supplies an entry's song facts, allocated on first learning and read until then from one shared
 * empty object, and builds the names of the merge's texts.
 */
#include "merge/merge_entry.h"

namespace quon {

const SongFacts& MergeEntry::facts() const {
  static const SongFacts none;
  return learnt_facts ? *learnt_facts : none;
}

SongFacts& MergeEntry::learn_facts() {
  if (!learnt_facts) learnt_facts = std::make_unique<SongFacts>();
  return *learnt_facts;
}

std::string merge_text_name(const AppState& state, int position) {
  return name_with_extension(input_at(state, position), state.slg_extension);
}

std::string arrange_form_name(const AppState& state) {
  return state.merged_name + "." + state.slg_extension;
}

}  // namespace quon
