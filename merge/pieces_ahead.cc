/*
 * Reads pieces on a pool of threads, their measures already raised, before the linker asks for
 * them. The constructor starts the reading; each take() hands out the next piece in list order and
 * uses the freed part of the byte budget to start more. The counters and held_ belong to the
 * calling thread, while the workers share the spare buffers under a mutex.
 */
#include "merge/pieces_ahead.h"

#include <sys/stat.h>

#include <charconv>

#include "host/dos_text_checked.h"

namespace quon {

// The result views `digits` and `line`, so both must outlive it. Measure 1 with offset 8 gives the
// head "9"; a line without a raised measure comes back whole with measure 0.
RaisedLine raised_line(std::string_view line, const LineShape& shape, int64_t offset,
                       char (&digits)[24]) {
  if (shape.is_position()) {
    int64_t measure = whole_number(shape.leading);
    if (measure > 0) {
      measure += offset;
      char* digits_end = std::to_chars(digits, digits + sizeof digits, measure).ptr;
      return {std::string_view(digits, static_cast<size_t>(digits_end - digits)),
              line.substr(shape.first), measure};
    }
  }
  return {line, {}, 0};
}

namespace {

// The size of a piece's file; 0 when it cannot be known (its reading tells why).
uint64_t piece_size(const DosMachine& machine, const std::string& path) {
  std::string host;
  struct stat st {};
  if (resolve_dos_path(machine, path, host) != kDosOk || stat(host.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace

PiecesAhead::PiecesAhead(const DosMachine& machine, std::vector<PieceToCopy> pieces, int threads,
                         uint64_t budget)
    : machine_(machine),
      pieces_(std::move(pieces)),
      budget_(budget),
      sizes_(pieces_.size(), 0),
      pool_(threads) {
  read_ahead();
}

void PiecesAhead::read_ahead() {
  for (; next_given_ < pieces_.size(); ++next_given_) {
    const size_t index = next_given_;
    // Each size is looked up once, even if the piece then has to wait for room.
    if (next_sized_ == index) sizes_[next_sized_++] = piece_size(machine_, pieces_[index].path);
    const uint64_t size = sizes_[index];
    // take() makes the same comparison; if the two differed, it would wait for the wrong result.
    // With a budget of 100 and sizes 60, 50 and 120, the second waits for the first to be taken
    // and the third is passed over.
    if (size > budget_) continue;  // too large: not read here
    // The piece the linker takes next is read whatever is held.
    if (held_ + size > budget_ && index > next_taken_) return;
    held_ += size;
    pool_.add([this, index] { return read_piece(index); });
  }
}

PiecesAhead::Copied PiecesAhead::read_piece(size_t index) {
  const PieceToCopy& piece = pieces_[index];
  Copied copied;
  DosTextFile text;
  if (dos_open_text(machine_, piece.path, text) != kDosOk) {
    copied.copy = Copy::kUnreadable;
    return copied;
  }
  copied.copy = Copy::kReady;
  {
    pool::Lock lock(spare_mutex_);
    if (!spare_lines_.empty()) {
      copied.lines = std::move(spare_lines_.back());
      spare_lines_.pop_back();
    }
  }
  // The extra eighth is for measures that gain digits, as 9 raised by 8 becomes 17.
  copied.lines.reserve(sizes_[index] + sizes_[index] / 8);
  DosLineReader reader(text);
  std::string_view line;
  char digits[24];
  while (reader.next(line)) {
    const RaisedLine raised = raised_line(line, shape_of(line, 2), piece.offset, digits);
    copied.lines += raised.head;
    copied.lines += raised.rest;
    copied.lines += "\r\n";
    // Lines without a raised measure leave the last one standing.
    if (raised.measure != 0) copied.last_measure = raised.measure;
  }
  dos_close(text);
  return copied;
}

PiecesAhead::Copied PiecesAhead::take() {
  const size_t index = next_taken_++;
  Copied copied;
  // A piece above the budget was never given to the pool and comes back as a default Copied.
  if (sizes_[index] <= budget_) {
    copied = pool_.take().value();
    held_ -= sizes_[index];
  }
  read_ahead();  // room for more
  return copied;
}

void PiecesAhead::give_back(std::string lines) {
  // Cleared but not freed, so that read_piece can reuse the memory.
  lines.clear();
  pool::Lock lock(spare_mutex_);
  spare_lines_.push_back(std::move(lines));
}

}  // namespace quon
