#include "libs/mm2/score_reading.h"

#include <string>

namespace mm2 {
namespace {

constexpr uint32_t kNowhere = UINT32_MAX;

struct Repeat {
  uint32_t body = 0;  // the first item of each pass
  int pass = 1;
  int passes = -1;  // known once its end is met
  bool endless = false;
  bool first_ending_seen = false;  // in this pass
};

class ScoreReader {
 public:
  ScoreReader(const std::vector<ScoreItem>& items, const PlayingLimits& limits,
              PlayingBudget& budget, ScoreReading& reading, PassedOver& notes)
      : items_(items), limits_(limits), budget_(budget), out_(reading), notes_(notes) {}

  void read();

 private:
  uint32_t size() const { return static_cast<uint32_t>(items_.size()); }
  void start_bar(uint32_t at) {
    out_.bars.push_back({static_cast<uint32_t>(out_.played.size()), bar_lines_before_[at]});
    bar_has_content_ = false;
  }
  void jump(uint32_t to) {
    out_.has_jumps = true;
    // A bar line jumped to is the line the jump itself draws.
    if (to < size() && items_[to].mark == Mark::kBarLine) ++to;
    if (bar_has_content_) {
      start_bar(to);
    } else {
      out_.bars.back().source_bar = bar_lines_before_[to];
    }
    pos_ = to;
  }
  // The end of the repeat on top, once its last pass is over.
  void close_repeat() {
    if (repeats_.back().endless && out_.endless_end < 0) {
      out_.endless_end = static_cast<int64_t>(out_.played.size());
    }
    repeats_.pop_back();
  }
  // The next item after `from` of this mark outside the repeats that begin after `from`.
  uint32_t find_ahead(uint32_t from, Mark mark) {
    int depth = 0;
    for (uint32_t i = from + 1; i < size(); ++i) {
      ++budget_.work;
      const Mark m = items_[i].mark;
      if (m == mark && depth == 0) return i;
      if (m == Mark::kRepeatStart) ++depth;
      if (m == Mark::kRepeatEnd && depth > 0) --depth;
    }
    return kNowhere;
  }
  std::string budget_spent(const PlayingBudget& before) const;
  void repeat_end(uint8_t count);
  void first_ending();
  void second_ending();
  void dal_segno();
  void to_coda();

