// The charts scale to their width (a viewBox and width 100%), so one
// drawing serves a phone and a desktop.  The value axis runs from 0 to a
// round number at or above the largest bar, with a line at its half.
#include "analyser/export/svg_charts.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "analyser/export/html_page.h"
#include "analyser/run/day_rows.h"
#include "common/clamped_sum.h"

namespace tlvx {

namespace {

// User units; the page scales it to the figure.  At 360 the text keeps
// nearly its size in a phone's column of 390 pixels.
constexpr double kWidth = 360;

// Coordinates go out with one decimal, a tenth of a user unit, which keeps the markup short.
void Append(std::string& out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  out += text;
}

// The top of the value axis: for small counts the next even number (so the
// half line falls on a whole number), else the smallest of 1, 2, 5 times a
// power of ten that is at least `value`.
int64_t RoundUp(int64_t value) {
  // Never below 2, so callers can divide by the result even when all values are 0; 7 gives 8 and
  // 10 stays 10.
  if (value <= 10) return std::max<int64_t>(2, value + value % 2);
  int64_t step = 1;
  while (true) {
    // For 1500 the steps 1, 10 and 100 reach 500 at most; at step 1000 the first try is too small
    // and 2000 is returned.
    for (int64_t m : {1, 2, 5})
      if (m * step >= value) return m * step;
    // Another factor of ten would overflow. The last step tried is 10^18, whose fivefold still
    // fits, so a value above 5 * 10^18 becomes its own top.
    if (step > INT64_MAX / 10) return value;
    step *= 10;
  }
}

// A short axis label: 1500 is "1.5k", 2000000 "2M".
std::string ShortNumber(double v) {
  static constexpr std::string_view kUnits[] = {"", "k", "M", "G", "T", "P"};
  size_t unit = 0;
  // Stops at the last unit however large the rest is, so the index stays inside kUnits.
  while (v >= 1000 && unit + 1 < std::size(kUnits)) {
    v /= 1000;
    ++unit;
  }
  char text[32];
  // A decimal shows only below ten and only when there is a fraction: 2500 is "2.5k", 25000 is
  // "25k". The test for ten comes first, so the cast sees small values only.
  if (v >= 10 || v == static_cast<double>(static_cast<int64_t>(v))) {
    std::snprintf(text, sizeof text, "%.0f", v);
  } else {
    std::snprintf(text, sizeof text, "%.1f", v);
  }
  return std::string(text) + std::string(kUnits[unit]);
}

// Day and month for the axis, "2024-03-07" as "07.03"; text of another shape passes unchanged. The
// bar titles keep the full date.
std::string ShortDate(const std::string& date) {
  if (date.size() == 10 && date[4] == '-') return date.substr(8, 2) + "." + date.substr(5, 2);
  return date;
}

// The margins around the plot area, in user units; the left one holds the value labels and the
// bottom one the group labels. The defaults leave a plot of 314 by 200.
struct Frame {
  double left = 40, right = 6, top = 10, bottom = 30;
  double height = 240;
  double plotWidth() const { return kWidth - left - right; }
  double plotHeight() const { return height - top - bottom; }
};

// Leaves the svg element open for the caller to close. The label enters the attribute as it
// stands, so it must hold no quotes or markup; the callers pass fixed texts.
void OpenSvg(std::string& out, const Frame& f, std::string_view label) {
  out += "<svg viewBox=\"0 0 ";
  Append(out, kWidth);
  out += ' ';
  Append(out, f.height);
  out += "\" role=\"img\" aria-label=\"";
  out += label;
  out += "\">\n";
}

// The value axis: lines at 0, half and the top, with their labels.
void ValueAxis(std::string& out, const Frame& f, int64_t top) {
  for (int step = 0; step <= 2; ++step) {
    // SVG's y grows downwards, so step 0 is the bottom line: with the default frame the lines lie
    // at 210, 110 and 10.
    const double y = f.top + f.plotHeight() * (1.0 - step / 2.0);
    out += "<line class=\"grid\" x1=\"";
    Append(out, f.left);
    out += "\" x2=\"";
    Append(out, kWidth - f.right);
    out += "\" y1=\"";
    Append(out, y);
    out += "\" y2=\"";
    Append(out, y);
    out += "\"/><text class=\"axis\" text-anchor=\"end\" x=\"";
    Append(out, f.left - 4);
    out += "\" y=\"";
    // A text's y is its baseline; a little below the line, the figures look centred on it.
    Append(out, y + 4);
    out += "\">";
    out += ShortNumber(static_cast<double>(top) * step / 2.0);
    out += "</text>\n";
  }
}

// `x` and `y` are the top left corner, so a standing bar needs its y worked out from its height.
// `title` is written unescaped: names from the data must have been through AppendHtmlText. The
// exact value stays in data-value, as the drawn size is rounded.
void Bar(std::string& out, std::string_view kind, double x, double y, double width, double height,
         int64_t value, const std::string& title) {
  out += "<rect class=\"bar ";
  out += kind;
  out += "\" x=\"";
  Append(out, x);
  out += "\" y=\"";
  Append(out, y);
  out += "\" width=\"";
  Append(out, width);
  out += "\" height=\"";
  Append(out, height);
  out += "\" data-value=\"";
  out += std::to_string(value);
  out += "\"><title>";
  out += title;
  out += "</title></rect>\n";
}

// `anchor` says which end of the text `x` marks: start, middle or end. The text is written
// unescaped, as in Bar.
void Label(std::string& out, double x, double y, std::string_view anchor, const std::string& text,
           std::string_view kind = "axis") {
  out += "<text class=\"";
  out += kind;
  out += "\" text-anchor=\"";
  out += anchor;
  out += "\" x=\"";
  Append(out, x);
  out += "\" y=\"";
  Append(out, y);
  out += "\">";
  out += text;
  out += "</text>\n";
}

// The figure stays open, so that a caller can put more than one drawing in it, and must close it.
// An empty legend writes no paragraph; a legend may hold markup.
void OpenFigure(std::string& out, std::string_view id, std::string_view caption,
                std::string_view legend) {
  out += "<figure id=\"";
  out += id;
  out += "\">\n<figcaption>";
  out += caption;
  out += "</figcaption>\n";
  if (!legend.empty()) {
    out += "<p class=\"legend\">";
    out += legend;
    out += "</p>\n";
  }
}

// Two bars per group (a pair of series), groups evenly across the plot.
struct PairSeries {
  // These two, `names` and `ticks` run in parallel: PairChart takes the count from `first` and
  // indexes the others with it, so all four need the same length.
  std::vector<int64_t> first, second;
  std::vector<std::string> names;  // group names for the titles
  std::vector<std::string> ticks;  // axis labels, empty where none is shown
  // Views, not copies: the texts must outlive the chart, as the string literals used here do. The
  // kinds become CSS classes, the words end the titles.
  std::string_view firstKind, secondKind, firstWord, secondWord;
};

void PairChart(std::string& out, const PairSeries& s, std::string_view label) {
  Frame f;
  int64_t largest = 0;
  for (size_t i = 0; i < s.first.size(); ++i)
    largest = std::max({largest, s.first[i], s.second[i]});
  const int64_t top = RoundUp(largest);
  OpenSvg(out, f, label);
  ValueAxis(out, f, top);
  // At least one group, so an empty series divides by 1 and draws just the axis.
  const size_t groups = std::max<size_t>(s.first.size(), 1);
  const double group = f.plotWidth() / static_cast<double>(groups);
  // Each bar takes 40% of its group, capped so that a few groups don't give huge blocks. With 24
  // hours a group is about 13.1 wide, a bar 5.2, and the inset 1.3 on either side centres the
  // pair.
  const double bar = std::min(group * 0.4, 28.0);
  const double inset = (group - 2 * bar) / 2;
  for (size_t i = 0; i < s.first.size(); ++i) {
    const double x = f.left + group * static_cast<double>(i) + inset;
    const int64_t values[2] = {s.first[i], s.second[i]};
    for (int k = 0; k < 2; ++k) {
      // A value of 7 under a top of 8 is 175 of the 200 units high and so starts at y 35, its foot
      // on the zero line at 210.
      const double h = f.plotHeight() * static_cast<double>(values[k]) / static_cast<double>(top);
      Bar(out, k == 0 ? s.firstKind : s.secondKind, x + bar * k, f.top + f.plotHeight() - h, bar, h,
          values[k],
          s.names[i] + ": " + GroupedNumber(values[k]) + " " +
              std::string(k == 0 ? s.firstWord : s.secondWord));
    }
    if (!s.ticks[i].empty())
      Label(out, f.left + group * (static_cast<double>(i) + 0.5), f.height - f.bottom + 18,
            "middle", s.ticks[i]);
  }
  out += "</svg>\n</figure>\n";
}

// One bar per group, the figure around it left to the caller.
struct OneSeries {
  std::vector<int64_t> values;
  std::vector<std::string> names;
  // Must not be 0, as SeriesChart takes the bar's index modulo this.
  size_t every = 1;  // a label under every so many bars
  std::string_view kind, word;
};

void SeriesChart(std::string& out, const OneSeries& s, std::string_view label) {
  Frame f;
  f.height = 180;
  int64_t largest = 0;
  for (int64_t v : s.values) largest = std::max(largest, v);
  const int64_t top = RoundUp(largest);
  OpenSvg(out, f, label);
  ValueAxis(out, f, top);
  const size_t groups = std::max<size_t>(s.values.size(), 1);
  const double group = f.plotWidth() / static_cast<double>(groups);
  // A lone bar may fill more of its group than one of a pair: 70%, up to 36 units.
  const double bar = std::min(group * 0.7, 36.0);
  for (size_t i = 0; i < s.values.size(); ++i) {
    const double x = f.left + group * static_cast<double>(i) + (group - bar) / 2;
    const double h = f.plotHeight() * static_cast<double>(s.values[i]) / static_cast<double>(top);
    Bar(out, s.kind, x, f.top + f.plotHeight() - h, bar, h, s.values[i],
        s.names[i] + ": " + GroupedNumber(s.values[i]) + " " + std::string(s.word));
    if (i % s.every == 0)
      Label(out, f.left + group * (static_cast<double>(i) + 0.5), f.height - f.bottom + 18,
            "middle", ShortDate(s.names[i]));
  }
  out += "</svg>\n";
}

std::string TwoDigits(int n) {
  char text[12];  // room for any int, so no compiler can see a truncation
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

void AppendHourChart(std::string& out, const ActivityTables& tables) {
  PairSeries s;
  s.firstKind = "out";
  s.secondKind = "in";
  s.firstWord = "calls out";
  s.secondWord = "calls in";
  for (int hour = 0; hour < 24; ++hour) {
    s.first.push_back(tables.hours[hour].mail.outCalls);
    s.second.push_back(tables.hours[hour].mail.inCalls);
    s.names.push_back(TwoDigits(hour) + ":00-" + TwoDigits(hour) + ":59");
    // Every third hour gets a label, 00 to 21, as a group is too narrow for one each; the empty
    // ticks keep the list in step with the bars.
    s.ticks.push_back(hour % 3 == 0 ? TwoDigits(hour) : "");
  }
  OpenFigure(out, "chart-hours", "Sessions per hour of day",
             "<span class=\"key out\">calls out</span> <span class=\"key in\">calls in</span>");
  PairChart(out, s, "Calls out and in for each hour of the day");
}

void AppendDayCharts(std::string& out, const ActivityTables& tables) {
  const std::vector<DayRow> rows = DayRows(tables);
  // Rounded up: 30 days give 5 and labels under bars 0 to 25, 31 days give 6 and labels under 0 to
  // 30, six each time. Without rows the division gives 0, which the 1 replaces.
  const size_t every = std::max<size_t>(1, (rows.size() + 5) / 6);  // at most about six labels
  OneSeries mail, files, failed;
  for (OneSeries* s : {&mail, &files, &failed}) s->every = every;
  mail.kind = "mail";
  mail.word = "bytes of mail";
  files.kind = "files";
  files.word = "bytes of files";
  failed.kind = "failed";
  failed.word = "failed calls";
  for (const DayRow& r : rows) {
    std::string day;
    // Escaped once here, because the name goes into both the titles and the axis labels as it is.
    AppendHtmlText(day, r.date);
    mail.values.push_back(AddClamped(r.mailBytesOut, r.mailBytesIn));
    files.values.push_back(AddClamped(r.fileBytesOut, r.fileBytesIn));
    failed.values.push_back(r.failedCalls);
    for (OneSeries* s : {&mail, &files, &failed}) s->names.push_back(day);
  }
  // Mail is often megabytes where files are gigabytes: a scale each.
  OpenFigure(out, "chart-days", "Bytes per day",
             "<span class=\"key mail\">mail</span> <span class=\"key files\">files</span>, "
             "each on its own scale");
  SeriesChart(out, mail, "Bytes of mail for each day of the period");
  SeriesChart(out, files, "Bytes of files for each day of the period");
  out += "</figure>\n";
  OpenFigure(out, "chart-failed-days", "Failed calls per day",
             "<span class=\"key failed\">calls that got no session</span>");
  SeriesChart(out, failed, "Failed calls for each day of the period");
  out += "</figure>\n";
}

void AppendTopNodesChart(std::string& out, const ActivityTables& tables) {
  // Pointers into tables.nodes, so sorting and cutting the list copies no node and leaves the
  // tables in their order.
  std::vector<const NodeActivity*> nodes;
  for (const NodeActivity& n : tables.nodes)
    if (BytesOf(n.counts) > 0) nodes.push_back(&n);
  std::sort(nodes.begin(), nodes.end(), [](const NodeActivity* a, const NodeActivity* b) {
    const int64_t x = BytesOf(a->counts), y = BytesOf(b->counts);
    // Equal byte counts fall back on the node, so the order, and which node makes the last place,
    // doesn't depend on the sort.
    return x != y ? x > y : a->node < b->node;
  });
  if (nodes.size() > 10) nodes.resize(10);

  OpenFigure(out, "chart-nodes", "The ten nodes with the most bytes", "");
  Frame f;
  // The bars lie on their side here: the left margin holds the node names, the right one the
  // figures, and 170 units remain for the bars.
  f.left = 110;
  f.right = 80;
  f.top = 6;
  f.bottom = 6;
  constexpr double kRow = 26;
  // The height follows the rows, 272 for ten nodes; with none, one row is kept for the message.
  f.height = f.top + f.bottom + kRow * static_cast<double>(std::max<size_t>(nodes.size(), 1));
  OpenSvg(out, f, "The nodes with the most bytes, mail and files together");
  // The list is sorted, so its first node has the most bytes and its bar fills the plot; one with
  // half as many gets 85 units. There is no round top, as no value axis is drawn.
  const int64_t largest = nodes.empty() ? 1 : std::max<int64_t>(1, BytesOf(nodes.front()->counts));
  if (nodes.empty()) Label(out, kWidth / 2, f.top + 16, "middle", "No bytes were transferred.");
  for (size_t i = 0; i < nodes.size(); ++i) {
    const NodeActivity& n = *nodes[i];
    const int64_t bytes = BytesOf(n.counts);
    const double y = f.top + kRow * static_cast<double>(i);
    const double w = f.plotWidth() * static_cast<double>(bytes) / static_cast<double>(largest);
    std::string name;
    AppendHtmlText(name, n.node);
    Label(out, f.left - 6, y + 17, "end", name, "name");
    // The bar is 18 of the row's 26 units high, with 4 free above and below; the texts' baseline
    // at 17 runs along its middle.
    Bar(out, "total", f.left, y + 4, w, kRow - 8, bytes,
        name + ": " + GroupedNumber(bytes) + " bytes (mail " +
            GroupedNumber(AddClamped(n.counts.mail.bytesOut, n.counts.mail.bytesIn)) + ", files " +
            GroupedNumber(AddClamped(n.counts.fileBytesOut, n.counts.fileBytesIn)) + ")");
    // The figure follows the end of its bar; after the longest it starts at 286, with 74 units
    // left to the edge.
    Label(out, f.left + w + 6, y + 17, "start", GroupedNumber(bytes), "value");
  }
  out += "</svg>\n</figure>\n";
}

}  // namespace tlvx
