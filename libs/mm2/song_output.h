// Where a reader's tracks go: each into the SMF as soon as it is made (converter::SmfAssembly),
// faded out and cut first where the song ends with a fade (converter::fade_out.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/converter/fade_out.h"
#include "libs/converter/report.h"
#include "libs/converter/smf_assembly.h"
#include "libs/mm2/read_options.h"

namespace mm2 {

// Why a song whose file ends before any track that plays is whole is not converted: an SMF of
// nothing would pass for its conversion.
inline constexpr std::string_view kCutBeforeAnyTrack =
    "the file is cut short before any of its tracks is whole";

class SongOutput {
 public:
  SongOutput(const ReadOptions& options, int timebase, converter::Report& report)
      : options_(options), timebase_(timebase), report_(report) {}

  // Where the last pass of the song's first repeat without end ends (-1: it has none), and
  // where its bars start: with a fade asked, the song ends there. Said before any track.
  void set_endless_end(int64_t end, const std::vector<int64_t>& bar_starts);
  std::optional<int64_t> fade_end() const;

  // Room for about this many bytes of SMF.
  void reserve(size_t bytes) { assembly_.reserve(bytes); }
  // A track made; `what` names it in a message ("track 3").
  bool add_track(const slg::Track& track, const std::string& what);
  int tracks_added() const { return assembly_.tracks_added(); }
  // The whole SMF, `conductor` first.
  bool finish(const slg::Track& conductor, std::string& smf);

 private:
  const ReadOptions& options_;
  int timebase_;
  converter::Report& report_;
  converter::SmfAssembly assembly_;
  std::optional<converter::FadeOut> fade_;
};

}  // namespace mm2
