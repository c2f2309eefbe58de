#include "libs/rcp/setup_measure.h"

#include <algorithm>
#include <numeric>

#include "libs/rcp/roland_dt1.h"

namespace rcp {
namespace {

constexpr int64_t kByteMicroseconds = 320;  // ten bits at 31250 baud
constexpr int64_t kLongestTempo = 0xFFFFFF;

bool is_dt1(const std::vector<uint8_t>& m) {
  return m.size() >= 10 && m[1] == 0x41 && m[4] == 0x12;
}

// The microseconds a beat must last for `ticks` to give a message its time.
int64_t needed_tempo(int64_t microseconds, int64_t ticks, int timebase) {
  return (microseconds * timebase + ticks - 1) / ticks;
}

}  // namespace

int64_t message_microseconds(const std::vector<uint8_t>& message) {
  int64_t wait = 20000;
  if (is_dt1(message)) {
    const uint8_t model = message[3];
    const int address = roland_address(message[5], message[6], message[7]);
    if (model == kMt32Model && address == roland_address(0x7F, 0, 0)) {
      wait = 420000;
    } else if (model == kMt32Model && message[5] >= 0x01 && message[5] <= 0x20) {
      wait = 40000;
    } else if (model == kGsModel && address == roland_address(0x40, 0, 0x7F)) {
      wait = 50000;
    }
  }
  return static_cast<int64_t>(message.size()) * kByteMicroseconds + wait;
}

SetupMeasure lay_out_setup(std::vector<SetupMessage> messages, int timebase, const Meter& first,
                           uint32_t song_tempo) {
  SetupMeasure setup;
  if (messages.empty()) return setup;
  const size_t n = messages.size();
  // Whole measures of the first meter, so that the song starts on a bar line: as many as make a
  // whole number of ticks.
  const int64_t measure_times_denominator = int64_t{4} * timebase * first.numerator;
  const int64_t measures =
      first.denominator / std::gcd(measure_times_denominator, int64_t{first.denominator});
  const int64_t unit = measures * measure_times_denominator / first.denominator;
  const bool three_beats = (first.numerator == 3 && first.denominator == 4) ||
                           (first.numerator == 6 && first.denominator == 8);
  const int64_t least =
      std::max<int64_t>(int64_t{three_beats ? 3 : 4} * timebase, static_cast<int64_t>(n));
  setup.length = (least + unit - 1) / unit * unit;

  std::vector<int64_t> time(n);
  for (size_t i = 0; i < n; ++i) time[i] = message_microseconds(messages[i].bytes);
  const int64_t total = std::accumulate(time.begin(), time.end(), int64_t{0});
  std::vector<int64_t> share(n);
  for (size_t i = 0; i < n; ++i) share[i] = std::max<int64_t>(1, setup.length * time[i] / total);
  int64_t shared = std::accumulate(share.begin(), share.end(), int64_t{0});
  // Too many: a tick less for the message with time to spare; too few: a tick more for the one
  // that needs it most. The first such message on a tie. Each is taken from a heap, as up to one
  // tick for each message may be given or taken; only the message taken changes its place.
  struct Claim {
    int64_t time;
    int64_t share;
    size_t message;
  };
  // Whether message a has less time for each of its ticks than message b.
  auto shorter = [](const Claim& a, const Claim& b) { return a.time * b.share < b.time * a.share; };
  std::vector<Claim> heap;
  heap.reserve(n);
  if (shared > setup.length) {
    // The top is the message with the most time to spare, the first of those that have as much.
    auto below = [&](const Claim& a, const Claim& b) {
      return shorter(b, a) || (!shorter(a, b) && b.message < a.message);
    };
    for (size_t i = 0; i < n; ++i) {
      if (share[i] > 1) heap.push_back({time[i], share[i], i});
    }
    std::make_heap(heap.begin(), heap.end(), below);
    while (shared > setup.length) {
      std::pop_heap(heap.begin(), heap.end(), below);
      Claim& pick = heap.back();
      share[pick.message] = --pick.share;
      --shared;
      if (pick.share > 1) {
        std::push_heap(heap.begin(), heap.end(), below);
      } else {
        heap.pop_back();
      }
    }
  } else if (shared < setup.length) {
    // The top is the message that needs a tick most, the first of those that need it as much.
    auto below = [&](const Claim& a, const Claim& b) {
      return shorter(a, b) || (!shorter(b, a) && b.message < a.message);
    };
    for (size_t i = 0; i < n; ++i) heap.push_back({time[i], share[i], i});
    std::make_heap(heap.begin(), heap.end(), below);
    while (shared < setup.length) {
      std::pop_heap(heap.begin(), heap.end(), below);
      Claim& pick = heap.back();
      share[pick.message] = ++pick.share;
      ++shared;
      std::push_heap(heap.begin(), heap.end(), below);
    }
  }
  int64_t tempo = 0;
  int64_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    setup.ticks.push_back(at);
    at += share[i];
    tempo = std::max(tempo, needed_tempo(time[i], share[i], timebase));
  }
  if (tempo > song_tempo) setup.tempo = static_cast<uint32_t>(std::min(tempo, kLongestTempo));
  setup.messages = std::move(messages);
  return setup;
}

const slg::Track& write_setup_track(const SetupMeasure& setup, bool port_meta, EventList& out) {
  out.reserve(setup.messages.size() + 8);  // the messages, their ports and the name
  out.meta(0, kMetaTrackName, "SysEx from control file");
  const bool ports = port_meta || std::any_of(setup.messages.begin(), setup.messages.end(),
                                              [](const SetupMessage& m) { return m.port != 0; });
  int port = 0;
  if (ports) out.port(0, 0);
  for (size_t i = 0; i < setup.messages.size(); ++i) {
    const SetupMessage& m = setup.messages[i];
    if (m.port != port) {
      port = m.port;
      out.port(setup.ticks[i], port);
    }
    out.sysex(setup.ticks[i], m.bytes);
  }
  return out.finish(static_cast<uint32_t>(setup.length));
}

}  // namespace rcp
