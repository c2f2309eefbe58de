// Pieces read and their measures raised on a few threads ahead of the linker, which writes them
// into the arrange form in its own order. For a linking whose pieces need nothing but their
// measures raised (no re-timing, no rewritten lines): then a piece's lines depend on nothing but
// the piece and the song's offset, and the linker's one thread only writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_machine.h"
#include "libs/pool/ordered_pool.h"
#include "libs/pool/thread_annotations.h"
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

  // Reads `pieces` on the pool, `threads` threads besides the linker's, in their order, holding
  // about `budget` bytes of pieces read and not yet taken (the piece the linker waits for is read
  // whatever is held). Used by the linker's thread alone.
  PiecesAhead(const DosMachine& machine, std::vector<PieceToCopy> pieces, int threads,
              uint64_t budget);

  // Waits for the next piece; each is taken once, in their order.
  Copied take();
  // The lines of a piece taken, written: their memory serves a piece to come (fresh memory
  // costs more to touch than memory used before).
  void give_back(std::string lines);

 private:
  // Hands the pool the pieces to come while what they hold fits the budget.
  void read_ahead();
  // The task of the pool: reads the piece at `index` whole, its measures raised.
  Copied read_piece(size_t index);

  const DosMachine& machine_;
  const std::vector<PieceToCopy> pieces_;
  const uint64_t budget_;
  // The linker's own, but for the sizes of the pieces handed to the pool, which its tasks read.
  std::vector<uint64_t> sizes_;  // by piece, once found
  size_t next_sized_ = 0;        // the next piece whose size is to be found
  uint64_t held_ = 0;            // bytes of the pieces handed to the pool and not yet taken
  size_t next_given_ = 0;        // the next piece to hand to the pool
  size_t next_taken_ = 0;        // the next piece to take
  // The lines given back: given by the linker, taken by the tasks.
  pool::Mutex spare_mutex_;
  std::vector<std::string> spare_lines_ GUARDED_BY(spare_mutex_);
  pool::OrderedPool<Copied> pool_;  // last: its threads end before the fields they read go
};

}  // namespace quon
