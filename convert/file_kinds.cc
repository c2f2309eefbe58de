/*
 * Sorts files into kinds by extension, with one table behind both lookups: converter_for ignores
 * the switches, while file_kind also wants the matching switch on. filter_processable uses
 * file_kind to label the inputs and drop those without a kind. Extensions compare exactly, so they
 * must come in upper case.
 */
#include "convert/file_kinds.h"

#include <array>

namespace quon {

namespace {

constexpr std::array<ConverterKind, 3> kConverterKinds = {{
    {FileKind::kRcpGroup, " RCP MCP R36 G36 G18", &SwitchSet::rcp, &ToolCommands::rcp_command,
     "RCP"},
    {FileKind::kSng, " SNG", &SwitchSet::sng, &ToolCommands::sng_command, "SNG"},
    {FileKind::kMm2Group, " MM2 MMC SEQ", &SwitchSet::mm2, &ToolCommands::mm2_command, "MM2"},
}};

// Whether the list text holds the extension as one of its blank-led items.
bool list_holds(std::string_view list, std::string_view extension) {
  if (extension.empty()) return false;
  for (size_t at = list.find(extension); at != std::string_view::npos;
       at = list.find(extension, at + 1)) {
    const size_t end = at + extension.size();
    // Both neighbours must be blanks or the end of the list: "CP" is found inside " RCP" at 2, but
    // the character before it is "R", so the search goes on.
    if (at > 0 && list[at - 1] == ' ' && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

}  // namespace

std::span<const ConverterKind> converter_kinds() {
  return kConverterKinds;
}

const ConverterKind* converter_for(std::string_view extension) {
  for (const ConverterKind& kind : kConverterKinds) {
    if (list_holds(kind.extensions, extension)) return &kind;
  }
  return nullptr;
}

FileKind file_kind(std::string_view extension, const SwitchSet& switches,
                   std::string_view slg_extension) {
  const ConverterKind* converter = converter_for(extension);
  // With its switch off, a converter's extension is not refused here but falls through, and may
  // still match the text extension below.
  if (converter != nullptr && is_on(switches.*converter->enabled)) return converter->kind;
  if (extension == "MID" && is_on(switches.compiler)) return FileKind::kSmf;
  if (!extension.empty() && extension == slg_extension && is_on(switches.merger)) {
    return FileKind::kSlgText;
  }
  return FileKind::kNone;
}

std::string_view kind_name(FileKind kind) {
  for (const ConverterKind& converter : kConverterKinds) {
    if (converter.kind == kind) return converter.name;
  }
  switch (kind) {
    case FileKind::kSmf:
      return "SMF";
    case FileKind::kSlgText:
      return "SLG text";
    default:
      return "none";
  }
}

Processable filter_processable(AppState& state) {
  std::vector<EngineInput>& inputs = state.inputs;
  size_t kept = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].kind = file_kind(inputs[i].extension, state.switches, state.slg_extension);
    if (inputs[i].kind == FileKind::kNone) continue;
    // Closes the gaps in place and in order. The test avoids moving an input onto itself.
    if (kept != i) inputs[kept] = std::move(inputs[i]);
    ++kept;
  }
  // Cuts off the tail, whose entries were dropped or moved forward.
  inputs.resize(kept);
  return kept > 0 ? Processable::kSomeLeft : Processable::kNothingLeft;
}

}  // namespace quon
