// The lister's search: the line of a text file that holds a text, after or
// before a given line, read through one block at a time whatever the
// file's size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// The file position of the first line after the line starting at `from`
/// (`forward`), or of the last line before it, that holds `text` (letters
/// a-z matched without regard to case); -1 when there is none.
int64_t FindLineHolding(const std::string& path, int64_t from, std::string_view text, bool forward);

}  // namespace tlvx
