// Texts in byte order: counting the lines of a file, and sorting a list of
// lines (the file records here, the Part I rows in the report writer).
// Texts compare byte by byte as unsigned code-page-437 codes; when one is a
// prefix of the other the shorter comes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlvx {

/// True when `a` sorts before `b`.
bool TextBefore(std::string_view a, std::string_view b);

/// Number of CR bytes in the file, plus one when the file is not empty and
/// its last byte other than LF is not a CR; read in pieces of
/// `bufferSize` bytes.  -1 when the file cannot be opened or read.
int64_t CountLines(const std::string& fileName, size_t bufferSize = 4096);

/// Sorts the first `count` texts of `list` in place (all of them when
/// `count` is larger than the list), ascending or descending.
void SortTexts(std::vector<std::string>& list, int64_t count, bool descending = false);
void SortTexts(std::vector<std::string_view>& list, int64_t count, bool descending = false);

}  // namespace tlvx
