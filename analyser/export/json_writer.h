// A streaming JSON writer: the document goes out as it is made, so a period
// of any size needs no more memory than one row.  Objects and arrays are
// opened and closed in order; the writer puts the commas, and breaks lines
// and indents by nesting, except inside a container opened as compact,
// which stays on one line (a row, an array of figures).  Texts are code
// page 437 bytes and come out as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_sink.h"

namespace tlvx {

struct JsonWriter {
  TextSink* sink = nullptr;
  struct Level {
    bool compact = false;
    bool empty = true;
  };
  std::vector<Level> levels;
  std::string piece;  // reused for every value
};

/// Opens an object or array ('{' or '['), under `key` inside an object.
void JsonOpen(JsonWriter& w, std::string_view key, char bracket, bool compact = false);
void JsonOpen(JsonWriter& w, char bracket, bool compact = false);
/// Closes the innermost container ('}' or ']').
void JsonClose(JsonWriter& w, char bracket);
/// A member of an object (`key` given) or an element of an array (no key).
void JsonText(JsonWriter& w, std::string_view key, std::string_view cp437);
void JsonNumber(JsonWriter& w, std::string_view key, int64_t value);
/// A single real in its shortest form that reads back as the same value.
void JsonNumber(JsonWriter& w, std::string_view key, float value);
void JsonNumber(JsonWriter& w, std::string_view key, double value);
void JsonBool(JsonWriter& w, std::string_view key, bool value);
void JsonNull(JsonWriter& w, std::string_view key);
inline void JsonNumber(JsonWriter& w, std::string_view key, int value) {
  JsonNumber(w, key, int64_t{value});
}

/// Appends `cp437` as a JSON string (quotes included) in UTF-8.
void AppendJsonString(std::string& out, std::string_view cp437);
/// Appends the shortest form of `value`; a value that is not finite, which
/// JSON cannot hold, as 0.
void AppendJsonReal(std::string& out, float value);
void AppendJsonReal(std::string& out, double value);

}  // namespace tlvx
