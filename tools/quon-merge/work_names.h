// The names of a run's work directory and what the user knows them as. Input n (from 1) is linked
// in as "F" + n, zero-padded to the digits the count needs (three at least: F001 ... F999, then
// F0001 ... F9999 and on), + its extension; its SLG text and SMF take the same base name. The
// merged files have names of their own.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine_input.h"

namespace quon {

class WorkNames {
 public:
  WorkNames() = default;
  // How many inputs the run has, which sets the width of their numbers.
  void set_input_count(size_t count);
  size_t input_count() const { return count_; }
  std::string base_name(size_t index) const;  // of input index (0-based): "F001"
  // The inputs made with those base names, whose shown names are the names the user gave; they
  // are looked at, not copied, and must outlive this.
  void set_inputs(const std::vector<EngineInput>& inputs) { inputs_ = &inputs; }

  // Another work name and what the user knows it as (the merged SMF: its output).
  void add(std::string work_name, std::string user_name);

  // What the user knows a work name as: an input's given name, "NAME (its .SLG)" for what was
  // made of it, or the name itself when it is none of the run's.
  std::string user_name(std::string_view work_name) const;
  // The name the user gave for the input a work name was made of, whatever its extension.
  std::string given_name(std::string_view work_name) const;
  // The index of the input a work name was made of; false when it is none of theirs.
  bool index_of(std::string_view work_name, size_t& index) const;
  // A tool's message or a command line with every work name in it written as the user knows it,
  // escaped as messages show names (libs/output/escaped_name.h); the rest of the text as it is.
  std::string with_user_names(std::string_view text) const;

 private:
  // The input a work name "F" + digits + "." + extension stands for, or false; `length` gets how
  // many characters of `text` from `at` it takes.
  bool input_at(std::string_view text, size_t at, size_t& index, size_t& length) const;

  const std::vector<EngineInput>* inputs_ = nullptr;
  size_t count_ = 0;
  size_t digits_ = 3;
  std::vector<std::pair<std::string, std::string>> others_;
};

}  // namespace quon
