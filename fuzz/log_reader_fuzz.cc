// ReadLogLine over arbitrary bytes with a chunk size chosen by the first
// byte (1 to 64, and the program's own), against the line rule it promises:
// a line ends at LF, a CR right before that LF is dropped, any other CR is
// data, an empty file is one empty line and a final line end adds no line.
// Input that starts like a compressed log goes through its decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/line_reader.h"
#include "common/log_input.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> ExpectedLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) break;
    size_t stop = lf;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.emplace_back(bytes.substr(start, stop - start));
    start = lf + 1;
  }
  if (start < bytes.size() || lines.empty()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::vector<std::string> ReadAll(const std::string& path, size_t chunk) {
  tlvx::LogReader reader;
  tlvx::OpenLogReader(reader, path, chunk);
  struct Closer {
    tlvx::LogReader& reader;
    ~Closer() { tlvx::CloseLogReader(reader); }
  } closer{reader};
  std::vector<std::string> lines;
  std::string_view line;
  int state;
  do {
    state = tlvx::ReadLogLine(reader, line);
    lines.emplace_back(line);
    if (lines.size() > (1u << 20)) tlvx::fuzz::Fail("the reader does not stop");
  } while (state != -1);
  // Once the last line is out, further calls give an empty line and -1.
  if (tlvx::ReadLogLine(reader, line) != -1 || !line.empty())
    tlvx::fuzz::Fail("a call after the end");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tlvx::fuzz;
  EnterPrivateDirectory();
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  WriteBytes("some.log", bytes);

  // Bytes that start like a compressed log are decompressed: the line rule
  // holds for what comes out, and damaged data may only raise its failure.
  if (*tlvx::CompressionOf(bytes) != '\0') {
    try {
      ReadAll("some.log", chunk);
    } catch (const tlvx::RunFailure&) {
    }
    return 0;
  }
  const std::vector<std::string> expected = ExpectedLines(bytes);
  if (ReadAll("some.log", chunk) != expected)
    Fail("lines differ with chunks of " + std::to_string(chunk));
  if (ReadAll("some.log", tlvx::kLogChunkSize) != expected)
    Fail("lines differ with the normal chunk");
  return 0;
}
