// The message records held in memory instead of TLVXMTmp.$$$, for a run in
// which nobody sees that file (no -KTF, the built-in sort).  A record is
// held in 16 bytes: its node as an index into a table of the node fields,
// and its counters, or, when one of
// them does not fit its short slot, the place of the full counters in a
// side table.  The values are exactly those the file would give back.
// A node field is the text the file would hold: the whole address,
// blank-filled to at least kNodeWidth.
// Past its limit (which the log pass sets from the memory it may use) or
// 65536 nodes the store says no and the log pass goes over to the file, so
// the memory stays bounded whatever the logs' size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/run/node_counters.h"
#include "common/field_widths.h"

namespace tlvx {

/// What a held record costs while it is sorted: the record and its word.
inline constexpr size_t kHeldMessageBytes = 24;

/// A node field of the record file: the whole address, cleaned,
/// blank-filled to at least kNodeWidth bytes.
using NodeFieldBytes = std::string;

/// Starts holding the message records of this run (empties the store).
void StartHoldingMessages();
/// At most `limit` records are held from now on.
void SetHeldMessageLimit(size_t limit);
/// Stops holding and releases the store: the records go to the file.
void ReleaseHeldMessages();
/// Releases the records once they have been used; the file stays spared.
void FreeHeldMessages();
/// True while the run's message records are held in memory.
bool MessagesHeld();
/// True when this run never wrote the message file: its records were held
/// to the end.
bool MessageFileSpared();
/// Holds one record; false (nothing held) when the store is full.
bool HoldMessage(std::string_view node, const NodeCounters& counts);

/// Records held, in the order they were made.
size_t HeldMessageCount();
/// The node table index of record `i`.
uint32_t HeldMessageNode(size_t i);
/// The counters of record `i`.
NodeCounters HeldMessageCounters(size_t i);
/// The node fields, by table index.
const std::vector<NodeFieldBytes>& HeldMessageNodes();

/// One run of consecutive records of one node in the sorted order, added
/// up: the node as the reader of the sorted file takes it (from after its
/// leading blanks, blank-filled to at least 15) and the sums of its counters.
struct HeldRun {
  std::string node;
  NodeCounters counts;
};

/// The sort's word of a held record: the key in the top 16 bits (the only
/// ones compared), the node table index in the next 16, the record's place
/// in the low 32.
inline constexpr int kHeldWordNodeShift = 32;
inline constexpr uint64_t kHeldWordIndexMask = 0xFFFFFFFFu;

/// Groups the records in the order the sort found (`sorted`: their words)
/// into runs, up to a record with the end-marker node as the sorted file
/// would stop there, and releases the records: only the runs are kept.
void GroupSortedMessages(const std::vector<uint64_t>& sorted);
/// The same for records given one by one in the sorted order by `next`
/// (false after the last): `totals` holds each node field's sums added up
/// in log order, `plain` tells that no counter was near an end of its
/// range (PlainCounters), `shared` which keys several node fields carry.
/// The held records are those of the shared keys alone, and a word's
/// place part is a place among them; the other keys' words need only
/// their key and node.
void GroupSortedWords(const std::vector<NodeCounters>& totals, bool plain,
                      const std::vector<bool>& shared, const std::function<bool(uint64_t&)>& next);
/// True when no counter is negative or near the end of its range, so that
/// the order in which they are added up cannot matter.
bool PlainCounters(const NodeCounters& counts);
/// The node table index of `node`, added when new; -1 when the table is
/// full (65536 fields).
int32_t HeldNodeIndex(std::string_view node);
/// The node table index of the record held last (only valid right after a
/// HoldMessage that held it): the activity tables map it to their own node.
int32_t LastHeldNodeIndex();
/// The runs, in order; empty before GroupSortedMessages.
const std::vector<HeldRun>& HeldMessageRuns();

}  // namespace tlvx
