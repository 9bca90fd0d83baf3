// Sorting the record files: the message records by a CRC-16 key of their
// node, the file records as texts, or both by an external sort program.
#pragma once

namespace tlvx {

/// Produces TLVXMTmp.$$S and TLVXFTmp.$$S as the options ask (internal sort
/// or the external program with its fallback to SORT).
void RunSorts();

}  // namespace tlvx
