// A few rows per link at most, so the rows stay in one vector found through
// a text index of their key, and are put in order only when an output asks.
#include "analyser/run/failed_calls.h"

#include <algorithm>

#include "common/clamped_sum.h"

namespace tlvx {

void CountFailedCalls(FailedCallTable& table, std::string_view node, std::string_view reason,
                      int64_t calls) {
  const size_t end = node.find_last_not_of(' ');
  node = end == std::string_view::npos ? std::string_view{} : node.substr(0, end + 1);
  std::string& key = table.key;
  key.assign(node).push_back('\0');
  key.append(reason);
  const uint32_t at = AddText(table.index, key);
  if (at == table.rows.size()) {
    table.rows.push_back(FailedCallRow{std::string(node), std::string(reason), 0});
    FailedCallRow& row = table.rows.back();
    // Both come from log lines: no control byte reaches a report line.
    for (std::string* text : {&row.node, &row.reason})
      for (char& c : *text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  AddTo(table.rows[at].calls, calls);
}

std::vector<const FailedCallRow*> FailedCallsInOrder(const FailedCallTable& table) {
  std::vector<const FailedCallRow*> order;
  order.reserve(table.rows.size());
  for (const FailedCallRow& row : table.rows) order.push_back(&row);
  std::sort(order.begin(), order.end(), [](const FailedCallRow* a, const FailedCallRow* b) {
    if (a->node != b->node) return a->node < b->node;
    return a->reason < b->reason;
  });
  return order;
}

int64_t FailedCallTotal(const FailedCallTable& table) {
  int64_t total = 0;
  for (const FailedCallRow& row : table.rows) AddTo(total, row.calls);
  return total;
}

}  // namespace tlvx
