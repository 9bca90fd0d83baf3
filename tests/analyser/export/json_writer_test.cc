// The JSON writer: texts from code page 437 to UTF-8 with the escapes JSON
// needs, reals in their shortest exact form, and commas and nesting.
#include "analyser/export/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/ascii.h"

namespace tlvx {
namespace {

struct TextCase {
  const char* name;
  std::string cp437;
  std::string json;
};

TEST(JsonWriter, TextsBecomeUtf8WithTheirEscapes) {
  const TextCase cases[] = {
      {"plain", "1:3624/1", "\"1:3624/1\""},
      {"quote and backslash", "C:\\BINK \"x\"", "\"C:\\\\BINK \\\"x\\\"\""},
      {"box character", "\xB3", "\"\xE2\x94\x82\""},
      {"accented letter", "Caf\x82", "\"Caf\xC3\xA9\""},
      // A control byte from a damaged log is shown as its PC glyph, never raw.
      {"control byte",
       "a\x01"
       "b",
       "\"a\xE2\x98\xBA"
       "b\""},
      {"delete", "\x7F", "\"\xE2\x8C\x82\""},
  };
  for (const TextCase& c : cases) {
    std::string out;
    AppendJsonString(out, c.cp437);
    EXPECT_EQ(out, c.json) << c.name;
  }
}

TEST(JsonWriter, RealsInTheirShortestForm) {
  struct RealCase {
    float value;
    const char* text;
  };
  // Single precision's digits and no more; JSON has no NaN or infinity.
  const RealCase cases[] = {
      {0.0f, "0"},           {50.0f / 60.0f, "0.8333333"}, {1.35f, "1.35"}, {4.613481f, "4.613481"},
      {123456.0f, "123456"}, {std::nanf(""), "0"},         {INFINITY, "0"},
  };
  for (const RealCase& c : cases) {
    std::string out;
    AppendJsonReal(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

TEST(JsonWriter, NestingCommasAndCompactContainers) {
  TextSink sink;
  OpenMemorySink(sink);
  JsonWriter w;
  w.sink = &sink;
  JsonOpen(w, '{');
  JsonNumber(w, "schema", 1);
  JsonOpen(w, "empty", '[');
  JsonClose(w, ']');
  JsonOpen(w, "row", '{', true);
  JsonText(w, "node", TrimTrailingBlanks("1:2/3          "));
  JsonOpen(w, "hours", '[');  // inside a compact one: compact too
  JsonNumber(w, {}, int64_t{-5});
  JsonBool(w, {}, true);
  JsonNull(w, {});
  JsonClose(w, ']');
  JsonClose(w, '}');
  JsonClose(w, '}');
  EXPECT_EQ(sink.buffer,
            "{\n"
            "  \"schema\": 1,\n"
            "  \"empty\": [],\n"
            "  \"row\": {\"node\": \"1:2/3\", \"hours\": [-5, true, null]}\n"
            "}\n");
}

}  // namespace
}  // namespace tlvx
