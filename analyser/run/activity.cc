// Counting happens once per written record, not per line, and looks up the
// day from the newest end (the next record almost always falls on the same
// day), so the pass pays nothing it could measure.
#include "analyser/run/activity.h"

#include "common/clamped_sum.h"

namespace tlvx {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void AddCounts(ActivityCounts& into, const ActivityCounts& more) {
  AddTo(into.outCalls, more.outCalls);
  AddTo(into.connects, more.connects);
  AddTo(into.inCalls, more.inCalls);
  AddTo(into.mailBytesOut, more.mailBytesOut);
  AddTo(into.mailBytesIn, more.mailBytesIn);
  AddTo(into.files, more.files);
  AddTo(into.fileBytesOut, more.fileBytesOut);
  AddTo(into.fileBytesIn, more.fileBytesIn);
}

ActivityDay& DayOf(ActivityTables& tables, std::string_view day) {
  for (auto it = tables.days.rbegin(); it != tables.days.rend(); ++it)
    if (it->day == day) return *it;
  tables.days.push_back(ActivityDay{std::string(day), {}});
  return tables.days.back();
}

NodeActivity& NodeOf(ActivityTables& tables, std::string_view node) {
  if (!tables.nodes.empty() && tables.nodes.back().node == node) return tables.nodes.back();
  auto found = tables.nodeIndex.find(node);
  if (found != tables.nodeIndex.end()) return tables.nodes[found->second];
  tables.nodeIndex.emplace(std::string(node), tables.nodes.size());
  tables.nodes.push_back(NodeActivity{});
  tables.nodes.back().node = std::string(node);
  return tables.nodes.back();
}

void Count(ActivityTables& tables, const EventStamp& stamp, std::string_view node,
           const ActivityCounts& event) {
  AddCounts(tables.total, event);
  NodeActivity& n = NodeOf(tables, node);
  AddCounts(n.counts, event);
  if (stamp.hour < 0) {
    AddCounts(tables.unstamped, event);
    return;
  }
  AddCounts(tables.hours[stamp.hour], event);
  AddCounts(DayOf(tables, stamp.day).counts, event);
  AddTo(n.outCalls[stamp.hour], event.outCalls);
  AddTo(n.inCalls[stamp.hour], event.inCalls);
  AddTo(n.bytes[stamp.hour], BytesOf(event));
}

bool NoEvent(const ActivityCounts& c) {
  return c.outCalls == 0 && c.connects == 0 && c.inCalls == 0 && c.mailBytesOut == 0 &&
         c.mailBytesIn == 0 && c.files == 0;
}

}  // namespace

EventStamp StampOf(std::string_view line) {
  // Columns 3-17: "dd Mmm hh:mm:ss", the day possibly with a leading blank.
  EventStamp stamp;
  if (line.size() < 17) return stamp;
  const std::string_view s = line.substr(2, 15);
  const bool dayOk = (IsDigit(s[0]) || s[0] == ' ') && IsDigit(s[1]) && s[2] == ' ' &&
                     IsLetter(s[3]) && IsLetter(s[4]) && IsLetter(s[5]) && s[6] == ' ';
  const bool timeOk = IsDigit(s[7]) && IsDigit(s[8]) && s[9] == ':' && IsDigit(s[10]) &&
                      IsDigit(s[11]) && s[12] == ':' && IsDigit(s[13]) && IsDigit(s[14]);
  if (!dayOk || !timeOk) return stamp;
  const int hour = (s[7] - '0') * 10 + (s[8] - '0');
  if (hour > 23) return stamp;
  stamp.hour = hour;
  stamp.day = s.substr(0, 6);
  return stamp;
}

void CountSession(ActivityTables& tables, const EventStamp& stamp, std::string_view node,
                  const NodeCounters& counts) {
  ActivityCounts event;
  event.outCalls = counts.outCalls;
  event.connects = counts.connects;
  event.inCalls = counts.inCalls;
  event.mailBytesOut = counts.bytesOut;
  event.mailBytesIn = counts.bytesIn;
  // A session that closed empty gives no row in the report, so no node here.
  if (NoEvent(event)) return;
  Count(tables, stamp, node, event);
}

void CountFile(ActivityTables& tables, const EventStamp& stamp, std::string_view node,
               int64_t bytesOut, int64_t bytesIn) {
  ActivityCounts event;
  event.files = 1;
  event.fileBytesOut = bytesOut;
  event.fileBytesIn = bytesIn;
  Count(tables, stamp, node, event);
}

int64_t BytesOf(const ActivityCounts& c) {
  return AddClamped(AddClamped(c.mailBytesOut, c.mailBytesIn),
                    AddClamped(c.fileBytesOut, c.fileBytesIn));
}

}  // namespace tlvx
