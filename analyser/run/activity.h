// The activity tables: when in the day and on which days of the period the
// traffic happened, counted by the log pass from the stamps of the event
// lines and read by the JSON and HTML outputs.  A session counts at the
// stamp of the line that closed it, a file at the stamp of its transfer
// line; only what was written as a record counts (an excluded node or a
// suppressed file does not), so every table adds up to the report's totals.
// Logs carry no year, so a day is the stamp's day and month, and days stand
// in the order they first appear.  An event whose line has no readable
// stamp counts in `unstamped` only.  Counting is off unless an output asks
// for the tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/run/node_counters.h"
#include "analyser/run/text_index.h"

namespace tlvx {

/// The figures of one table cell: the message-record counters (the calls
/// and the mail bytes; the seconds are not shown) and the file records, as
/// the report's first two sections count them.
struct ActivityCounts {
  NodeCounters mail;
  int64_t files = 0;
  int64_t fileBytesOut = 0;
  int64_t fileBytesIn = 0;
};

struct ActivityDay {
  std::string day;  // "14 Mar": the stamp's columns 3-8
  int year = 0;     // 0 when the pass did not date its lines
  ActivityCounts counts;
};

/// A node's calls and bytes in one hour of the day.
struct NodeHour {
  int64_t outCalls = 0;
  int64_t inCalls = 0;
  int64_t bytes = 0;  // mail and files, both ways
};

/// One node: its sums and its calls and bytes per hour of the day.
struct NodeActivity {
  std::string node;  // the whole address, as in the record files
  ActivityCounts counts;
  std::array<NodeHour, 24> hours{};
};

/// A log the pass was asked to read.
struct LogRead {
  std::string name;    // as given, without " (Not Found)"
  std::string format;  // "Binkley", "MilqueToast", ...
  bool found = false;
  int64_t lines = 0;
};

struct ActivityTables {
  bool counting = false;
  std::array<ActivityCounts, 24> hours{};
  std::vector<ActivityDay> days;
  std::vector<NodeActivity> nodes;  // in the order first seen
  TextIndex nodeIndex;              // node text -> place in `nodes`
  // A store's node number -> place in `nodes` (-1: not seen), so that a node
  // the record writer already found is not hashed again; checked against the
  // node's text, since a store that starts over numbers its nodes anew.
  std::vector<int32_t> byMessageNode;
  std::vector<int32_t> byFileNode;
  size_t lastDay = 0;  // the day the last event fell on, tried first
  ActivityCounts unstamped;
  std::vector<LogRead> logs;
  // When the pass dates its lines, the date of the line being handled
  // (a line kept with the line before has that line's date).
  bool dating = false;
  int lineHour = -1;
  int lineYear = 0;
  std::string lineDay;
};

/// Where an event line's stamp puts it: hour 0-23 and the day's text, or
/// hour -1 when columns 3-17 hold no "dd Mmm hh:mm:ss".
struct EventStamp {
  int hour = -1;
  std::string_view day;
  int year = 0;  // 0: not known
};

/// Reads the stamp of a log line.
EventStamp StampOf(std::string_view line);
/// Where a record written while `line` is handled counts: the date the pass
/// gave the line when it dates lines, else the line's own stamp.
EventStamp RecordStampOf(const ActivityTables& tables, std::string_view line);
/// Adds one message record of `node` (15 characters) at `stamp`;
/// `storeNode` is the message store's number for the node, or -1.
void CountSession(ActivityTables& tables, const EventStamp& stamp, std::string_view node,
                  const NodeCounters& counts, int32_t storeNode = -1);
/// Adds one file record of `node` at `stamp`; `storeNode` is the file
/// store's number for the node, or -1.
void CountFile(ActivityTables& tables, const EventStamp& stamp, std::string_view node,
               int64_t bytesOut, int64_t bytesIn, int32_t storeNode = -1);
/// Mail and file bytes of a cell, both ways.
int64_t BytesOf(const ActivityCounts& counts);

}  // namespace tlvx
