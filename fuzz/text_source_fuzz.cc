// ReadLine and the field readers over arbitrary bytes, from memory and from
// a file.  The first byte chooses the source, the second seeds the order of
// the reads.  Reading may only ever end with failure 62 (input past end),
// must make progress with every read, and must stop at the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/text_source.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tlvx::fuzz;
  EnterPrivateDirectory();
  if (size < 2) return 0;
  const bool fromFile = (data[0] & 1) != 0;
  unsigned order = data[1];
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  tlvx::TextSource source;
  if (fromFile) {
    WriteBytes("fields.txt", bytes);
    tlvx::OpenForReading(source, "fields.txt");
  } else {
    tlvx::OpenMemorySource(source, bytes);
  }
  // Every read consumes at least one byte (or ends), so this many reads are
  // more than enough; one past them means reading has stopped moving.
  size_t reads = 0;
  const size_t limit = bytes.size() + 2;
  try {
    while (!tlvx::AtEnd(source)) {
      if (++reads > limit) Fail("reading makes no progress");
      switch (order % 5) {
        case 0:
          tlvx::ReadLine(source);
          break;
        case 1:
          tlvx::ReadIntField(source);
          break;
        case 2:
          tlvx::ReadRealField(source);
          break;
        case 3:
          tlvx::ReadTextField(source);
          break;
        default: {
          const std::string text = tlvx::ReadTextField(source, order % 17);
          if (text.size() != order % 17) Fail("fixed-width field of the wrong width");
        }
      }
      order = order * 37 + 11;
    }
    // Past the end, every reader gives failure 62.
    tlvx::ReadLine(source);
    Fail("ReadLine past the end did not fail");
  } catch (const tlvx::RunFailure& failure) {
    if (failure.number != 62) Fail("failure " + std::to_string(failure.number) + " while reading");
  }
  tlvx::CloseSource(source);
  return 0;
}
