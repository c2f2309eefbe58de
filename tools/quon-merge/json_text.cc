/*
 * Builds JSON text from raw bytes and from doubles, keeping the plain form where it serves and
 * otherwise using escapes or more digits.
 */
#include "json_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "libs/slg/text_encoding.h"

namespace quon {

namespace {

void append_escape(unsigned code, std::string& out) {
  // Six characters and the null fit while `code` is at most 0xFFFF.
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  out += escape;
}

}  // namespace

std::string json_string(std::string_view bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const size_t length = b < 0x80 ? 1 : slg::utf8_character_length(bytes.substr(i));
    if (length == 0) {
      append_escape(0xDC00u + b, out);
      // Just one byte on: after 0x83, a 0x7C is judged afresh and stays |.
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(bytes.substr(i, length));
    } else if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\t') {
      out += "\\t";
    } else if (b < 0x20 || b == 0x7F) {
      append_escape(b, out);
    } else {
      out += static_cast<char>(b);
    }
    i += length;
  }
  return out + "\"";
}

std::string json_number(double value) {
  char text[32];
  if (value == static_cast<double>(static_cast<long long>(value)) && value < 1e15 &&
      value > -1e15) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
  }
  // 17 significant digits identify any finite double; 1.25 tries 1, then 1.2, and stops at 1.25.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace quon
