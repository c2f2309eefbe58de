// The kinds of song that quon-view shows as the picture of their conversion: one row for each
// converter that quon ships, which converts the song in process, through the converter's own row
// (libs/converter/converter_program.h), into memory: no file is written, none is left behind.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "libs/converter/converter_program.h"

namespace quon {

struct ConvertedKind {
  std::string_view name;        // "RCP": the kind, as quon-merge names it
  std::string_view extensions;  // " RCP MCP R36 G36 G18": each after a blank, as the list shows
  const converter::ConverterRow* converter;  // its program, largest song and conversion
};

// The kind whose extensions hold the file's (in any letter case); null for any other file.
const ConvertedKind* converted_kind(std::string_view path);

// Every kind, for the tests that hold the table to the system's.
std::span<const ConvertedKind> converted_kinds();

// The SMF of a song of the kind, converted as its program converts it by default; false with
// report.error when the song does not convert. Warnings go into the report either way.
bool convert_song(const ConvertedKind& kind, const std::string& path, std::string_view bytes,
                  std::string& smf, converter::Report& report);

}  // namespace quon
