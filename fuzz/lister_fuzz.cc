// The text viewer's movements over an arbitrary file and an arbitrary
// sequence of keys, on the memory screen.  The input is a repeat count, a
// key count n, n key bytes, and the file's body, which is written that many
// times so that the files pass the viewer's 32 KB buffer.  After every key
// the top of the window must be the start of a line inside the file, the
// line number must be at least 1 in size, and the buffer window must stay
// inside the file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/screens/text_viewer.h"
#include "common/keys.h"
#include "fuzz/fuzz_support.h"

namespace {

const int kKeys[] = {tlvx::kKeyHome,
                     tlvx::kKeyUp,
                     tlvx::kKeyPgUp,
                     tlvx::kKeyDown,
                     tlvx::kKeyPgDn,
                     tlvx::kKeyEnd,
                     tlvx::kKeyLeft,
                     tlvx::kKeyRight,
                     tlvx::kKeyPad5,
                     tlvx::kKeyDown,
                     tlvx::kKeyPgDn,
                     tlvx::kKeyEnd,
                     'a',
                     tlvx::kKeyUp,
                     tlvx::kKeyGreyMinus,
                     tlvx::kKeyPgUp};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tlvx::fuzz;
  EnterPrivateDirectory();
  if (size < 2) return 0;
  const size_t repeats = 1 + data[0] % 16;
  const size_t keyCount = data[1] < size - 2 ? data[1] : size - 2;
  const uint8_t* keys = data + 2;
  const std::string_view body(reinterpret_cast<const char*>(data) + 2 + keyCount,
                              size - 2 - keyCount);
  std::string file;
  for (size_t i = 0; i < repeats; ++i) file.append(body);
  WriteBytes("view.txt", file);
  const int64_t length = static_cast<int64_t>(file.size());

  QuietConsole();
  std::string buffer(tlvx::kViewerBufferSize, '\0');
  tlvx::ViewerState state;
  int key = 0;
  int action = tlvx::kViewerOpen;
  tlvx::ViewTextFile("view.txt", key, action, state, buffer.data());
  if (state.fileHandle < 0) Fail("the viewer did not open the file");

  for (size_t i = 0; i <= keyCount; ++i) {
    const int64_t top = state.topPosition;
    if (top < 0 || top > length) Fail("top position outside the file");
    if (top > 0 && file[static_cast<size_t>(top - 1)] != '\n')
      Fail("top position not at a line start");
    if (state.topLineNumber == 0) Fail("line number 0");
    if (state.horizontalOffset < 0) Fail("negative offset");
    if (state.blockPosition < 0 || state.blockPosition % tlvx::kViewerHalfBuffer != 0 ||
        state.blockPosition > length) {
      Fail("buffer window outside the file");
    }
    if (i == keyCount) break;
    key = kKeys[keys[i] % (sizeof kKeys / sizeof kKeys[0])];
    action = tlvx::kViewerContinue;
    tlvx::ViewTextFile("view.txt", key, action, state, buffer.data());
  }
  action = tlvx::kViewerClose;
  tlvx::ViewTextFile("view.txt", key, action, state, buffer.data());
  return 0;
}
