// The rows of the message transfer detail (-MD): one line per mail packet
// sent or received, in log order, read from the detail file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text_sink.h"

namespace tlvx {

/// The detail file is cut into blocks of this many bytes (by where lines
/// start; a block reads on to the end of its last line).
inline constexpr size_t kDetailBlockBytes = size_t{256} << 10;

/// Writes the line of one detail record, with its line end.
void WriteDetailRow(TextSink& sink, std::string_view record);
/// Writes a line for every record line of `detail`, the bytes of a detail
/// file, cut into blocks of `blockBytes`; returns how many were written.
int64_t WriteDetailRows(std::string_view detail, TextSink& sink,
                        size_t blockBytes = kDetailBlockBytes);

}  // namespace tlvx
