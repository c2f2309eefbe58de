// The companion's wire layout: the services, the word block and the text block exactly as they
// travel between the system and the resident companion, and the signature search over the handler
// heads. Both ends use this, so it holds no program state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quon {

// The signature the companion's handler carries: four characters of product, three of version.
constexpr const char* kCompanionTag = "quon001";

// A handler's first nine bytes: two bytes of code, then the seven-character tag.
constexpr int kHandlerHeadLength = 9;
using HandlerHead = std::array<uint8_t, kHandlerHeadLength>;

constexpr int kWordBlockLength = 13;
constexpr int kTextFieldCount = 37;
constexpr int kRestoreTextRoom = 3000;  // the most text a restore takes back

// Function numbers of the companion's services.
enum CompanionService : uint8_t {
  kServiceHome = 0x01,
  kServiceCommand = 0x02,
  kServiceMarkedFiles = 0x03,
  kServiceSaveWords = 0x04,
  kServiceSaveTexts = 0x05,
  kServiceGiveWords = 0x06,
  kServiceGiveTexts = 0x07,
};

// Words 1-8 the switches in travelling order, 9 current_drive, 10 drive_count, 11 mask_index,
// 12 the cursor row, 13 the cursor index (here at indices 0..12).
using WordBlock = std::array<uint16_t, kWordBlockLength>;

// Fields 1-37 (here at indices 0..36): temp_dir, the filer, editor and return commands, the four
// tool commands, command_words 0-9, drive_paths of current_drive, file_mask, mask_slots 1-10,
// trimmed_masks 6-10, the cursor entry's name, merged_name.
using TextFields = std::array<std::string, kTextFieldCount>;
using FieldLengths = std::array<uint16_t, kTextFieldCount>;

// One line of the directory listing, as list_text carries it to the companion with the marked
// files.
constexpr int kListingLineLength = 37;

// Places in the blocks that the companion reads for a hand-over.
constexpr int kCurrentDriveWord = 8;
constexpr int kDrivePathField = 18;
constexpr int kEntryNameField = 35;
constexpr int kMergedNameField = 36;

// The fields joined without separators and their lengths (a field is cut at 65535 bytes, the
// most a length word holds).
void join_text_fields(const TextFields& fields, FieldLengths& lengths, std::string& text);
// The fields cut out of `text` by the lengths, in order from its first byte; fields that run
// past its end come back shorter or empty.
TextFields cut_text_fields(const FieldLengths& lengths, std::string_view text);
// What a restore cuts from: a buffer of kRestoreTextRoom blanks with the received text over its
// start (more than fits is dropped).
std::string restore_buffer(std::string_view received);

// The locate step over a way to read vector v's handler head (false: no handler there).
// Returns the vector, 0 when none carries the tag, or -1 when a handler of another interface
// version was met first.
int find_companion_vector(std::string_view tag,
                          const std::function<bool(int vector, HandlerHead& head)>& read_head);

}  // namespace quon
