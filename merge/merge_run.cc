#include "merge/merge_run.h"

#include <algorithm>

#include "convert/conversion.h"
#include "host/run_texts.h"
#include "merge/format_check.h"
#include "merge/track_dissolving.h"
#include "merge/track_linking.h"

namespace quon {

namespace {

// The texts this run made are the merge's to settle from the check on: once dissolved they are
// gone, one text alone is the merged text. Where the user does not go on, they go, so that the
// stopped run leaves none of its own texts; a text the user had stays.
void remove_texts_made(AppState& state) {
  for (int position = 1; position <= static_cast<int>(state.inputs.size()); ++position) {
    EngineInput& input = state.inputs[static_cast<size_t>(position - 1)];
    if (!input.text_made) continue;
    const std::string name = merge_text_name(state, position);
    if (dos_file_exists(state.machine, name)) dos_delete_file(state.machine, name);
    input.text_made = false;
  }
  forget_run_texts();
}

bool any_piece(const MergeCheck& check) {
  return std::any_of(check.entries.begin(), check.entries.end(),
                     [](const MergeEntry& entry) { return !entry.pieces.empty(); });
}

// Dissolving and linking into the arrange form; a failure is told and leaves no pieces.
MergeEnd dissolve_and_link(AppState& state, UserTalk& talk, const MergeOptions& options,
                           MergeResult& result) {
  Outcome done = dissolve_tracks(state, talk, result.check, options);
  if (done.ok()) forget_run_texts();  // dissolving has deleted them all
  if (done.ok() && state.aborted) {
    // Nothing is linked from pieces that are left: they would only lie in the work directory.
    if (any_piece(result.check)) discard_pieces(state);
    return MergeEnd::kStopped;
  }
  if (done.ok()) done = link_tracks(state, talk, result.check, options);
  if (!done.ok()) {
    discard_pieces(state);
    forget_run_texts();  // what dissolving has not reached stays, as the conversion left it
    state.aborted = true;
    result.failure = done.message();
    talk.merge_failed(result.failure);
    return MergeEnd::kFailed;
  }
  return MergeEnd::kLinked;
}

}  // namespace

MergeResult merge_checked_texts(AppState& state, UserTalk& talk, MergeCheck check,
                                const MergeOptions& options) {
  MergeResult result;
  result.check = std::move(check);
  const int found = result.check.found_count;
  if (found == 0) {
    result.end = MergeEnd::kNothingFound;
    return result;
  }
  bool text_is_ours = true;  // the arrange form is always this run's own
  if (found >= 2 || options.reshapes_one_song()) {
    result.end = dissolve_and_link(state, talk, options, result);
    if (result.end != MergeEnd::kLinked) return result;
    result.base_name = state.merged_name + ".";
  } else {
    // One text goes to the merger as it stands, without dissolving or linking; it is the merged
    // text, which the completion keeps or deletes.
    const EngineInput& input = input_at(state, result.check.last_found);
    result.base_name = input.base_name + ".";
    text_is_ours = input.text_made;
    forget_run_texts();
  }
  if (options.stop_after_linking) {
    result.end = MergeEnd::kLinked;
    return result;
  }
  result.completion =
      complete_merge(state, talk, conversion_directory(state), result.base_name, text_is_ours);
  result.end = MergeEnd::kCompleted;
  return result;
}

MergeResult merge_selection(AppState& state, UserTalk& talk, const MergeOptions& options) {
  if (!is_on(state.switches.merger)) return {};
  state.aborted = false;
  MergeCheck check = check_formats(state, talk);
  if (talk.ask_go_on(check.reference.timebase) != GoOnAnswer::kYes) {
    state.aborted = true;
    remove_texts_made(state);
    MergeResult declined;
    declined.end = MergeEnd::kDeclined;
    declined.check = std::move(check);
    return declined;
  }
  MergeResult result = merge_checked_texts(state, talk, std::move(check), options);
  forget_run_texts();
  return result;
}

}  // namespace quon
