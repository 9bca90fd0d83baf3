// The file records held in binary instead of TLVXFTmp.$$$, for a run in
// which nobody sees that file (no -KTF, the built-in sort).  Each node's
// records are kept together, a record in 16 bytes and its name in a table
// of names; the nodes are sorted on several threads, each node on its own,
// into the byte order of the record lines the file would hold.  Past its
// budget the store writes what it holds, sorted, as a run to TLVXFRun.$$$
// and starts again; the reader then merges the runs.  So the memory stays
// bounded whatever the number of records, and the order that comes out is
// exactly the text sort's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlvx {

/// One record in the sorted order.  The texts are the node and file-name
/// fields as the record file would hold them.
struct HeldFileRow {
  std::string_view node;
  std::string_view fileName;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
  int64_t cps = 0;
};

/// Starts holding the file records of this run (empties the store).
void StartHoldingFiles();
/// The store writes a sorted run once it holds more than `bytes`; 0 goes
/// back to the default, which grows by 16 bytes a record taken.
void SetHeldFileBudget(size_t bytes);
/// True while the run's file records are held.
bool FilesHeld();
/// Holds one record; `node` and `fileName` are fields of the record file
/// (cleaned: no comma, no control character).
void HoldFile(std::string_view node, std::string_view fileName, int64_t bytesOut, int64_t bytesIn,
              int64_t cps);
/// Records taken since StartHoldingFiles.
int64_t HeldFileCount();
/// The node number of the record held last (only valid right after a
/// HoldFile): the activity tables map it to their own node.
int32_t LastHeldFileNode();
/// Sorted runs written to the run file so far.
size_t HeldFileRuns();

/// Sorts what is held (after the last record) and starts the reading.
void SortHeldFiles();
/// Starts the reading again from the first record.
void RewindHeldFiles();
/// The next records in the sorted order, at most `most`, into `rows` (which
/// is emptied first; the texts stay valid until the next call); false when
/// none is left.
bool NextHeldFiles(std::vector<HeldFileRow>& rows, size_t most);
/// Releases the store and removes the run file.
void ReleaseHeldFiles();

/// True when record line `a` sorts before record line `b` as texts: the
/// order the store gives, worked out from the fields.
bool HeldFileBefore(const HeldFileRow& a, const HeldFileRow& b);

}  // namespace tlvx
