#include "merge/merge_entry.h"

namespace quon {

std::string merge_text_name(const AppState& state, int position) {
  return name_with_extension(input_at(state, position), state.slg_extension);
}

std::string arrange_form_name(const AppState& state) {
  return state.merged_name + "." + state.slg_extension;
}

}  // namespace quon
