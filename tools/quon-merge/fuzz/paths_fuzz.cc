// The merge in memory held to the merge of texts on arbitrary input: the input is cut in two at
// its first NUL byte, each part taken as an SMF where it is one and else as an SLG text compiled
// into one (as the merge fuzzer's inputs are texts), and its last byte picks the options of the
// songs' joins, or their stacking. Where the merge in memory writes an SMF, the texts write the
// very same bytes; what it leaves to the texts is theirs to tell. The songs are held in memory;
// only the texts' way writes files, in memory where the machine has it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "libs/slg/tests/random_smf.h"
#include "tests/both_paths.h"
#include "tests/support/fuzz_support.h"

namespace {

// An SMF made of `part`: the part itself, or what slgc compiles of it; of anything else, a song
// of the random test corpus that the part picks (its seed, and its timebase from its first bytes).
std::string as_smf(std::string_view part) {
  if (slg::looks_like_smf(part)) return std::string(part);
  slg::MemorySource source(part);
  slg::StringSink sink;
  slg::Report report;
  if (slg::slg_to_smf(source, sink, &report)) return sink.take();
  uint64_t seed = 1469598103934665603u;
  for (char c : part) seed = (seed ^ static_cast<uint8_t>(c)) * 1099511628211u;
  const int timebase =
      part.size() < 2
          ? 0
          : 1 + (static_cast<uint8_t>(part[0]) << 8 | static_cast<uint8_t>(part[1])) % 2000;
  return slg_testing::random_smf(seed, -1, timebase);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  const std::string& dir = fuzz_scratch_directory("QP");
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\0');
  const std::string_view parts[2] = {bytes.substr(0, cut),
                                     cut == std::string_view::npos ? "" : bytes.substr(cut + 1)};
  // The songs are held in memory: only the merge of texts writes files.
  std::vector<MemorySong> songs;
  std::string smfs[2];
  for (int i = 0; i < 2; ++i) {
    smfs[i] = as_smf(parts[i]);
    // A song of thousands of tracks or blocks is no different, only slower.
    if (smfs[i].size() > (1 << 16)) return 0;
    songs.push_back({i == 0 ? "in0.mid" : "in1.mid", i == 0 ? "song0.mid" : "song1.mid", smfs[i]});
  }
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  MergeOptions options = join_options_of(choice);
  if ((choice & 128) != 0) {
    // Stacked from bar 1, which takes none of the joins (quon-merge refuses them together).
    options = MergeOptions();
    options.stacking =
        (choice & 32) != 0 ? SongStacking::kOwnChannels : SongStacking::kKeepChannels;
  }
  if ((choice & 64) != 0) songs.pop_back();  // one song alone, as the merger compiles it

  const both_paths::Outcome memory = both_paths::in_memory(songs, options);
  if (!memory.written) return 0;
  const both_paths::Outcome texts = both_paths::through_texts(songs, options, dir + "/texts");
  if (!texts.written || texts.smf != memory.smf) {
    std::fprintf(stderr, "the two ways differ: texts %s\n",
                 texts.written ? "wrote other bytes" : texts.refusal.c_str());
    std::abort();
  }
  return 0;
}
