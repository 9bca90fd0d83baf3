// Counting happens once per written record, not per line: the day the last
// record fell on is tried first (the next one almost always falls on it
// too), and the node is found through a text index (the last one first).
#include "analyser/run/activity.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/clamped_sum.h"

namespace tlvx {

namespace {

// A session's event has no file figures and a file's no mail figures, and a
// clamped sum with 0 is the total unchanged: only the event's own kind of
// figures is added, with the same results.
enum class EventKind { kSession, kFile };

void AddCounts(ActivityCounts& into, const ActivityCounts& more, EventKind kind) {
  if (kind == EventKind::kSession) {
    AddCounters(into.mail, more.mail);
    return;
  }
  AddTo(into.files, more.files);
  AddTo(into.fileBytesOut, more.fileBytesOut);
  AddTo(into.fileBytesIn, more.fileBytesIn);
}

ActivityDay& DayOf(ActivityTables& tables, std::string_view day, int year) {
  const auto same = [&](const ActivityDay& d) { return d.year == year && d.day == day; };
  if (tables.lastDay < tables.days.size() && same(tables.days[tables.lastDay]))
    return tables.days[tables.lastDay];
  for (size_t i = tables.days.size(); i-- > 0;) {
    if (same(tables.days[i])) {
      tables.lastDay = i;
      return tables.days[i];
    }
  }
  tables.lastDay = tables.days.size();
  tables.days.push_back(ActivityDay{std::string(day), year, {}});
  return tables.days.back();
}

NodeActivity& NodeOf(ActivityTables& tables, std::string_view node, std::vector<int32_t>& byStore,
                     int32_t storeNode) {
  const size_t store = static_cast<size_t>(storeNode);
  if (storeNode >= 0 && store < byStore.size()) {
    const int32_t known = byStore[store];
    if (known >= 0 && tables.nodes[static_cast<size_t>(known)].node == node)
      return tables.nodes[static_cast<size_t>(known)];
  }
  const uint32_t at = AddText(tables.nodeIndex, node);
  if (at == tables.nodes.size()) {
    tables.nodes.push_back(NodeActivity{});
    tables.nodes.back().node = std::string(node);
  }
  if (storeNode >= 0) {
    if (store >= byStore.size()) byStore.resize(store + 1, -1);
    byStore[store] = static_cast<int32_t>(at);
  }
  return tables.nodes[at];
}

void Count(ActivityTables& tables, const EventStamp& stamp, std::string_view node,
           const ActivityCounts& event, EventKind kind, int32_t storeNode) {
  NodeActivity& n =
      NodeOf(tables, node, kind == EventKind::kSession ? tables.byMessageNode : tables.byFileNode,
             storeNode);
  AddCounts(n.counts, event, kind);
  if (stamp.hour < 0) {
    AddCounts(tables.unstamped, event, kind);
    return;
  }
  AddCounts(tables.hours[stamp.hour], event, kind);
  AddCounts(DayOf(tables, stamp.day, stamp.year).counts, event, kind);
  NodeHour& hour = n.hours[stamp.hour];
  if (kind == EventKind::kSession) {
    AddTo(hour.outCalls, event.mail.outCalls);
    AddTo(hour.inCalls, event.mail.inCalls);
  }
  AddTo(hour.bytes, BytesOf(event));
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

EventStamp RecordStampOf(const ActivityTables& tables, std::string_view line) {
  if (!tables.dating) return StampOf(line);
  EventStamp stamp;
  stamp.hour = tables.lineHour;
  stamp.day = tables.lineDay;
  stamp.year = tables.lineYear;
  return stamp;
}

void CountSession(ActivityTables& tables, const EventStamp& stamp, std::string_view node,
                  const NodeCounters& counts, int32_t storeNode) {
  // A session that closed empty gives no row in the report, so no node here.
  if (counts.outCalls == 0 && counts.connects == 0 && counts.inCalls == 0 && counts.bytesOut == 0 &&
      counts.bytesIn == 0)
    return;
  ActivityCounts event;
  event.mail = counts;
  Count(tables, stamp, node, event, EventKind::kSession, storeNode);
}

void CountFile(ActivityTables& tables, const EventStamp& stamp, std::string_view node,
               int64_t bytesOut, int64_t bytesIn, int32_t storeNode) {
  ActivityCounts event;
  event.files = 1;
  event.fileBytesOut = bytesOut;
  event.fileBytesIn = bytesIn;
  Count(tables, stamp, node, event, EventKind::kFile, storeNode);
}

int64_t BytesOf(const ActivityCounts& c) {
  return AddClamped(AddClamped(c.mail.bytesOut, c.mail.bytesIn),
                    AddClamped(c.fileBytesOut, c.fileBytesIn));
}

}  // namespace tlvx
