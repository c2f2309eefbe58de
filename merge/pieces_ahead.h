// Pieces read and their measures raised on a few threads ahead of the linker, which writes them
// into the arrange form in its own order. For a linking whose pieces need nothing but their
// measures raised (no re-timing, no rewritten lines): then a piece's lines depend on nothing but
// the piece and the song's offset, and the linker's one thread only writes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/dos_machine.h"
#include "merge/slg_text.h"

namespace quon {

// A piece to copy: its file, and the measures before its song.
struct PieceToCopy {
  std::string path;
  int64_t offset = 0;
};

// The line of a piece as it goes into the arrange form: a position line's measure (above 0)
// raised by `offset`, as `head` (its digits, in `digits`) and `rest`; any other line whole in
// `head`.
struct RaisedLine {
  std::string_view head;
  std::string_view rest;
  int64_t measure = 0;  // the raised measure of a position line, else 0
};
RaisedLine raised_line(std::string_view line, const LineShape& shape, int64_t offset,
                       char (&digits)[24]);

class PiecesAhead {
 public:
  // What became of a piece.
  enum class Copy {
    kReady,        // its lines are in `lines`, each with its CR LF
    kByTheLinker,  // too large to hold: the linker copies it itself, in its turn
    kUnreadable,   // it could not be opened
  };
  struct Copied {
    Copy copy = Copy::kByTheLinker;
    std::string lines;
    int64_t last_measure = 0;  // the last raised measure, 0 when none
  };

  // Starts `threads` threads on `pieces`, in their order, holding about `budget` bytes of pieces
  // read and not yet taken (the piece the linker waits for is read whatever is held).
  PiecesAhead(const DosMachine& machine, std::vector<PieceToCopy> pieces, int threads,
              uint64_t budget);
  ~PiecesAhead();  // what is not taken is dropped; the threads end
  PiecesAhead(const PiecesAhead&) = delete;
  PiecesAhead& operator=(const PiecesAhead&) = delete;

  // Waits for the piece at `index`; each is taken once, in their order.
  Copied take(size_t index);
  // The lines of a piece taken, written: their memory serves a piece to come (fresh memory
  // costs more to touch than memory used before).
  void give_back(std::string lines);

 private:
  void work();

  const DosMachine& machine_;
  const std::vector<PieceToCopy> pieces_;
  const uint64_t budget_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Copied> copied_;
  std::vector<std::string> spare_lines_;
  std::vector<bool> done_;
  std::vector<uint64_t> held_bytes_;  // by piece, while it is held
  uint64_t held_ = 0;                 // bytes held in all
  size_t next_ = 0;                   // the next piece to begin
  size_t next_taken_ = 0;             // the piece the linker takes next
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace quon
