// The widths of the node and file-name columns of the classic layout.  The
// record files and the data file hold the whole texts, blank-filled to at
// least these widths; the classic report cuts them to exactly these.
#pragma once

#include <cstddef>

namespace tlvx {

/// A node address ("Zone:Net/Node" or "Unknown").
inline constexpr size_t kNodeWidth = 15;
/// A file name without its directory.
inline constexpr size_t kFileNameWidth = 12;

}  // namespace tlvx
