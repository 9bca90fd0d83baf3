// The built-in sort of the file records: the lines of TLVXFTmp.$$$ in byte
// order into TLVXFTmp.$$S.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlvx {

/// Cuts `bytes` into lines by the rules of ReadLine (Ctrl-Z ends the text,
/// a line ends at a CR not preceded by an LF, an LF right after that CR
/// belongs to the line end, NULs are dropped).  The lines are views into
/// `bytes`, which is rewritten in place to drop the NULs.
std::vector<std::string_view> CutIntoLines(std::string& bytes);

/// Shows "Sorting II..." and writes TLVXFTmp.$$S.
void SortFileRecords();
/// The same without the progress line, which touches the console: for a
/// thread beside the main one.
void SortFileRecordsSilently();

}  // namespace tlvx
