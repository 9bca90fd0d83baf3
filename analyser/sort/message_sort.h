// The built-in sort of the message records: every record line of
// TLVXMTmp.$$$ is keyed by the CRC-16 of its node, the keys are sorted with
// the line positions, and the lines are copied in key order into
// TLVXMTmp.$$S, followed by an end marker.  Only 8 bytes per record (key
// and offset in one word) are held in memory; the lines are re-read by
// their byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tlvx {

/// One record line: where it starts in the unsorted file, how many bytes it
/// has before its line end, and its address key.
struct KeyedLine {
  int64_t offset = 0;
  uint32_t length = 0;
  uint16_t key = 0;
};

/// The end-marker line (without its CR LF) written after the sorted records.
inline constexpr std::string_view kSortedEndMarker =
    "\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE"
    ", 0 , 0 , 0 , 0 , 0 , 0 , 0 ";

/// Orders `lines` by key with the halving-gap exchange sort.  It is not
/// stable: the exchanges decide the order of equal keys, and the report's
/// rows of colliding nodes depend on that order, so it is kept exactly.
void SortByKey(std::span<KeyedLine> lines);

/// The same sort on packed words, the key in the top 16 bits and the
/// offset below: the order that comes out, equal keys included, is the one
/// SortByKey gives for the same keys and offsets.
void SortPackedByKey(std::span<uint64_t> entries);
/// The same on 32-bit words, the key in the top 16 bits.
void SortPackedByKey(std::span<uint32_t> entries);

/// Where SortPackedByKey leaves the records of the keys that `follow`
/// marks, found without sorting the others: `keys` holds the records' keys
/// in record order (taken, so that its memory is free while it works);
/// `order` gets the indices of the followed records in the order they
/// stand in the sorted words (ascending keys, equal keys as the exchanges
/// leave them).  False (nothing found) when the followed keys cut the
/// others into more groups, or carry more records, than it handles.
bool OrderOfFollowedKeys(std::vector<uint16_t> keys, const std::vector<bool>& follow,
                         std::vector<uint32_t>& order);

/// Shows "Sorting I...", writes TLVXMTmp.$$S from the first
/// run.passTotals.messageRecordCount lines of TLVXMTmp.$$$, and creates the
/// empty row file TLVXRpt.$$$.  The copy fetches `windowRecords` records at
/// a time (at most 2^18); 0 sizes the window from the average line length.
/// The output is the same for every window size.
void SortMessageRecords(size_t windowRecords = 0);
/// The same without the progress line, which touches the console: for a
/// thread beside the main one.
void SortMessageRecordsSilently(size_t windowRecords = 0);

}  // namespace tlvx
