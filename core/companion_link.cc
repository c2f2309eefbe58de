/*
 * Carries the working state between AppState and the resident companion, as one block of numbers
 * and one of texts. hand_over packs and sends both, then the command and any marked files; restore
 * asks for the two blocks and unpacks them. Both directions walk the same field list in
 * visit_plain_fields, so a field changed there changes for saving and restoring alike. Each
 * operation looks up the socket first and returns a failure before it has changed the state.
 */
#include "core/companion_link.h"

#include <algorithm>
#include <cstdlib>

#include "host/dos_names.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"

namespace quon {

namespace {

// Also the bounds check for drive_paths, which has 27 slots with slot 0 unused.
bool names_drive(int drive) {
  return drive >= 1 && drive <= 26;
}

// The fields in their travelling order, as places in the state; field 19 (drive path) and 36
// (entry name) are not plain members and are handled by the callers.
template <typename State, typename Visit>
void visit_plain_fields(State& state, Visit visit) {
  // State is deduced as const AppState when saving and as AppState when restoring, so one list
  // serves reading and writing. Places count from 0 here, unlike the field numbers above.
  visit(0, state.temp_dir);
  visit(1, state.filer_command);
  visit(2, state.editor_command);
  visit(3, state.return_command);
  visit(4, state.tool_commands.compile_command);
  visit(5, state.tool_commands.rcp_command);
  visit(6, state.tool_commands.sng_command);
  visit(7, state.tool_commands.mm2_command);
  // The ten words fill places 8 to 17. Place 18 is left out for the callers, and the mask follows
  // at 19.
  for (int i = 0; i < 10; ++i) visit(8 + i, state.command_words[i]);
  visit(19, state.file_mask);
  for (int i = 1; i <= 10; ++i) visit(19 + i, state.mask_slots[i]);
  // With i from 6 to 10 this gives places 30 to 34, right behind the labels at 20 to 29. Slots 1
  // to 5 of trimmed_masks do not travel.
  for (int i = 6; i <= 10; ++i) visit(24 + i, state.trimmed_masks[i]);
}

// The socket of the companion's vector, found afresh; fails when there is none or it is of
// another version.
Outcome locate_companion(const AppState& state, std::string& socket) {
  VectorTable table = parse_vector_table(std::getenv(kVectorsVariable));
  // An empty table entry is refused before read_vector is tried on it. The result is negative for
  // another version, 0 for no companion, and otherwise the index of the socket in the table.
  int vector = find_companion_vector(state.companion_tag, [&](int v, HandlerHead& head) {
    return !table[v].empty() && read_vector(table[v], head);
  });
  if (vector < 0) return Outcome::Failed(ScreenText("quon.exe : version mismatch."));
  if (vector == 0) {
    return Outcome::Failed(ScreenText("quon.exe : faild to get interrupt address.  weep...  (^^*"));
  }
  socket = table[vector];
  return Outcome::Done();
}

// The count goes in front: the words 5 and 7 are sent as 2, 5, 7.
void put_words(std::string& payload, const uint16_t* words, size_t count) {
  put_word(payload, static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) put_word(payload, words[i]);
}

}  // namespace

// The switches start at place 0 and must end before place 8, where the fixed numbers begin.
// take_word_block reads the same places, so the two have to change together.
WordBlock word_block_of(const AppState& state, int cursor_row, int cursor_index) {
  WordBlock words{};
  for (int i = 0; i < kSwitchCount; ++i) {
    words[i] = static_cast<uint16_t>(switch_at(state.switches, i));
  }
  words[8] = static_cast<uint16_t>(state.current_drive);
  words[9] = static_cast<uint16_t>(state.drive_count);
  words[10] = static_cast<uint16_t>(state.mask_index);
  words[11] = static_cast<uint16_t>(cursor_row);
  words[12] = static_cast<uint16_t>(cursor_index);
  return words;
}

namespace {

// A word as the signed 16-bit number it carries.
int signed_word(uint16_t word) {
  // Undoes the cast made when saving: -1 travels as 65535 and comes back as -1.
  return static_cast<int16_t>(word);
}

}  // namespace

void take_word_block(AppState& state, const WordBlock& words, int& cursor_row, int& cursor_index) {
  for (int i = 0; i < kSwitchCount; ++i) {
    switch_at(state.switches, i) = static_cast<SwitchState>(signed_word(words[i]));
  }
  int drive = signed_word(words[8]);
  // A refused number leaves the drive that the state already had.
  if (names_drive(drive)) state.current_drive = drive;
  state.drive_count = signed_word(words[9]);
  state.mask_index = signed_word(words[10]);
  cursor_row = signed_word(words[11]);
  cursor_index = signed_word(words[12]);
}

TextFields text_fields_of(const AppState& state, std::string_view entry_name) {
  TextFields fields;
  visit_plain_fields(state, [&](int field, const std::string& text) { fields[field] = text; });
  if (names_drive(state.current_drive)) {
    fields[kDrivePathField] = state.drive_paths[state.current_drive];
  }
  fields[kEntryNameField] = std::string(entry_name);
  fields[kMergedNameField] = state.merged_name;
  return fields;
}

void take_text_fields(AppState& state, const TextFields& fields, std::string& entry_name) {
  // Empty texts are taken as well, so each plain field, command_words[0] included, loses its
  // earlier value.
  visit_plain_fields(state, [&](int field, std::string& text) { text = fields[field]; });
  if (names_drive(state.current_drive)) {
    state.drive_paths[state.current_drive] = fields[kDrivePathField];
  }
  entry_name = fields[kEntryNameField];
  if (!fields[kMergedNameField].empty()) state.merged_name = fields[kMergedNameField];
}

// Meant for one call per state, since config_path is extended in place and a second call would put
// the directory in front twice. The home text is joined without a separator: "C:\QUON\" gives
// "C:\QUON\quon.cfg" and "C:\QUON\QUON.COM".
Outcome query_home(AppState& state) {
  std::string socket;
  if (Outcome found = locate_companion(state, socket); !found.ok()) return found;
  std::string home;
  call_service(socket, kServiceHome, {}, home);
  state.command_words[0] = dos_upper(home + "quon.com");
  state.config_path = home + state.config_path;
  return Outcome::Done();
}

Outcome hand_over(AppState& state, std::string_view command_line, std::string_view entry_name,
                  int cursor_index, int cursor_row) {
  std::string socket;
  if (Outcome found = locate_companion(state, socket); !found.ok()) return found;
  std::string request, unused;

  // The row comes before the index here, but after it in hand_over's own parameters. Both are
  // ints, so the compiler would not notice a swap.
  WordBlock words = word_block_of(state, cursor_row, cursor_index);
  put_words(request, words.data(), words.size());
  call_service(socket, kServiceSaveWords, request, unused);

  FieldLengths lengths;
  std::string text;
  join_text_fields(text_fields_of(state, entry_name), lengths, text);
  // put_words appends, so without this the word block would travel again ahead of the lengths.
  request.clear();
  put_words(request, lengths.data(), lengths.size());
  request += text;
  call_service(socket, kServiceSaveTexts, request, unused);

  request.assign(command_line);
  request += '\0';
  call_service(socket, kServiceCommand, request, unused);

  // entries has room for 750 marks in slots 1 to 750; the limit keeps the loop inside the array.
  int count = std::min<int>(state.selection.count, kSelectionLimit);
  if (count > 0) {
    request.clear();
    put_word(request, static_cast<uint16_t>(count));
    for (int i = 1; i <= count; ++i) {
      put_word(request, static_cast<uint16_t>(state.selection.entries[i]));
    }
    // The marks are indices into the listing, so the whole listing goes along to give them
    // meaning.
    request += state.list_text;
    call_service(socket, kServiceMarkedFiles, request, unused);
  }
  return Outcome::Done();
}

Outcome restore(AppState& state, std::string& entry_name, int& cursor_index, int& cursor_row) {
  std::string socket;
  if (Outcome found = locate_companion(state, socket); !found.ok()) return found;
  // Comes after the lookup, so a failed restore leaves the display as it was.
  SetTextDisplay(false);

  std::string request, answer;
  put_word(request, kWordBlockLength);
  call_service(socket, kServiceGiveWords, request, answer);
  WordBlock words{};
  // Unlike the request blocks, the answer has no count in front: word i starts at byte 2 * i.
  for (int i = 0; i < kWordBlockLength; ++i) words[i] = word_at(answer, 2 * i);

  request.clear();
  put_word(request, kTextFieldCount);
  put_length(request, kRestoreTextRoom);
  call_service(socket, kServiceGiveTexts, request, answer);
  FieldLengths lengths{};
  for (int i = 0; i < kTextFieldCount; ++i) lengths[i] = word_at(answer, 2 * i);
  std::string_view received(answer);
  // Removing more than the view holds is undefined, so an answer shorter than the length table
  // leaves an empty text instead. The view points into answer, which must stay unchanged until the
  // fields are cut.
  received.remove_prefix(std::min<size_t>(received.size(), 2 * kTextFieldCount));

  // The words go first because the drive number among them decides which drive_paths slot receives
  // the path.
  take_word_block(state, words, cursor_row, cursor_index);
  take_text_fields(state, cut_text_fields(lengths, restore_buffer(received)), entry_name);
  return Outcome::Done();
}

}  // namespace quon
