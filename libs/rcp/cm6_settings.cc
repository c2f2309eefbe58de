#include "libs/rcp/cm6_settings.h"

namespace rcp {
namespace {

// `count` areas of `length` bytes, `stride` apart both in the file and in the module's addresses.
struct Area {
  size_t offset;
  size_t length;
  int address;
  int count;
  int stride;
};

constexpr Area kLaAreas[] = {
    {0x0080, 0x17, roland_address(0x10, 0, 0), 1, 0},         // system
    {0x0E34, 0xF6, roland_address(0x08, 0, 0), 64, 0x100},    // timbre memory: 0xF6 of each 0x100
    {0x0130, 0x100, roland_address(0x03, 0x01, 0x10), 1, 0},  // rhythm setup, keys 24-87
    {0x0230, 0x54, roland_address(0x03, 0x03, 0x10), 1, 0},   // rhythm setup, keys 88-108
    {0x00A0, 0x90, roland_address(0x03, 0, 0), 1, 0},         // patch temporary, 9 parts
    {0x0284, 0xF6, roland_address(0x04, 0, 0), 8, 0xF6},      // timbre temporary, 8 parts
    {0x0A34, 0x80, roland_address(0x05, 0, 0), 8, 0x80},      // patch memory, 16 patches each
};

constexpr Area kPcmAreas[] = {
    {0x4E34, 0x7E, roland_address(0x50, 0, 0), 1, 0},      // patch temporary, 6 parts
    {0x4EB2, 0x98, roland_address(0x51, 0, 0), 16, 0x98},  // patch memory, 8 patches each
    {0x5832, 0x11, roland_address(0x52, 0, 0), 1, 0},      // system
};

constexpr size_t run_count(const Area* begin, const Area* end) {
  size_t count = 0;
  for (const Area* area = begin; area != end; ++area) count += static_cast<size_t>(area->count);
  return count;
}

void add_areas(const Area* begin, const Area* end, SettingRuns& runs) {
  for (const Area* area = begin; area != end; ++area) {
    for (int i = 0; i < area->count; ++i) {
      const size_t step = static_cast<size_t>(i * area->stride);
      runs.add(area->address + i * area->stride, area->offset + step, area->length);
    }
  }
}

}  // namespace

SettingRuns cm6_settings(std::string_view file) {
  SettingRuns runs(file);
  runs.reserve(run_count(std::begin(kLaAreas), std::end(kLaAreas)) +
                   run_count(std::begin(kPcmAreas), std::end(kPcmAreas)),
               0);
  add_areas(std::begin(kLaAreas), std::end(kLaAreas), runs);
  // Only a CM-64 has the PCM part; an MT-32's file holds nothing for it.
  if (file.substr(0x12, 5) == "CM-64") {
    add_areas(std::begin(kPcmAreas), std::end(kPcmAreas), runs);
  }
  return runs;
}

}  // namespace rcp
