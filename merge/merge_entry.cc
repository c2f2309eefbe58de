#include "merge/merge_entry.h"

#include "convert/file_kinds.h"

namespace quon {

std::string merge_base_name(const AppState& state, int position) {
  std::string base_name;
  std::string extension;
  listing_file_name(listing_line(state.list_text, state.selection.entries[position]), base_name,
                    extension);
  return base_name;
}

std::string merge_text_name(const AppState& state, int position) {
  return merge_base_name(state, position) + state.slg_extension;
}

std::string arrange_form_name(const AppState& state) {
  return state.merged_name + "." + state.slg_extension;
}

bool made_by_this_run(const AppState& state, int position) {
  return state.selection.entries[position] < 0;
}

}  // namespace quon
