// The widths of the fixed text fields in the record files and the data
// file.  The analyser's log pass writes them, its report sections and
// tlvxconn read them back, so all of them take the widths from here.
#pragma once

#include <cstddef>

namespace tlvx {

/// A node address ("Zone:Net/Node" or "Unknown"), cut or blank-filled.
inline constexpr size_t kNodeWidth = 15;
/// A file name without its directory, cut or blank-filled.
inline constexpr size_t kFileNameWidth = 12;

}  // namespace tlvx
