// The field lives in a note section of its own.  The linker places note
// sections right behind the program headers, ahead of all code and
// constant data, so no stray "R^" in the machine code or in a string can
// come before the field in the file.  The note is well formed (owner
// "TLVX", a 48-byte description whose first 44 bytes are the field), so
// tools that walk the notes pass over it.  The object is const for the
// compiler's placement, but it is only ever read through a volatile view:
// its value must come from the loaded file, never from the initialiser the
// compiler saw, because -SN changes the bytes on disk.
#include "analyser/sysname/system_name_field.h"

#include <cstdint>

namespace tlvx {

namespace {

struct SystemNameNote {
  uint32_t nameSize;
  uint32_t descriptionSize;
  uint32_t type;
  char owner[8];
  char field[48];
};

}  // namespace

// External linkage keeps the compiler from recording the initial bytes a
// second time (as a known constant value in the debugging information).
extern const SystemNameNote systemNameNote;
__attribute__((section(".note.tlvx"), used, aligned(4))) const SystemNameNote systemNameNote = {
    5, 48, 0x100, "TLVX", "R^Not Defined@^&^&^&^&^&^&^&^&^&^&^&^&^&^&^&"};

std::string SystemNameMarker() {
  std::string marker(1, 'R');
  marker += '^';
  return marker;
}

std::string_view SystemNameField() {
  static const std::string copy = [] {
    const volatile char* bytes = systemNameNote.field;
    std::string text(kSystemNameFieldSize, ' ');
    for (size_t i = 0; i < kSystemNameFieldSize; ++i) text[i] = bytes[i];
    return text;
  }();
  return copy;
}

bool SystemNameFromField(std::string_view field, std::string& name) {
  if (field.find("Not Defined") != std::string_view::npos) return false;
  const size_t at = field.find('@');
  if (at == std::string_view::npos) return false;
  name = at > kSystemNameAreaOffset
             ? std::string(field.substr(kSystemNameAreaOffset, at - kSystemNameAreaOffset))
             : std::string();
  return true;
}

}  // namespace tlvx
