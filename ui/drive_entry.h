// The drive entry: a framed box in the middle of the screen that asks for a drive letter.
//
//   int DriveEntry(int drive_count, int& drive, bool& line_input_active);
//
// `drive` is the caller's current drive (1 = A:), `drive_count` the number of drives (at most
// 26). The first byte typed after leading blanks chooses the drive, in either letter case (a typed
// "A:\" or "ABC" chooses A:). Returns 0 when a drive was chosen and `drive` set to it (it may be
// the one it was), 1 when nothing changed: Esc, an empty text, or no letter of the drives. The
// screen under the box is restored before it returns. `line_input_active` as for LineInput.
#pragma once

namespace quon {

int DriveEntry(int drive_count, int& drive, bool& line_input_active);

}  // namespace quon
