// The converters run as programs by their tests, as a user runs them: on songs in a directory of
// the test's own, alone or marked for quon-merge with the quon.cfg shipped beside them; midicsv
// (which shares nothing with these programs) reads back what they wrote. Test code only.
#pragma once

#include <string>
#include <vector>

#include "libs/slg/tests/test_support.h"

namespace converter_testing {

// A converter program as its tests run it: `const ConverterProgram rcp2smf{RCP2SMF_BINARY};`.
struct ConverterProgram {
  std::string path;
  // Run with `args` in `dir`, `input` on its standard input.
  slg_testing::ProgramResult operator()(const std::vector<std::string>& args,
                                        const slg_testing::ScratchDirectory& dir,
                                        const std::string& input = "") const;
};

// A file that a converter refuses, and the reason it gives for it.
struct RefusedFile {
  std::string name;
  std::string bytes;
  std::string reason;
};
// Writes each file into `dir`; their names, in their order.
std::vector<std::string> write_refused(const slg_testing::ScratchDirectory& dir,
                                       const std::vector<RefusedFile>& files);
// What the converter `program` says of them, in their order: "PROGRAM: NAME: REASON" a line.
std::string refusals_said(const std::string& program, const std::vector<RefusedFile>& files);

// The notes that start in the SMF at `path`, in time order: "tick key" each.
std::vector<std::string> notes_in(const std::string& path);
// The same with their channels (0 to 15): "tick channel key" each.
std::vector<std::string> notes_with_channels_in(const std::string& path);

// An SMF of 4/4 at timebase 48 with two quarter notes, 72 then 74: what follows a converted song
// in a merge, to show where it starts.
std::string following_smf();

// quon-merge of `bin_dir` with the quon.cfg shipped there, run in `dir` on `files`, into
// merged.mid.
slg_testing::ProgramResult merge_into_merged_mid(const std::string& bin_dir,
                                                 const std::vector<std::string>& files,
                                                 const slg_testing::ScratchDirectory& dir);

}  // namespace converter_testing
