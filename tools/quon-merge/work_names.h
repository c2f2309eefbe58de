// The names of a run's work directory and what the user knows them as. Input n (from 1) is linked
// in as "F" + n, zero-padded to the digits the count needs (three at least: F001 ... F999, then
// F0001 ... F9999 and on), + its extension; its SLG text and SMF take the same base name. The
// merged files have names of their own.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quon {

class WorkNames {
 public:
  WorkNames() = default;
  // The names the user gave, in order, each with its extension as the work directory shows it
  // (upper case).
  void set_inputs(std::vector<std::pair<std::string, std::string>> given);
  size_t input_count() const { return inputs_.size(); }
  std::string base_name(size_t index) const;  // of input index (0-based): "F001"

  // Another work name and what the user knows it as (the merged SMF: its output).
  void add(std::string work_name, std::string user_name);

  // What the user knows a work name as: an input's given name, "NAME (its .SLG)" for what was
  // made of it, or the name itself when it is none of the run's.
  std::string user_name(std::string_view work_name) const;
  // The name the user gave for the input a work name was made of, whatever its extension.
  std::string given_name(std::string_view work_name) const;
  // A tool's message or a command line with every work name in it written as the user knows it.
  std::string with_user_names(std::string_view text) const;

 private:
  // The input a work name "F" + digits + "." + extension stands for, or false; `length` gets how
  // many characters of `text` from `at` it takes.
  bool input_at(std::string_view text, size_t at, size_t& index, size_t& length) const;

  struct Given {
    std::string name;
    std::string extension;
  };
  std::vector<Given> inputs_;
  size_t digits_ = 3;
  std::vector<std::pair<std::string, std::string>> others_;
};

}  // namespace quon