  const std::vector<ScoreItem>& items_;
  const PlayingLimits& limits_;
  PlayingBudget& budget_;
  ScoreReading& out_;
  PassedOver& notes_;
  std::vector<uint32_t> bar_lines_before_;  // for each item, the bar lines before it
  std::vector<Repeat> repeats_;
  std::vector<bool> taken_;         // the D.S. and To Coda marks already followed
  std::vector<bool> told_endless_;  // the repeat ends without a count already said
  int ignored_starts_ = 0;    // repeat starts past the nesting limit, whose ends are passed over
  uint32_t last_closed_ = 0;  // after the last repeat end whose passes are over
  uint32_t pos_ = 0;
  bool bar_has_content_ = false;
  bool after_dal_segno_ = false;
  bool ended_ = false;
};

// Why the reading stops where the song's budget runs out: this track's repeats alone, or the
// tracks before it (their repeats) with or without its own.
std::string ScoreReader::budget_spent(const PlayingBudget& before) const {
  const size_t n = out_.played.size();
  const std::string records = std::to_string(n) + (n == 1 ? " record" : " records");
  if (before.work == 0 && before.played == 0) {
    return "its repeats would play on without end; it is stopped after " + records;
  }
  if (out_.played.empty() && !out_.has_jumps) {
    return "the song's work budget was used up by the tracks before it; it is left out";
  }
  return std::string("the song's work budget was used up by the tracks before it") +
         (out_.has_jumps ? " and its own repeats" : "") + "; it is stopped after " + records;
}

void ScoreReader::read() {
  out_ = {};
  bar_lines_before_.resize(items_.size() + 1);
  told_endless_.assign(items_.size(), false);
  uint32_t lines = 0;
  for (uint32_t i = 0; i < size(); ++i) {
    bar_lines_before_[i] = lines;
    if (items_[i].mark == Mark::kBarLine) ++lines;
  }
  bar_lines_before_[size()] = lines;
  out_.has_bar_lines = lines > 0;
  start_bar(0);
  const PlayingBudget before = budget_;  // what the tracks before this one used
  while (pos_ < size() && !ended_) {
    if (++budget_.work > limits_.max_work || budget_.played >= limits_.max_played) {
      notes_.count(budget_spent(before));
      return;
    }
    const ScoreItem& item = items_[pos_];
    switch (item.mark) {
      case Mark::kNone:
        out_.played.push_back(pos_++);
        ++budget_.played;
        bar_has_content_ = true;
        break;
      case Mark::kBarLine:
        start_bar(++pos_);
        break;
      case Mark::kRepeatStart:
        if (after_dal_segno_) {
        } else if (static_cast<int>(repeats_.size()) >= limits_.max_nesting) {
          ++ignored_starts_;
          notes_.count("a repeat nested deeper than " + std::to_string(limits_.max_nesting) +
                       " is played once");
        } else {
          repeats_.push_back({pos_ + 1});
        }
        ++pos_;
        break;
      case Mark::kRepeatEnd:
        repeat_end(item.count);
        break;
      case Mark::kFirstEnding:
        first_ending();
        break;
      case Mark::kSecondEnding:
        second_ending();
        break;
      case Mark::kDalSegno:
        dal_segno();
        break;
      case Mark::kToCoda:
        to_coda();
        break;
      case Mark::kFine:
        if (after_dal_segno_) {
          out_.has_jumps = true;
          ended_ = true;
        }
        ++pos_;
        break;
      case Mark::kSegno:
      case Mark::kCoda:
        ++pos_;
        break;
    }
  }
}

void ScoreReader::repeat_end(uint8_t count) {
  if (after_dal_segno_) {
    ++pos_;
    return;
  }
  if (ignored_starts_ > 0) {
    --ignored_starts_;
    ++pos_;
    return;
  }
  if (repeats_.empty()) repeats_.push_back({last_closed_});  // back to the start
  Repeat& r = repeats_.back();
  if (r.passes < 0) {
    r.endless = count == 0;
    r.passes = r.endless ? limits_.loops : count;
    // Said once for each in the track, however often a repeat around it brings it back.
    if (r.endless && !told_endless_[pos_]) {
      told_endless_[pos_] = true;
      notes_.count("a repeat without end is played " + std::to_string(limits_.loops) +
                   (limits_.loops == 1 ? " time" : " times"));
    }
  }
  if (r.pass < r.passes) {
    ++r.pass;
    r.first_ending_seen = false;
    jump(r.body);
    return;
  }
  close_repeat();
  last_closed_ = ++pos_;
}

void ScoreReader::first_ending() {
  const bool last_pass = !repeats_.empty() && repeats_.back().passes >= 0 &&
                         repeats_.back().pass >= repeats_.back().passes;
  if (!after_dal_segno_ && !last_pass) {
    if (!repeats_.empty()) repeats_.back().first_ending_seen = true;
    ++pos_;
    return;
  }
  // Passed over: on at the 2nd ending, else after the end of the repeat.
  uint32_t to = find_ahead(pos_, Mark::kSecondEnding);
  if (to == kNowhere) to = find_ahead(pos_, Mark::kRepeatEnd);
  if (to == kNowhere) {
    notes_.count("a 1st ending without a 2nd ending or a repeat end after it is played");
    ++pos_;
    return;
  }
  if (!repeats_.empty()) {
    close_repeat();
    last_closed_ = to + 1;
  }
  jump(to + 1);
}

void ScoreReader::second_ending() {
  if (!after_dal_segno_ && !repeats_.empty() && repeats_.back().first_ending_seen) {
    Repeat& r = repeats_.back();
    if (r.passes < 0) {  // no repeat end in the 1st ending: this mark is the repeat
      r.passes = 2;
      r.pass = 2;
      r.first_ending_seen = false;
      jump(r.body);
      return;
    }
    close_repeat();
    last_closed_ = pos_ + 1;
  }
  ++pos_;
}

void ScoreReader::dal_segno() {
  if (taken_.empty()) taken_.resize(items_.size());
  if (taken_[pos_]) {
    ++pos_;
    return;
  }
  taken_[pos_] = true;
  uint32_t to = 0;
  bool found = false;
  for (uint32_t i = pos_; i-- > 0;) {
    ++budget_.work;
    if (items_[i].mark == Mark::kSegno) {
      to = i + 1;
      found = true;
      break;
    }
  }
  if (!found) notes_.count("a D.S. without a Segno before it goes back to the start");
  after_dal_segno_ = true;
  repeats_.clear();
  ignored_starts_ = 0;
  jump(to);
}

void ScoreReader::to_coda() {
  if (!after_dal_segno_) {
    ++pos_;
    return;
  }
  if (taken_.empty()) taken_.resize(items_.size());
  if (taken_[pos_]) {
    ++pos_;
    return;
  }
  taken_[pos_] = true;
  uint32_t coda = kNowhere;
  for (uint32_t i = pos_ + 1; i < size() && coda == kNowhere; ++i) {
    ++budget_.work;
    if (items_[i].mark == Mark::kCoda) coda = i;
  }
  if (coda == kNowhere) {
    notes_.count("a To Coda without a Coda after it is played through");
    ++pos_;
    return;
  }
  jump(coda + 1);
}

}  // namespace

void read_score(const std::vector<ScoreItem>& items, const PlayingLimits& limits,
                PlayingBudget& budget, ScoreReading& reading, PassedOver& notes) {
  ScoreReader(items, limits, budget, reading, notes).read();
}

}  // namespace mm2
