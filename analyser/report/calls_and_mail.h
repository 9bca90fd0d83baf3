// The pieces of the report's first section (message transfers and calls per
// node) below WriteCallsAndMail: grouping the sorted message records by node,
// the data-file line of a node, and the row and totals layouts.  They work on
// any TextSource and TextSink, so they can be checked apart from the files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "analyser/report/wide_columns.h"
#include "analyser/run/node_counters.h"
#include "common/text_sink.h"
#include "common/text_source.h"

namespace tlvx {

/// One node and its counters, added up over its consecutive records.
struct NodeCounts {
  std::string node;  // the whole address, blank-filled to at least 15 characters
  NodeCounters counts;
};

/// What a node's row shows besides its counters.
struct NodeFigures {
  int64_t totalBytes = 0;
  int64_t seconds = 0;
  int64_t cps = 0;    // 0 unless bytes and seconds are both positive
  float minutes = 0;  // likewise
};

/// The node field of the record files: blank-filled to at least 15
/// characters, never cut.
std::string NodeField(std::string_view text);
/// `text` cut or blank-filled to exactly `width`, as the classic layout
/// prints a node or a file name.
std::string ClassicField(std::string_view text, size_t width);
/// Parses one message record line; false for an empty line.
bool ParseMessageRecord(std::string_view line, NodeCounts& record);
/// True for the end-marker node (fifteen bytes of code 254).
bool IsEndMarker(std::string_view node);
/// Reads `sorted` up to its end marker (or its end) and calls `finish` once
/// for every run of consecutive records of one address.
void GroupMessageRecords(TextSource& sorted, const std::function<void(const NodeCounts&)>& finish);
/// The same over the records held in memory, in the order of their sort.
void GroupHeldMessageRecords(const std::function<void(const NodeCounts&)>& finish);

NodeFigures FiguresOf(const NodeCounters& counts);
/// The twelve comma-separated fields of a node's data-file line (no line end).
std::string DataRecordLine(const NodeCounts& counts, const NodeFigures& figures);
/// One row of the section, with its line end: the node, its calls and bytes,
/// its average CPS and its minutes.
void WriteNodeRow(TextSink& sink, const NodeCounts& node, const NodeFigures& figures);
/// The same row in the wide layout, with the columns of `w`.
void WriteWideNodeRow(TextSink& sink, const NodeCounts& node, const NodeFigures& figures,
                      const WideColumns& w);
/// The wide form of WriteTotalsBlock.
void WriteWideTotalsBlock(TextSink& sink, const WideColumns& w);
/// The node and figures of a data-file line read back from the row file.
NodeCounts NodeOfDataLine(std::string_view line, NodeFigures& figures);
/// The row of a data-file line read back from the row file.
void WriteRowFromDataLine(TextSink& sink, std::string_view line);
/// RPT07, the totals row from run.messageTotals (setting its minutes), RPT08;
/// hands the totals on.
void WriteTotalsBlock(TextSink& sink);

}  // namespace tlvx
