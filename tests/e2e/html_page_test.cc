// The HTML page (--html) in a real browser: headless Chromium loads the
// sample log's page, dumps its DOM and takes a screenshot.  The page must
// load on its own (nothing fetched, no error), show the report's totals,
// and every chart must have its bars with the values of the activity
// tables.  Skips where no chromium is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/e2e/report_figures.h"
#include "tests/support/test_support.h"

namespace tlvx::testing {
namespace {

using nlohmann::json;

std::string FindChromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}

// Runs the browser on `page` with a fresh profile; returns its exit code.
int RunBrowser(const std::string& browser, const TempDir& dir, const std::string& extra,
               const std::string& page, const std::string& out, const std::string& err) {
  std::string command = "timeout 120 '" + browser +
                        "' --headless --disable-gpu --no-first-run"
                        " --disable-background-networking --disable-component-update --disable-sync"
                        " --user-data-dir='" +
                        dir.File("profile") + "' ";
  if (::geteuid() == 0) command += "--no-sandbox ";
  command += extra + " 'file://" + page + "' >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

std::string Figure(const std::string& dom, const std::string& id) {
  const size_t start = dom.find("<figure id=\"" + id + "\"");
  if (start == std::string::npos) return {};
  return dom.substr(start, dom.find("</figure>", start) - start);
}

// The values of the bars of one kind in a chart.
std::vector<int64_t> Bars(const std::string& figure, const std::string& kind) {
  std::vector<int64_t> values;
  const std::regex bar("<rect class=\"bar " + kind + "\"[^>]*data-value=\"(-?\\d+)\"");
  for (std::sregex_iterator it(figure.begin(), figure.end(), bar), end; it != end; ++it)
    values.push_back(std::stoll((*it)[1].str()));
  return values;
}

int64_t Sum(const std::vector<int64_t>& values) {
  int64_t sum = 0;
  for (int64_t v : values) sum += v;
  return sum;
}

// The text of the element with `id`, commas and a "$" left out.
std::string Shown(const std::string& dom, const std::string& id) {
  std::smatch m;
  if (!std::regex_search(dom, m, std::regex("id=\"" + id + "\"[^>]*>([^<]*)<")))
    return "<missing " + id + ">";
  std::string text;
  for (char c : m[1].str())
    if (c != ',' && c != '$') text += c;
  return text;
}

TEST(HtmlPage, LoadsInABrowserWithTheReportsTotalsAndEveryChartsBars) {
  const std::string browser = FindChromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed; the page was not loaded";

  TempDir dir;
  WriteFile(dir.File("Binkley.Log"),
            ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/examples/Binkley.Log"));
  ASSERT_EQ(RunAnalyser(dir.path, "-MD --json=run.json --html=page.html"), 0);
  const std::string page = ReadFile(dir.File("page.html"));
  // Self-contained: nothing to fetch, no script needed.
  for (const char* outside : {"http:", "https:", "<script", "<link", "src=", "url("})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;

  ASSERT_EQ(RunBrowser(browser, dir, "--dump-dom --enable-logging=stderr --v=0",
                       dir.File("page.html"), dir.File("dom.html"), dir.File("dom.err")),
            0)
      << ReadFile(dir.File("dom.err"));
  const std::string dom = ReadFile(dir.File("dom.html"));
  ASSERT_NE(dom.find("Made by Tolvex Version 2.00"), std::string::npos)
      << "the page did not load whole";
  const std::string log = ReadFile(dir.File("dom.err"));
  for (const char* trouble : {"Failed to load resource", "net::ERR", "Uncaught", "CONSOLE("})
    EXPECT_EQ(log.find(trouble), std::string::npos) << trouble << "\n" << log;

  ASSERT_EQ(RunBrowser(browser, dir,
                       "--hide-scrollbars --window-size=1200,2400 --screenshot='" +
                           dir.File("page.png") + "'",
                       dir.File("page.html"), dir.File("shot.out"), dir.File("shot.err")),
            0);
  const std::string png = ReadFile(dir.File("page.png"));
  ASSERT_GT(png.size(), 10000u) << "no screenshot";
  EXPECT_EQ(png.substr(1, 3), "PNG");

  // The totals shown are the report's.
  const ReportFigures report = ReadReport(ReadFile(dir.File("TLVXRpt.Txt")));
  ASSERT_EQ(report.totals.size(), 2u);
  const char* callTotals[] = {"outCalls", "connects", "inCalls", "bytesOut",
                              "bytesIn",  "cps",      "minutes"};
  for (size_t i = 0; i < std::size(callTotals); ++i)
    EXPECT_EQ(Shown(dom, std::string("calls-total-") + callTotals[i]), report.totals[0][i])
        << callTotals[i];
  EXPECT_EQ(Shown(dom, "files-total-files"), report.totals[1][0] + " files");
  const char* fileTotals[] = {"bytesOut", "bytesIn", "cps", "minutes"};
  for (size_t i = 0; i < std::size(fileTotals); ++i)
    EXPECT_EQ(Shown(dom, std::string("files-total-") + fileTotals[i]), report.totals[1][i + 1])
        << fileTotals[i];
  for (const auto& [name, value] : report.summary) {
    const std::string id = name == "14400" || name == "9600" || name == "2400" || name == "1200"
                               ? "summary-bbs" + name
                           : name == "other" ? std::string("summary-bbsOther")
                           : name == "total" ? std::string("summary-bbsCalls")
                                             : "summary-" + name;
    EXPECT_EQ(Shown(dom, id), value) << name;
  }

  // Every chart has its bars, with the activity tables' values.
  const json doc = json::parse(ReadFile(dir.File("run.json")));
  const json& a = doc["activity"];
  const std::string hours = Figure(dom, "chart-hours");
  const std::vector<int64_t> out = Bars(hours, "out"), in = Bars(hours, "in");
  ASSERT_EQ(out.size(), 24u);
  ASSERT_EQ(in.size(), 24u);
  for (int h = 0; h < 24; ++h) {
    EXPECT_EQ(out[h], a["hours"]["outCalls"][h]) << h;
    EXPECT_EQ(in[h], a["hours"]["inCalls"][h]) << h;
  }
  EXPECT_EQ(Sum(out), std::stoll(report.totals[0][0]));

  const std::string days = Figure(dom, "chart-days");
  const std::vector<int64_t> mail = Bars(days, "mail"), files = Bars(days, "files");
  ASSERT_EQ(mail.size(), a["days"].size());
  ASSERT_EQ(files.size(), a["days"].size());
  EXPECT_GT(mail.size(), 1u);
  EXPECT_EQ(Sum(mail), std::stoll(report.summary.at("messageBytes")));
  EXPECT_EQ(Sum(files), std::stoll(report.summary.at("fileBytes")));

  const std::vector<int64_t> nodes = Bars(Figure(dom, "chart-nodes"), "total");
  size_t withBytes = 0;
  for (const json& n : a["nodes"])
    if (int64_t{n["mailBytesOut"]} + int64_t{n["mailBytesIn"]} + int64_t{n["fileBytesOut"]} +
            int64_t{n["fileBytesIn"]} >
        0)
      ++withBytes;
  ASSERT_EQ(nodes.size(), std::min<size_t>(withBytes, 10));
  for (size_t i = 1; i < nodes.size(); ++i) EXPECT_GE(nodes[i - 1], nodes[i]) << "most bytes first";
  EXPECT_EQ(Sum(nodes), std::stoll(report.summary.at("totalBytes")));

  // The traffic per day: a table with a row a day and its totals, and the
  // failed calls per day, which add up to the summary's unsuccessful attempts.
  const size_t table = dom.find("<section id=\"days\">");
  ASSERT_NE(table, std::string::npos);
  const std::string dayTable = dom.substr(table, dom.find("</section>", table) - table);
  size_t dayRows = 0;
  for (size_t at = dayTable.find("<tbody>");
       (at = dayTable.find("<tr>", at + 1)) != std::string::npos;)
    ++dayRows;
  EXPECT_EQ(dayRows, doc["days"]["rows"].size() + 1) << "a row a day and the totals";
  EXPECT_EQ(Shown(dom, "days-total-failedCalls"), report.summary.at("unsuccessfulConnects"));
  const std::vector<int64_t> failed = Bars(Figure(dom, "chart-failed-days"), "failed");
  ASSERT_EQ(failed.size(), doc["days"]["rows"].size());
  EXPECT_EQ(Sum(failed), std::stoll(report.summary.at("unsuccessfulConnects")));
  // When it was made, and the period with its years.
  EXPECT_TRUE(
      std::regex_search(dom, std::regex("id=\"made\">Made \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d<")));
  EXPECT_TRUE(std::regex_search(
      dom, std::regex("id=\"period\">\\d{4}-03-14 \\d\\d:\\d\\d:\\d\\d to \\d{4}-03-1\\d ")));
  // On a phone's width the page still draws (the charts scale to the column).
  ASSERT_EQ(RunBrowser(browser, dir,
                       "--hide-scrollbars --window-size=390,2400 --screenshot='" +
                           dir.File("phone.png") + "'",
                       dir.File("page.html"), dir.File("phone.out"), dir.File("phone.err")),
            0);
  EXPECT_GT(ReadFile(dir.File("phone.png")).size(), 10000u);
}

}  // namespace
}  // namespace tlvx::testing
