// Sorting the record files: the message records by a CRC-16 key of their
// node, the file records as texts, or both by an external sort program.
#pragma once

namespace tlvx {

/// Thrown when the run has failed with its own messages already shown (the
/// external sort left TLVXMTmp.$$S empty).  The driver catches it and ends
/// the run as a failure; it is no RunFailure, so the error handler never
/// sees it.
struct RunEnded {};

/// Produces TLVXMTmp.$$S and TLVXFTmp.$$S as the options ask (internal sort
/// or the external program with its fallback to SORT).  May throw RunEnded.
void RunSorts();

}  // namespace tlvx
