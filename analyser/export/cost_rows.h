// The rows of the cost section, taken back from the lines the log pass laid
// out for the report: node, date, time of day, session time and cost.  A
// node too long for its column pushes the rest of its row onto a line of
// its own, so a row may come in two lines.
#pragma once

#include <string>
#include <string_view>

namespace tlvx {

struct CostRow {
  std::string node;
  std::string date;      // "14 Mar"
  std::string time;      // "08:15:00"
  std::string duration;  // "00:12:34"
  double cost = 0;       // as the report shows it, to the cent
};

struct CostRowReader {
  std::string pending;  // the node line of a row that goes on in the next line
};

/// Takes one copied line; true when it completed a row, which is then in `row`.
bool TakeCostLine(CostRowReader& reader, std::string_view line, CostRow& row);

}  // namespace tlvx
