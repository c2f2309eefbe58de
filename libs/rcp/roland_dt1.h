// Roland's data set messages (DT1), which carry the control files' settings to the modules: a
// model, an address of three 7-bit bytes, the data and a checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rcp {

inline constexpr uint8_t kMt32Model = 0x16;  // MT-32, CM-64 and its PCM part, the CM-32P
inline constexpr uint8_t kGsModel = 0x42;    // GS modules: the SC-55 and its family

// An address as one number, seven bits from each of its bytes, so that counting on from it carries
// from one byte into the next as the modules count (03 00 7F, 03 01 00).
constexpr int roland_address(int high, int middle, int low) {
  return high << 14 | middle << 7 | low;
}

// The settings of a control file as runs of data for the addresses from each run's on: most lie
// in the file as they are sent, and are seen there (the file must outlive them); those gathered
// from across it are copied.
class SettingRuns {
 public:
  struct Run {
    int address;
    bool gathered;  // its data lie in the runs' own bytes, else in the file
    size_t at;
    size_t size;
  };

  explicit SettingRuns(std::string_view file) : file_(file) {}
  void reserve(size_t runs, size_t gathered_bytes) {
    runs_.reserve(runs);
    gathered_.reserve(gathered_bytes);
  }
  // A run of the file's `size` bytes from `at`.
  void add(int address, size_t at, size_t size) { runs_.push_back({address, false, at, size}); }
  // A run of `size` bytes gathered from across the file: the room they go in, until the next add.
  char* add_gathered(int address, size_t size) {
    runs_.push_back({address, true, gathered_.size(), size});
    gathered_.resize(gathered_.size() + size);
    return gathered_.data() + gathered_.size() - size;
  }

  const std::vector<Run>& runs() const { return runs_; }
  std::string_view data(const Run& run) const {
    return (run.gathered ? std::string_view(gathered_) : file_).substr(run.at, run.size);
  }

 private:
  std::string_view file_;
  std::vector<Run> runs_;
  std::string gathered_;
};

// F0 41 10 model 12, the address, the data, the checksum, F7 (device 10: the modules' default).
std::vector<uint8_t> roland_dt1(uint8_t model, int address, std::string_view data);

// The messages of the runs, each run in stretches of at most `longest` bytes. A stretch holding a
// byte above 7F, which no message can carry, is left out and counted in `left_out`.
void append_dt1_messages(uint8_t model, const SettingRuns& runs, size_t longest,
                         std::vector<std::vector<uint8_t>>& messages, int& left_out);

}  // namespace rcp
