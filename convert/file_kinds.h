// What a file is, by its extension and the switches, and which converter makes an SMF of it.
//
// The converter kinds are one table (file_kinds.cc): a kind's extensions, the switch that enables
// it and the command template that runs it. An extension added there is taken by the filter, the
// conversion and quon-merge alike.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/app_state.h"

namespace quon {

// A kind of file that a converter turns into an SMF.
struct ConverterKind {
  FileKind kind;
  std::string_view extensions;  // the list text: each extension after a blank (" RCP MCP")
  SwitchState SwitchSet::*enabled;
  std::string ToolCommands::*command;
  std::string_view name;  // what quon-merge calls the kind
};

// Every converter kind of the table, in its order.
std::span<const ConverterKind> converter_kinds();

// The converter kind whose list holds `extension` (upper case, as listed), whatever the switches;
// null for an SMF, an SLG text or anything else.
const ConverterKind* converter_for(std::string_view extension);

// Tested in the order of the kinds; the first that applies wins, and it needs its switch on.
FileKind file_kind(std::string_view extension, const SwitchSet& switches,
                   std::string_view slg_extension);

// How quon-merge names a kind ("RCP", "SMF", "SLG text").
std::string_view kind_name(FileKind kind);

// What filter_processable leaves.
enum class Processable { kNothingLeft, kSomeLeft };

// Gives every input its kind and drops those that no switched-on stage can handle, keeping the
// order of the rest.
Processable filter_processable(AppState& state);

}  // namespace quon
