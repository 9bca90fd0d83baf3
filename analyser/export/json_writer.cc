// The writer works on the sink's own buffer, which flushes itself in large
// blocks; each value is composed in one reused text first.  Control bytes
// in a text come out as the glyphs a PC shows for them (code page 437 has a
// glyph for every byte), so a damaged log line cannot break the document.
#include "analyser/export/json_writer.h"

#include <charconv>
#include <cmath>

#include "common/cp437.h"

namespace tlvx {

namespace {

// Comma, line break and indentation before the next member or element.
void Separate(JsonWriter& w) {
  if (w.levels.empty()) return;
  JsonWriter::Level& level = w.levels.back();
  if (!level.empty) WriteText(*w.sink, ",");
  if (level.compact) {
    if (!level.empty) WriteText(*w.sink, " ");
  } else {
    WriteText(*w.sink, "\n");
    WriteText(*w.sink, std::string(2 * w.levels.size(), ' '));
  }
  level.empty = false;
}

void Start(JsonWriter& w, std::string_view key) {
  Separate(w);
  if (w.levels.empty() || key.empty()) return;
  w.piece.clear();
  AppendJsonString(w.piece, key);
  w.piece += ": ";
  WriteText(*w.sink, w.piece);
}

void Put(JsonWriter& w, std::string_view key, std::string_view value) {
  Start(w, key);
  WriteText(*w.sink, value);
}

template <typename Real>
void AppendReal(std::string& out, Real value) {
  if (!std::isfinite(value)) value = 0;
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view cp437) {
  out += '"';
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      AppendCp437AsUtf8(out, byte);
    }
  }
  out += '"';
}

void AppendJsonReal(std::string& out, float value) { AppendReal(out, value); }
void AppendJsonReal(std::string& out, double value) { AppendReal(out, value); }

void JsonOpen(JsonWriter& w, std::string_view key, char bracket, bool compact) {
  Start(w, key);
  WriteByte(*w.sink, bracket);
  // A compact container inside a compact one stays compact.
  const bool inCompact = !w.levels.empty() && w.levels.back().compact;
  w.levels.push_back({compact || inCompact, true});
}

void JsonOpen(JsonWriter& w, char bracket, bool compact) { JsonOpen(w, {}, bracket, compact); }

void JsonClose(JsonWriter& w, char bracket) {
  const JsonWriter::Level level = w.levels.back();
  w.levels.pop_back();
  if (!level.compact && !level.empty) {
    WriteText(*w.sink, "\n");
    WriteText(*w.sink, std::string(2 * w.levels.size(), ' '));
  }
  WriteByte(*w.sink, bracket);
  if (w.levels.empty()) WriteText(*w.sink, "\n");
}

void JsonText(JsonWriter& w, std::string_view key, std::string_view cp437) {
  Start(w, key);
  w.piece.clear();
  AppendJsonString(w.piece, cp437);
  WriteText(*w.sink, w.piece);
}

void JsonNumber(JsonWriter& w, std::string_view key, int64_t value) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  Put(w, key, std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

void JsonNumber(JsonWriter& w, std::string_view key, float value) {
  std::string text;
  AppendJsonReal(text, value);
  Put(w, key, text);
}

void JsonNumber(JsonWriter& w, std::string_view key, double value) {
  std::string text;
  AppendJsonReal(text, value);
  Put(w, key, text);
}

void JsonBool(JsonWriter& w, std::string_view key, bool value) {
  Put(w, key, value ? "true" : "false");
}

void JsonNull(JsonWriter& w, std::string_view key) { Put(w, key, "null"); }

}  // namespace tlvx
