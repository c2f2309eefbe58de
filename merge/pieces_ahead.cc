/*
 * Copies pieces on worker threads and hands them over in order through take(). A worker claims the
 * next index, waits until the piece fits the budget, builds its raised lines outside the lock, and
 * publishes them by setting done_. The shared counters, results and spare strings are guarded by
 * mutex_, and one condition variable serves both the workers and the taker.
 */
#include "merge/pieces_ahead.h"

#include <sys/stat.h>

#include <charconv>

#include "host/dos_text_checked.h"

namespace quon {

RaisedLine raised_line(std::string_view line, const LineShape& shape, int64_t offset,
                       char (&digits)[24]) {
  if (shape.is_position()) {
    int64_t measure = whole_number(shape.leading);
    // With offset 10, "12|3|045 x" gives head "22" and rest "|3|045 x". The head points into
    // `digits`, so it must be used before that buffer is filled again.
    if (measure > 0) {
      measure += offset;
      char* digits_end = std::to_chars(digits, digits + sizeof digits, measure).ptr;
      return {std::string_view(digits, static_cast<size_t>(digits_end - digits)),
              line.substr(shape.first), measure};
    }
  }
  return {line, {}, 0};
}

PiecesAhead::PiecesAhead(const DosMachine& machine, std::vector<PieceToCopy> pieces, int threads,
                         uint64_t budget)
    : machine_(machine),
      pieces_(std::move(pieces)),
      budget_(budget),
      copied_(pieces_.size()),
      done_(pieces_.size(), false),
      held_bytes_(pieces_.size(), 0) {
  for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
}

// Workers may be waiting for room, so the flag is set under the lock and they are woken before the
// joins; otherwise a join could wait forever.
PiecesAhead::~PiecesAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

PiecesAhead::Copied PiecesAhead::take(size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_[index]; });
  Copied copied = std::move(copied_[index]);
  held_ -= held_bytes_[index];
  held_bytes_[index] = 0;
  // Lets the worker holding the next index pass the budget.
  next_taken_ = index + 1;
  lock.unlock();
  changed_.notify_all();  // room for more, and perhaps the next piece waits for it
  return copied;
}

void PiecesAhead::give_back(std::string lines) {
  lines.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  spare_lines_.push_back(std::move(lines));
}

void PiecesAhead::work() {
  DosLineReader reader;
  for (;;) {
    size_t index;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_ || next_ >= pieces_.size()) return;
      index = next_++;
    }
    Copied copied;
    DosTextFile piece;
    struct stat st {};
    if (dos_open_text(machine_, pieces_[index].path, piece) != kDosOk) {
      copied.copy = Copy::kUnreadable;
    } else if (fstat(fileno(piece.file), &st) != 0 || static_cast<uint64_t>(st.st_size) > budget_) {
      copied.copy = Copy::kByTheLinker;
    } else {
      const uint64_t size = static_cast<uint64_t>(st.st_size);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The last condition prevents a deadlock: later pieces may have used up the budget while
        // the taker waits for this one. With a budget of 40 and pieces of 19 bytes, two are held
        // and a third waits, unless it is next to be taken.
        changed_.wait(lock,
                      [&] { return stopping_ || held_ + size <= budget_ || index == next_taken_; });
        if (stopping_) {
          dos_close(piece);
          return;
        }
        // Counted before reading, so other workers see the room as used.
        held_ += size;
        held_bytes_[index] = size;
        if (!spare_lines_.empty()) {
          copied.lines = std::move(spare_lines_.back());
          spare_lines_.pop_back();
        }
      }
      copied.copy = Copy::kReady;
      // The extra eighth leaves room for measures that gain digits.
      copied.lines.reserve(size + size / 8);
      reader.start(piece);
      std::string_view line;
      char digits[24];
      while (reader.next(line)) {
        const RaisedLine raised =
            raised_line(line, shape_of(line, 2), pieces_[index].offset, digits);
        copied.lines += raised.head;
        copied.lines += raised.rest;
        copied.lines += "\r\n";
        if (raised.measure != 0) copied.last_measure = raised.measure;
      }
    }
    if (piece.file != nullptr) dos_close(piece);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      copied_[index] = std::move(copied);
      done_[index] = true;
    }
    changed_.notify_all();
  }
}

}  // namespace quon
