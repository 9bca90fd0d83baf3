// The charts of the HTML page, drawn as inline SVG from the activity
// tables: calls per hour of the day (out and in), bytes per day of the
// period (mail and files), and the ten nodes with the most bytes.  Every
// bar is a rect of class "bar" carrying its value in data-value, with a
// title that names it, so the page reads without colour too.
#pragma once

#include <string>

#include "analyser/run/activity.h"

namespace tlvx {

/// Appends one <figure> per chart.
void AppendHourChart(std::string& out, const ActivityTables& tables);
/// Mail and file bytes per day (two charts in one figure) and failed calls per day.
void AppendDayCharts(std::string& out, const ActivityTables& tables);
void AppendTopNodesChart(std::string& out, const ActivityTables& tables);

}  // namespace tlvx
